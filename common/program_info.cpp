/*
 * Scans the arguments once, left to right, and prints the text of the first --help or --version
 * met before any "--".
 */
#include "common/program_info.h"

#include <cstdio>
#include <cstring>

namespace common {

bool AnswerInfoOption(int argc, const char* const* argv, const char* version_line,
                      const char* help_text) {
  for (int i = 1; i < argc; ++i) {
    // Everything after "--" is an operand, so "prog -- --help" prints nothing and returns false.
    if (std::strcmp(argv[i], "--") == 0) return false;
    const char* text = std::strcmp(argv[i], "--help") == 0      ? help_text
                       : std::strcmp(argv[i], "--version") == 0 ? version_line
                                                                : nullptr;
    if (text != nullptr) {
      std::fputs(text, stdout);
      std::fflush(stdout);
      return true;
    }
  }
  return false;
}

}  // namespace common
