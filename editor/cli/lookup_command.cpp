/*
 * Runs the lookup command. It parses the neighbour options and the single word, loads the reading
 * tables, asks for the best reading and for the full candidate set, and prints them as one UTF-8
 * text. A missing word, an unknown option or a neighbour that is not one character is a usage
 * error. A table that cannot load, or output that cannot be written, is an input error.
 */
#include <cstdio>
#include <string>

#include "common/codepages.h"
#include "editor/cli/convert_command.h"
#include "editor/cli/notation_commands.h"
#include "editor/core/reading_lookup.h"
#include "editor/core/reading_table.h"

namespace orvi::cli {

const char* const kLookupUsage =
    "usage: orvi-cli lookup [--left C] [--right C] [--] WORD\n"
    "\n"
    "Looks WORD (kanji, UTF-8) up in the reading dictionary between the neighbours C (one\n"
    "character each; without one the neighbour is absent). Prints \"best: READING\" (\"-\" when\n"
    "there is none), then every candidate, best first, as the reading and its score.\n"
    "\n"
    "Exit status: 0 found, 1 neither table knows the word, 2 usage error.\n";

namespace {

bool DecodeArgument(const std::string& arg, std::u16string& out) {
  return common::DecodeBytes(common::kCodePageUtf8, arg, out);
}

// False when the text cannot be encoded as UTF-8 or when fewer bytes are written than were
// encoded.
bool Print(std::u16string_view text) {
  std::string bytes;
  if (!common::EncodeText(common::kCodePageUtf8, text, bytes)) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// Widens each byte to one unit, which is right only for ASCII text such as the digits of a score.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

int UsageError(const std::string& message) {
  std::fprintf(stderr, "orvi-cli lookup: %s\n%s", message.c_str(), kLookupUsage);
  return kExitUsage;
}

}  // namespace

int RunLookup(const std::vector<std::string>& args) {
  // A zero stays in place of a neighbour that was not given, which is how the lookup treats it as
  // absent.
  char16_t neighbour[2] = {0, 0};  // left, right
  std::u16string word;
  bool have_word = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // After "--" an argument is the word, whatever it begins with.
    const bool option = !options_ended && a.size() > 1 && a[0] == '-';
    if (option && a == "--") {
      options_ended = true;
    } else if (option && a == "--help") {
      std::fputs(kLookupUsage, stdout);
      return kExitOk;
    } else if (option && (a == "--left" || a == "--right")) {
      if (i + 1 >= args.size()) return UsageError("option " + a + " needs a character");
      std::u16string c;
      // The decoded text must be one UTF-16 unit, so a character written as a surrogate pair is
      // refused like any longer argument.
      if (!DecodeArgument(args[++i], c) || c.size() != 1) {
        return UsageError("option " + a + " takes exactly one character");
      }
      neighbour[a == "--left" ? 0 : 1] = c[0];
    } else if (option) {
      return UsageError("unknown option " + a);
    } else {
      if (have_word) return UsageError("more than one word");
      if (a.empty()) return UsageError("the word is empty");
      if (!DecodeArgument(a, word)) return UsageError("the word is not UTF-8 text");
      have_word = true;
    }
  }
  if (!have_word) return UsageError("missing WORD");

  ReadingDictionary dictionary;
  if (const TableStatus status = LoadReadingTables(dictionary); !status) {
    std::fprintf(stderr, "orvi-cli lookup: cannot load the reading dictionary: %s\n",
                 status.message.c_str());
    return kExitInputError;
  }
  // BestReading takes the two neighbours before the word, while LookupCandidates below takes the
  // word between them.
  const std::optional<std::u16string> best =
      BestReading(dictionary, neighbour[0], neighbour[1], word);
  std::unique_ptr<CandidateSet> set = LookupCandidates(dictionary, neighbour[0], word, neighbour[1]);

  std::u16string out = u"best: " + (best ? *best : u"-") + u"\n";
  if (set) {
    // Readings are handed out best first until TakeBest gives null.
    while (const std::u16string* reading = set->TakeBest()) {
      int score = 0;
      // The score is found by matching the reading's address against each candidate's reading;
      // with no match it stays 0.
      for (std::int32_t k = 0; k < set->count(); ++k) {
        if (&set->candidate(k).reading == reading) score = set->candidate(k).score;
      }
      out += *reading + u" " + Ascii(std::to_string(score)) + u"\n";
    }
  }
  if (!Print(out)) {
    std::fputs("orvi-cli lookup: cannot write standard output\n", stderr);
    return kExitInputError;
  }
  // Exit status 1 only when neither the best reading nor a candidate set was found.
  return best || set ? kExitOk : kExitInputError;
}

}  // namespace orvi::cli
