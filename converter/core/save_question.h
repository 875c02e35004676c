#pragma once

// The question a batch puts when a destination exists, and its answer: the Save dialog in the
// window, the --exists option or the terminal in quenlite-cli.

#include <string>
#include <string_view>

namespace quenlite {

// What the Save dialog settles for a destination that exists.
enum class SaveChoice : int { Overwrite, Skip, Rename };

struct SaveAnswer {
  SaveChoice choice = SaveChoice::Skip;
  // "To All": apply this choice to every later existing destination of the batch without
  // asking. Only Overwrite and Skip can be chosen for all; it is ignored with Rename.
  bool to_all = false;
  // With Rename: the new full path. With Overwrite: empty to overwrite the pending path, or a
  // new path whose existing file the user agreed to overwrite.
  std::u16string new_path;
};

// Asks what to do with a destination that exists. The window shows its Save dialog; the
// command-line program answers from its option or asks on the terminal.
class SaveQuestion {
 public:
  virtual ~SaveQuestion() = default;
  virtual SaveAnswer AskExisting(std::u16string_view pending_path) = 0;
};

}  // namespace quenlite
