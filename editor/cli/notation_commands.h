#pragma once

// orvi-cli notate and lookup: readings from the built-in dictionary on the command line.

#include <string>
#include <vector>

#include "editor/cli/convert_command.h"
#include "editor/cli/input_reader.h"
#include "editor/core/reading_table.h"
#include "editor/core/user_readings.h"

namespace orvi::cli {

// orvi-cli notate: imports like convert, reads every kanji run from the dictionary (Auto), and
// writes like convert.
extern const char* const kNotateUsage;
int RunNotate(const std::vector<std::string>& args);

// Notates what `reader` (opened) reads and writes the result as convert does, block by block, so
// that only one block of the input, its annotations and its output are held at a time; the
// output is the same as that of the whole text read, notated and written at once. Answers false
// with a message when the input cannot be read or decoded or the output cannot be written.
// With user, the user's readings come before the dictionary's.
bool NotateInput(const ReadingDictionary& dictionary, InputReader& reader,
                 const ConvertOptions& options, std::string& error,
                 const UserReadings* user = nullptr);

// orvi-cli lookup [--left C] [--right C] WORD: the best reading and every candidate with its
// score.
extern const char* const kLookupUsage;
int RunLookup(const std::vector<std::string>& args);

}  // namespace orvi::cli
