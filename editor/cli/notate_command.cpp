#include <algorithm>
#include <cstdio>
#include <string>

#include "common/codepages.h"
#include "common/tag_type.h"
#include "editor/cli/convert_command.h"
#include "editor/cli/input_reader.h"
#include "editor/cli/notation_commands.h"
#include "editor/core/notation.h"
#include "editor/core/reading_table.h"

namespace orvi::cli {

const char* const kNotateUsage =
    "usage: orvi-cli notate [--from auto|html|bbs|brackets|plain]\n"
    "                       [--to html|bbs|brackets|verify] [--plain] [--css] [--no-br]\n"
    "                       [--encoding CP] [-o FILE]\n"
    "                       [--user-readings LIST | --no-user-readings] [--] [FILE]\n"
    "\n"
    "Reads FILE (or standard input) as convert does, gives every kanji run the reading the\n"
    "dictionary finds for it (runs already annotated in the input keep their annotation), and\n"
    "writes the result as convert does; --to verify prints the text as it is read.\n"
    "--from plain reads the input as text without markup: a kanji followed by a reading in\n"
    "brackets, 山(やま), is then text like any other, and every character is kept.\n"
    "\n"
    "The user's own readings come before the dictionary's: a base of two or more characters\n"
    "in the list takes the reading the user chose last (a lone kanji is read by its\n"
    "neighbours, as the dictionary weighs them). The list is\n"
    "$XDG_DATA_HOME/orvi/user-readings.tsv (~/.local/share/orvi/ by default) when it exists,\n"
    "the one Orvi learns from readings set by hand; a line of it is base<TAB>reading,\n"
    "optionally followed by <TAB>times used and <TAB>last used (YYYY-MM-DD); lines\n"
    "beginning with # are comments.\n"
    "  --user-readings LIST  take the user's readings from LIST instead\n"
    "  --no-user-readings    the dictionary alone\n"
    "The other options are those of convert (orvi-cli convert --help).\n"
    "\n"
    "Exit status: 0 done, 1 input or reading list unreadable, undecodable or malformed (the\n"
    "message names the line), or output unwritable, 2 usage error.\n";

namespace {

// The dialect of markup of the whole input, detected once, so that every block is read alike:
// the first ruby tag of a block decides, and a text without any is in brackets.
bool DetectInBlock(std::u16string_view block, InputDialect& dialect) {
  switch (common::DetectTagType(block)) {
    case common::MarkupDialect::Html: dialect = InputDialect::Html; return true;
    case common::MarkupDialect::Bbs: dialect = InputDialect::Bbs; return true;
    default: dialect = InputDialect::Brackets; return false;
  }
}

// A line that stands, in front of a block after the first, for the text before the block: the
// block's export then starts as a later part of the text does (a BBS line without annotation
// gets its filler group). Its character is for private use, so that neither the markup, the
// notation nor the export makes anything of it.
constexpr std::u16string_view kEarlierText = u"\uE000\r\n";

// HTML and BBS output wrap the text: a head and the kanji style's tags before it, their closing
// tags (and a BBS filler group for a last line without annotation) after it. Each block is
// exported whole, and what belongs to the whole output only once is cut off again: the wrapping
// and the standing line in front of every block after the first, the closing tags behind every
// block before the last (which ends at a line end, so that no filler group comes before them).
class Unwrapper {
 public:
  explicit Unwrapper(const ConvertOptions& options)
      : wraps_(options.to == OutputDialect::Html || options.to == OutputDialect::Bbs) {
    if (!wraps_) return;
    const RubyList none;
    const std::u16string around = ExportMarkup(u"\uE001", none, options);
    const std::size_t at = around.find(u'\uE001');
    tail_ = around.substr(at + 1);
    lead_ = ExportMarkup(kEarlierText, none, options);
    lead_.resize(lead_.size() - std::min(lead_.size(), tail_.size()));
  }

  bool wraps() const { return wraps_; }

  // The part of a block's export that the whole output has; false when the export does not
  // have the expected wrapping.
  bool Cut(std::u16string_view& piece, bool first, bool last) const {
    if (!wraps_) return true;
    if (!first) {
      if (!piece.starts_with(lead_)) return false;
      piece.remove_prefix(lead_.size());
    }
    if (!last) {
      if (!piece.ends_with(tail_)) return false;
      piece.remove_suffix(tail_.size());
    }
    return true;
  }

 private:
  bool wraps_;
  std::u16string lead_;  // the wrapping's head and the standing line
  std::u16string tail_;  // the wrapping's end
};

}  // namespace

bool NotateInput(const ReadingDictionary& dictionary, InputReader& reader,
                 const ConvertOptions& options, std::string& error, const UserReadings* user) {
  error.clear();
  InputDialect from = options.from;
  std::u16string block;
  if (reader.seekable()) {
    // A file is read once before anything is written: a fault anywhere in it is reported with
    // no output made, and the dialect of its markup is detected in the whole text.
    bool detected = from != InputDialect::Auto;
    while (reader.Next(block, error)) {
      if (!detected) detected = DetectInBlock(block, from);
    }
    if (!error.empty() || !reader.Rewind(error)) return false;
  }
  const Unwrapper unwrapper(options);
  OutputStream sink;
  bool opened = false;
  // One list serves every block: clearing it keeps its id map's buckets, so that the map does
  // not grow (and rehash) again from nothing for each block.
  RubyList list;
  std::u16string next;
  bool have = reader.Next(block, error);
  bool first = true;
  while (have) {
    // The block after this one is read first, to know whether this one is the last.
    const bool more = reader.Next(next, error);
    if (!error.empty()) return false;  // an unfinished output file is removed
    // Standard input, read only once, takes the dialect of its first block.
    if (from == InputDialect::Auto) DetectInBlock(block, from);
    if (unwrapper.wraps() && !first) block.insert(0, kEarlierText);
    list.Clear();
    const std::u16string text = ImportMarkup(block, from, list);
    SilentNotationView view;
    NotationRequest request;
    request.user_readings = user;
    Notate(dictionary, text, list, request, view);
    const std::u16string output = ExportMarkup(text, list, options);
    std::u16string_view piece = output;
    if (!unwrapper.Cut(piece, first, !more)) {
      error = "the output of a block does not join the others";
      return false;
    }
    // The output is made once the first blocks have been read, as when the input is read whole.
    if (!opened && !sink.Open(options, error)) return false;
    opened = true;
    sink.Write(piece);
    block.swap(next);
    have = more;
    first = false;
  }
  if (!error.empty()) return false;
  if (!opened && !sink.Open(options, error)) return false;
  if (first) sink.Write(ExportMarkup(u"", RubyList(), options));  // an empty input
  return sink.Finish(error);
}

int RunNotate(const std::vector<std::string>& args) {
  ConvertOptions options;
  // The user's list: the default one when it exists, the one named, or none.
  std::string list_path;
  bool list_named = false;
  bool no_list = false;
  const ExtraOptionParser extra = [&](const std::vector<std::string>& a, std::size_t k,
                                      std::string& message) -> int {
    if (a[k] == "--no-user-readings") {
      no_list = true;
      return 1;
    }
    if (a[k] != "--user-readings") return 0;
    if (k + 1 >= a.size()) {
      message = "--user-readings needs a file";
      return -1;
    }
    if (a[k + 1].empty()) {
      message = "the user readings file name is empty (--no-user-readings uses none)";
      return -1;
    }
    list_path = a[k + 1];
    list_named = true;
    return 2;
  };
  if (const std::optional<int> done =
          ParseOrAnswer("notate", kNotateUsage, args, options, extra)) {
    return *done;
  }
  if (no_list && list_named) {
    std::fprintf(stderr, "orvi-cli notate: %s\n%s",
                 "--user-readings and --no-user-readings exclude each other", kNotateUsage);
    return kExitUsage;
  }
  ReadingDictionary dictionary;
  // Notate reads in Auto mode, which needs the word lattice: loaded here so that a bad one
  // is reported before any output.
  TableStatus status = LoadReadingTables(dictionary);
  if (status) status = dictionary.EnsureLattice();
  if (!status) {
    std::fprintf(stderr, "orvi-cli notate: cannot load the reading dictionary: %s\n",
                 status.message.c_str());
    return kExitInputError;
  }
  UserReadings user;
  if (!no_list) {
    if (!list_named) list_path = DefaultUserReadingsPath();
    if (!list_path.empty()) {
      const UserReadingsStatus read = user.ReadFile(list_path);
      // Only the default list may be absent; a list that cannot be read or does not parse ends
      // the run before anything is written.
      const bool absent_default = !list_named && read.kind == UserReadingsStatus::Kind::Missing;
      if (read.kind != UserReadingsStatus::Kind::Ok && !absent_default) {
        std::fprintf(stderr, "orvi-cli notate: %s%s\n", read.message.c_str(),
                     list_named ? "" : " (--no-user-readings notates without it)");
        return kExitInputError;
      }
    }
  }
  InputReader reader(options);
  std::string error;
  const bool written =
      reader.Open(error) && NotateInput(dictionary, reader, options, error, &user);
  if (!written) {
    std::fprintf(stderr, "orvi-cli notate: %s\n", error.c_str());
    return kExitInputError;
  }
  return kExitOk;
}

}  // namespace orvi::cli
