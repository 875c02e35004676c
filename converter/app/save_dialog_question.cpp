/*
 * Answers a batch's question about an existing destination file by running a Save dialog modally
 * over the owner.
 */
#include "converter/app/save_dialog_question.h"

#include "converter/app/path_text.h"
#include "converter/app/save_dialog.h"

namespace quenlite::app {

SaveAnswer SaveDialogQuestion::AskExisting(std::u16string_view pending_path) {
  // A new dialog each time, so rename mode and To All start fresh, while the shared place carries
  // its position.
  SaveDialog dialog(owner_, FromCorePath(pending_path), place_, prompts_);
  dialog.exec();
  return dialog.answer();
}

}  // namespace quenlite::app
