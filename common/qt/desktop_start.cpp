/*
 * Builds the version and help texts from a DesktopProgram and answers them if asked; otherwise
 * prepares the program by arranging removal of temporaries on ending signals.
 */
#include "common/qt/desktop_start.h"

#include <string>

#include "common/file_io.h"
#include "common/program_info.h"

namespace common::qt {

bool AnswerInfoOrPrepare(int argc, char** argv, const DesktopProgram& program) {
  // For command "orvi" and name "Orvi" this gives "orvi (Orvi) ", then OQ_VERSION and a newline.
  const std::string version =
      std::string(program.command) + " (" + program.name + ") " OQ_VERSION "\n";
  const std::string help =
      std::string("Usage: ") + program.command + " [OPTION]..." + program.operands + "\n" +
      program.description +
      "\n"
      "  --help     display this help and exit\n"
      "  --version  output version information and exit\n\n"
      "The standard Qt options (such as -platform, -style and -stylesheet) are accepted\n"
      "too. " +
      program.twin_note;
  if (AnswerInfoOption(argc, argv, version.c_str(), help.c_str())) return true;
  RemoveTemporariesOnEndingSignals();
  return false;
}

}  // namespace common::qt
