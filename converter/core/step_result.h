#pragma once

// What one text step of the batch gives back: its outcome, the text and, on failure, why.

#include <cstddef>
#include <string>
#include <utility>

namespace quenlite {

// What a text step of the batch did with the text it took over.
enum class StepOutcome {
  Bypassed,   // nothing to do: the text is the input, unchanged
  Converted,  // the text is a new one (it may be empty)
  Failed,     // the file is given up; the text is empty
};

struct StepResult {
  StepResult() = default;
  StepResult(StepOutcome o, std::u16string t, std::u16string why = {})
      : outcome(o), text(std::move(t)), reason(std::move(why)) {}

  StepOutcome outcome = StepOutcome::Failed;
  std::u16string text;
  // With Failed: why, when the step knows ("Not enough memory"); the log shows it after the
  // step's failure line.
  std::u16string reason;
  // With Converted: how many items of the input the destination form could not hold and the
  // step left out (the format step's time tags); the log says so after the step's line.
  std::size_t dropped = 0;
};

}  // namespace quenlite
