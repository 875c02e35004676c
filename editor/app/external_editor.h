#pragma once

// Edit > External Editor: the document in the brackets dialect goes to a private temporary
// file, the user's text editor changes it, and the text and annotations are read back from it
// as one step of the history.

#include <functional>
#include <string>

namespace orvi {

class WindowHost;

class ExternalEditor {
 public:
  ExternalEditor(WindowHost& host, std::function<std::u16string()> text_in_brackets)
      : host_(host), text_in_brackets_(std::move(text_in_brackets)) {}

  // Runs the round trip; anything that goes wrong is reported and leaves the document as it was.
  void Run();

 private:
  WindowHost& host_;
  std::function<std::u16string()> text_in_brackets_;
};

}  // namespace orvi
