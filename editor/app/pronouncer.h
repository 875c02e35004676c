#pragma once

// Asks the user for readings through the Pronunce dialog: one run at a time, or one after
// another in a series that the dialog's Stop ends (Batch Fill, the notation walk).

#include <QFont>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/placement.h"
#include "editor/app/pronunce_dialog.h"

class QWidget;

namespace orvi {

class CandidateProvider;
class Prompter;
class TextWindow;

class Pronouncer {
 public:
  Pronouncer(Prompter* prompter, CandidateProvider* candidates, const QFont& dialog_font,
             QWidget* placement_owner, common::RememberedPlace& place, const bool& auto_hint)
      : prompter_(prompter),
        candidates_(candidates),
        dialog_font_(dialog_font),
        placement_owner_(placement_owner),
        place_(place),
        auto_hint_(auto_hint) {}

  using Candidates = std::optional<std::vector<std::u16string>>;

  // Asks for the reading of `base`, showing `reading` and the candidates (best first); the
  // reading accepted, or none when the user cancelled or stopped.
  std::optional<std::u16string> Ask(QWidget* owner, const std::u16string& base,
                                    const std::u16string& reading, Candidates candidates = {});
  // The dictionary's candidates for [a, b) of the text window, whose own text is base.
  Candidates LookupAround(const TextWindow& text, std::int32_t a, std::int32_t b,
                          const std::u16string& base) const;
  CandidateProvider* candidates() const { return candidates_; }

  // A series of questions that Stop ends.
  void BeginSeries() {
    state_.series = true;
    state_.stop = false;
  }
  void EndSeries() { state_.series = false; }
  bool stopped() const { return state_.stop; }

 private:
  Prompter* prompter_;
  CandidateProvider* candidates_;
  const QFont& dialog_font_;
  QWidget* placement_owner_;
  common::RememberedPlace& place_;
  const bool& auto_hint_;
  PronunceState state_;
};

}  // namespace orvi
