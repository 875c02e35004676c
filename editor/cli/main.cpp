/*
 * The program entry point: it installs removal of temporary files on ending signals, answers help
 * and version, and runs the command named by the first argument with the arguments after it. Help
 * and version are checked before a missing command. An unknown name prints the usage to standard
 * error and exits with the usage status. Running out of memory inside a command is reported with
 * the system's text for ENOMEM and the input-error status.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "editor/cli/convert_command.h"
#include "editor/cli/notation_commands.h"

namespace {

// The commands of orvi-cli. Each lives in its own file and takes the arguments that follow
// its name.
struct Command {
  const char* name;
  const char* summary;
  int (*run)(const std::vector<std::string>& args);
};

// Commands are listed in the usage in this order, and a name is matched against them in the same
// order.
constexpr Command kCommands[] = {
    {"convert", "read ruby markup and write it in another dialect", orvi::cli::RunConvert},
    {"notate", "give every kanji run its reading from the dictionary", orvi::cli::RunNotate},
    {"lookup", "show the readings the dictionary has for a word", orvi::cli::RunLookup},
};

void PrintUsage(std::FILE* to) {
  std::fputs("Usage: orvi-cli COMMAND [OPTIONS] [FILE]\n"
             "Reads and writes ruby (furigana) markup and gives kanji their readings.\n"
             "\nCommands:\n", to);
  // Each name is left-aligned in nine columns so that the summaries line up with the help line
  // below.
  for (const Command& c : kCommands) std::fprintf(to, "  %-9s %s\n", c.name, c.summary);
  std::fputs("  help      show this text\n\n"
             "Options:\n"
             "  --help     display this help and exit\n"
             "  --version  output version information and exit\n\n"
             "orvi-cli COMMAND --help shows the options of a command.\n", to);
}

}  // namespace

int main(int argc, char** argv) {
  // An interrupted write removes its temporary file; a signal ignored at the start (nohup)
  // stays ignored.
  common::RemoveTemporariesOnEndingSignals();
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0)) {
    PrintUsage(stdout);
    return orvi::cli::kExitOk;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("orvi-cli (Orvi) %s\n", OQ_VERSION);
    return orvi::cli::kExitOk;
  }
  if (argc < 2) {
    std::fputs("orvi-cli: missing command\n", stderr);
    PrintUsage(stderr);
    return orvi::cli::kExitUsage;
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    try {
      // The command gets only the arguments after its name; for example, "orvi-cli lookup -- X"
      // passes {"--", "X"}.
      return c.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "orvi-cli %s: not enough memory (%s)\n", c.name, std::strerror(ENOMEM));
      return orvi::cli::kExitInputError;
    }
  }
  std::fprintf(stderr, "orvi-cli: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return orvi::cli::kExitUsage;
}
