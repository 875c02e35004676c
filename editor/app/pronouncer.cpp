/*
 * Loads the shared PronunceState with the run's base, reading and candidates, runs the Pronunce
 * dialog over it through the prompter, and reads the answer back once the dialog closes.
 */
#include "editor/app/pronouncer.h"

#include "editor/app/candidates.h"
#include "editor/app/prompter.h"
#include "editor/app/text_window.h"

namespace orvi {

std::optional<std::u16string> Pronouncer::Ask(QWidget* owner, const std::u16string& base,
                                              const std::u16string& reading,
                                              Candidates candidates) {
  state_.base = base;
  state_.reading = reading;
  state_.accepted = true;
  state_.candidates = std::move(candidates);
  state_.auto_hint = auto_hint_;
  // Within a series a Stop pressed at an earlier question stays set, so stopped() keeps reporting
  // it; a lone question starts clear.
  state_.stop = state_.series ? state_.stop : false;
  PronunceDialog dialog(owner, state_, candidates_, dialog_font_, placement_owner_, place_);
  prompter_->RunDialog(dialog);
  state_.candidates.reset();
  std::optional<std::u16string> answer;
  // The dialog clears accepted on Cancel and Stop, so only OK yields a reading.
  if (state_.accepted) answer = state_.reading;
  state_.reading.clear();
  return answer;
}

Pronouncer::Candidates Pronouncer::LookupAround(const TextWindow& text, std::int32_t a,
                                                std::int32_t b, const std::u16string& base) const {
  if (!candidates_) return std::nullopt;
  return candidates_->Lookup(text.UnitBefore(a), base, text.UnitAfter(b));
}

}  // namespace orvi
