#pragma once

// The Save question of a batch in the desktop program: put to the user in the Save dialog.

#include <string_view>

#include "common/placement.h"
#include "converter/core/save_question.h"

class QWidget;

namespace quenlite::app {

class Prompts;

// The Save question of a batch, answered by the Save dialog over the main dialog.
class SaveDialogQuestion : public SaveQuestion {
 public:
  SaveDialogQuestion(QWidget* owner, common::RememberedPlace& place, Prompts& prompts)
      : owner_(owner), place_(place), prompts_(prompts) {}
  SaveAnswer AskExisting(std::u16string_view pending_path) override;

 private:
  QWidget* owner_;
  common::RememberedPlace& place_;
  Prompts& prompts_;
};

}  // namespace quenlite::app
