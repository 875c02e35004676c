#pragma once

// --help and --version for the desktop programs.

namespace common {

// Answers --help and --version, GNU style, for the desktop programs: looked for before the
// window system is opened, so both work without a display. Prints help_text or
// version_line on standard output and returns true when the command line asks for either
// (the first of them wins; nothing after "--" counts); returns false otherwise.
bool AnswerInfoOption(int argc, const char* const* argv, const char* version_line,
                      const char* help_text);

}  // namespace common
