/*
 * Carries out the convert command: it parses the arguments, reads and decodes the input into CR LF
 * text, takes the markup apart into plain text and annotations, and writes them again in another
 * dialect or as verify text. RunConvert fixes the order: ParseOrAnswer, ReadInputText,
 * ImportMarkup into CompactAnnotations, then OutputStream's Open, one Write per piece the
 * generator makes, and Finish. OutputStream turns CR LF into LF for standard output, holding a
 * trailing CR across pieces, and encodes UTF-8 or UTF-16LE. Its write and encoding failures are
 * latched and reported only by Finish.
 */
#include "editor/cli/convert_command.h"

#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/tag_type.h"
#include "editor/cli/input_reader.h"
#include "editor/core/export_generator.h"
#include "editor/core/export_options.h"
#include "editor/core/markup_parser.h"

namespace orvi::cli {

// ParseOrAnswer prints this on stdout for --help, and on stderr after the message of a usage
// error.
const char* const kConvertUsage =
    "usage: orvi-cli convert [--from auto|html|bbs|brackets|plain]\n"
    "                        [--to html|bbs|brackets|verify] [--plain] [--css] [--no-br]\n"
    "                        [--encoding CP] [-o FILE] [--] [FILE]\n"
    "\n"
    "Reads ruby markup from FILE (or standard input), takes it apart into text and annotations\n"
    "and writes them again in another dialect.\n"
    "\n"
    "  --from D      input dialect; auto (default) detects it from the first ruby tag;\n"
    "                plain reads text without markup: every character is kept as text\n"
    "  --to D        output dialect (default brackets), or verify: the text with every\n"
    "                annotated run replaced by its reading\n"
    "  --plain       no kanji and kana styles\n"
    "  --css         a CSS head instead of font tags (HTML only)\n"
    "  --no-br       no <br> before line ends (HTML only)\n"
    "  --encoding CP code page of input without a UTF-16 signature (default 65001, UTF-8);\n"
    "                auto guesses it from the bytes\n"
    "  -o FILE       write FILE as UTF-16LE with signature instead of UTF-8 on standard output\n"
    "  --help        show this text\n"
    "\n"
    "Exit status: 0 done, 1 input unreadable or undecodable or output unwritable, 2 usage error.\n";

namespace {

// Moves i onto the value, so the caller's loop goes on after it. Any next argument is taken as the
// value, even one starting with '-': "-o --css" names the output file "--css". When the option is
// the last argument it is a usage error.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string& value,
               std::string& error) {
  if (i + 1 >= args.size()) {
    error = "option " + args[i] + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}

// The match is exact and case-sensitive, and the first matching name wins. On failure `out` keeps
// its value and the message names the option.
template <typename Enum, std::size_t N>
bool Lookup(const std::pair<const char*, Enum> (&names)[N], const std::string& option,
            const std::string& value, Enum& out, std::string& error) {
  for (const auto& [name, e] : names) {
    if (value == name) {
      out = e;
      return true;
    }
  }
  error = "unknown value '" + value + "' for " + option;
  return false;
}

}  // namespace

OutputStream::~OutputStream() = default;  // the file layer removes an unfinished write

// Always answers false, so callers can return its result directly.
bool OutputStream::Fail(const common::SafeWriteResult& result, std::string& error) {
  error = "cannot write " + name_ + ": " + common::WriteFailureReason(result);
  return false;
}

bool OutputStream::Open(const ConvertOptions& options, std::string& error) {
  // A write beyond the file size limit fails with EFBIG and is reported like any other
  // failed write, instead of ending the program.
  ::signal(SIGXFSZ, SIG_IGN);
  // An empty output path means standard output: nothing is opened and no signature is written.
  to_file_ = !options.output_path.empty();
  if (!to_file_) {
    name_ = "standard output";
    return true;
  }
  name_ = options.output_path;
  const common::SafeWriteResult opened = file_.Open(options.output_path);
  if (!opened.ok()) return Fail(opened, error);
  // The UTF-16LE signature goes out before any piece. Write never adds one, so it appears exactly
  // once.
  file_.Write("\xFF\xFE");
  return true;
}

void OutputStream::Write(std::u16string_view piece) {
  // After the first failed write to standard output or a failed encoding, every later piece is
  // dropped. The empty-piece check also keeps piece.front() below valid.
  if (stdout_errno_ != 0 || encode_failed_ || piece.empty()) return;
  if (!to_file_) {
    // Standard output ends its lines as the platform does: a CR LF is written as LF (files
    // keep CR LF). A CR that ends a piece waits to see whether the next begins with LF.
    lf_text_.clear();
    // A CR held from the last piece is written now, unless this piece starts with LF. In that case
    // the pair becomes that LF. Pieces "a\r" and "\nb" come out as "a", "\nb"; pieces "a\r" and
    // "b" come out as "a", "\rb".
    if (held_cr_ && piece.front() != u'\n') lf_text_ += u'\r';
    held_cr_ = false;
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (piece[i] == u'\r') {
        if (i + 1 == piece.size()) {
          held_cr_ = true;
          break;
        }
        // The CR of a CR LF is dropped and its LF is copied on the next round; a lone CR inside a
        // piece stays a CR.
        if (piece[i + 1] == u'\n') continue;
      }
      lf_text_ += piece[i];
    }
    // A piece that was only a held CR leaves nothing to encode yet.
    if (lf_text_.empty()) return;
    piece = lf_text_;
  }
  // bytes_ is reused as the encoding buffer for every piece. The file gets UTF-16LE, standard
  // output gets UTF-8.
  if (!common::EncodeText(to_file_ ? common::kCodePageUtf16Le : common::kCodePageUtf8, piece,
                          bytes_)) {
    encode_failed_ = true;
    return;
  }
  if (to_file_) {
    file_.Write(bytes_);
  } else {
    // The first nonzero answer of WriteAll is kept; it stops all later writes and Finish reports
    // it with strerror.
    stdout_errno_ = common::WriteAll(STDOUT_FILENO, bytes_);
  }
}

// An encoding failure is reported before any write failure. For a file, nothing replaces the
// target until Commit succeeds.
bool OutputStream::Finish(std::string& error) {
  if (encode_failed_) {
    error = "cannot encode the output as UTF-8";
    return false;
  }
  if (!to_file_) {
    if (held_cr_) {
      held_cr_ = false;
      Write(u"\r");
    }
    if (stdout_errno_ == 0) return true;
    error = "cannot write " + name_ + ": " + std::strerror(stdout_errno_);
    return false;
  }
  const common::SafeWriteResult committed = file_.Commit();
  // Fail fills the message and answers false.
  return committed.ok() || Fail(committed, error);
}

// A single pass over the arguments; a later option overwrites an earlier one, so "--to html --to
// bbs" ends with bbs. --help returns at once: errors in earlier arguments are still reported, but
// arguments after it are never looked at.
bool ParseConvertOptions(const std::vector<std::string>& args, ConvertOptions& options,
                         std::string& error, const ExtraOptionParser& extra) {
  static const std::pair<const char*, InputDialect> kFrom[] = {
      {"auto", InputDialect::Auto},
      {"html", InputDialect::Html},
      {"bbs", InputDialect::Bbs},
      {"brackets", InputDialect::Brackets},
      {"plain", InputDialect::Plain}};
  static const std::pair<const char*, OutputDialect> kTo[] = {
      {"html", OutputDialect::Html},
      {"bbs", OutputDialect::Bbs},
      {"brackets", OutputDialect::Brackets},
      {"verify", OutputDialect::Verify}};
  bool have_input = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    // An argument is the input file after "--", when it does not start with '-', or when it is
    // exactly "-". An empty one reaches this branch too and fails below, after the duplicate
    // check.
    if (options_ended || a.empty() || a[0] != '-' || a == "-") {
      if (have_input) {
        error = "more than one input file";
        return false;
      }
      if (a.empty()) {
        error = "the input file name is empty";
        return false;
      }
      have_input = true;
      options.input_path = a;
    } else if (a == "--") {
      options_ended = true;
    } else if (a == "--help" || a == "-h") {
      options.help = true;
      return true;
    } else if (a == "--from") {
      if (!TakeValue(args, i, value, error) || !Lookup(kFrom, a, value, options.from, error)) {
        return false;
      }
    } else if (a == "--to") {
      if (!TakeValue(args, i, value, error) || !Lookup(kTo, a, value, options.to, error)) {
        return false;
      }
    } else if (a == "--plain") {
      options.plain = true;
    } else if (a == "--css") {
      options.css = true;
    } else if (a == "--no-br") {
      options.no_br = true;
    } else if (a == "--encoding") {
      if (!TakeValue(args, i, value, error)) return false;
      // "auto" turns detection on and leaves code_page as it stood. A later numeric --encoding
      // turns detection off again.
      options.detect_code_page = value == "auto";
      if (options.detect_code_page) continue;
      common::CodePage cp = 0;
      // from_chars must use up the whole value, so "65001x" or " 65001" is refused. The number
      // must also be a code page the platform can decode.
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), cp);
      if (ec != std::errc() || end != value.data() + value.size() ||
          !common::IsCodePageAvailable(cp)) {
        error = "unknown code page '" + value + "'";
        return false;
      }
      options.code_page = cp;
    } else if (a == "-o") {
      if (!TakeValue(args, i, value, error)) return false;
      if (value.empty()) {
        error = "option -o needs a file name";
        return false;
      }
      options.output_path = value;
    } else {
      // `taken` counts the option itself. With taken 2 at index 3, i becomes 4 and the loop's ++i
      // goes on at 5. Without an extra parser every unknown option is an error.
      const int taken = extra ? extra(args, i, error) : 0;
      if (taken < 0) return false;
      if (taken == 0) {
        error = "unknown option '" + a + "'";
        return false;
      }
      i += static_cast<std::size_t>(taken) - 1;
    }
  }
  return true;
}

// CR LF, a lone CR and a lone LF each become CR LF: "a\rb\nc\r\n" gives "a\r\nb\r\nc\r\n". The
// reservation allows one added CR per 16 units; the string grows beyond that as needed.
std::u16string NormaliseLineEnds(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      out += u"\r\n";
      // The LF of a CR LF is skipped, so the pair yields one CR LF and not two.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      out += u"\r\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Blocks are appended until Next answers false. An empty error then means the end of the input,
// any other error a failure. text is cleared only once Open succeeds.
bool ReadInputText(const ConvertOptions& options, std::u16string& text, std::string& error) {
  InputReader reader(options);
  if (!reader.Open(error)) return false;
  text.clear();
  // Room for a text of one unit a byte and a CR before some of its LFs: most texts grow no
  // further, and what is reserved but never filled costs no memory.
  const std::uint64_t size = reader.file_size();
  // An 8000-byte file reserves 9000 units.
  text.reserve(static_cast<std::size_t>(size + size / 8));
  std::u16string block;
  while (reader.Next(block, error)) text += block;
  return error.empty();
}

namespace {

// Plain returns the text unchanged and leaves target untouched. Brackets is parsed by
// ParseBrackets, the tag dialects by ParseTags, whose empty answer becomes empty text.
template <typename Target>
std::u16string ImportInto(std::u16string_view text, InputDialect from, Target& target) {
  common::MarkupDialect type = common::MarkupDialect::Brackets;
  switch (from) {
    case InputDialect::Auto: type = common::DetectTagType(text); break;
    case InputDialect::Html: type = common::MarkupDialect::Html; break;
    case InputDialect::Bbs: type = common::MarkupDialect::Bbs; break;
    case InputDialect::Brackets: type = common::MarkupDialect::Brackets; break;
    case InputDialect::Plain: return std::u16string(text);
  }
  if (type == common::MarkupDialect::Brackets) return ParseBrackets(text, target);
  return ParseTags(text, type, target).value_or(std::u16string());
}

}  // namespace

// The RubyList and CompactAnnotations overloads both go through ImportInto, so the two targets are
// filled by the same dialect rules.
std::u16string ImportMarkup(std::u16string_view text, InputDialect from, RubyList& list) {
  return ImportInto(text, from, list);
}

std::u16string ImportMarkup(std::u16string_view text, InputDialect from,
                            CompactAnnotations& annotations) {
  return ImportInto(text, from, annotations);
}

// Verify has no tag type of its own and gets the Brackets defaults. Each flag only moves one
// setting away from its default, and --css and --no-br are applied whatever the dialect.
ExportSettings ExportSettingsFor(const ConvertOptions& options) {
  common::MarkupDialect type = common::MarkupDialect::Brackets;
  switch (options.to) {
    case OutputDialect::Html: type = common::MarkupDialect::Html; break;
    case OutputDialect::Bbs: type = common::MarkupDialect::Bbs; break;
    default: type = common::MarkupDialect::Brackets; break;
  }
  ExportSettings settings = DefaultExportSettings(type);
  if (options.plain) settings.options.styles_enabled = false;
  if (options.css) settings.options.use_css = true;
  if (options.no_br) settings.options.add_br = false;
  return settings;
}

std::u16string ExportMarkup(std::u16string_view text, const RubyList& list,
                            const ConvertOptions& options) {
  // The verify text ignores --plain, --css and --no-br.
  if (options.to == OutputDialect::Verify) return MakeVerifyText(text, list);
  return GenerateExport(ExportSettingsFor(options), text, list);
}

// Answers the exit code when the command ends here, or nothing when it goes on.
std::optional<int> ParseOrAnswer(const char* command, const char* usage,
                                 const std::vector<std::string>& args, ConvertOptions& options,
                                 const ExtraOptionParser& extra) {
  std::string error;
  if (!ParseConvertOptions(args, options, error, extra)) {
    std::fprintf(stderr, "orvi-cli %s: %s\n%s", command, error.c_str(), usage);
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(usage, stdout);
    return kExitOk;
  }
  return std::nullopt;
}

// The output is opened only after the input has been read, so an unreadable input never creates or
// replaces the output file.
int RunConvert(const std::vector<std::string>& args) {
  ConvertOptions options;
  if (const std::optional<int> done = ParseOrAnswer("convert", kConvertUsage, args, options)) {
    return *done;
  }
  std::string error;
  std::u16string input;
  if (!ReadInputText(options, input, error)) {
    std::fprintf(stderr, "orvi-cli convert: %s\n", error.c_str());
    return kExitInputError;
  }
  // The annotations are held compactly and the output is written as it is made, so that a
  // large text needs little more memory than its input and plain text.
  CompactAnnotations annotations;
  const std::u16string text = ImportMarkup(input, options.from, annotations);
  // Swapping with an empty string releases the input's storage before the output is made, which
  // clear() need not do.
  std::u16string().swap(input);
  OutputStream stream;
  if (!stream.Open(options, error)) {
    std::fprintf(stderr, "orvi-cli convert: %s\n", error.c_str());
    return kExitInputError;
  }
  // The writer holds the stream by reference, and the generators hand their output to it piece by
  // piece.
  const OutputWriter write = [&stream](std::u16string_view piece) { stream.Write(piece); };
  if (options.to == OutputDialect::Verify) {
    MakeVerifyText(text, annotations, write);
  } else {
    GenerateExport(ExportSettingsFor(options), text, annotations, write);
  }
  if (!stream.Finish(error)) {
    std::fprintf(stderr, "orvi-cli convert: %s\n", error.c_str());
    // A failed write ends with the same exit status as unreadable input, as the usage text says.
    return kExitInputError;
  }
  return kExitOk;
}

}  // namespace orvi::cli
