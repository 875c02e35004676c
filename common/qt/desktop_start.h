#pragma once

// The first steps both desktop programs take before their window: answering --help and
// --version without a display, and making a save interrupted by a signal leave no temporary
// file behind.

namespace common::qt {

// What --help and --version say about a desktop program.
struct DesktopProgram {
  const char* command;      // "orvi": the usage line and the version line begin with it
  const char* name;         // "Orvi": in brackets on the version line
  const char* operands;     // after "[OPTION]...": " [FILE]", or "" for none
  const char* description;  // the lines between the usage line and the options, each ending "\n"
  const char* twin_note;    // the sentence about the command-line twin, ending "\n"
};

// Answers --help or --version as AnswerInfoOption does and returns true when it did (the
// program then ends with status 0); otherwise arranges for temporaries to be removed on the
// ending signals and returns false.
bool AnswerInfoOrPrepare(int argc, char** argv, const DesktopProgram& program);

}  // namespace common::qt
