#pragma once

// orvi-cli convert: its options, reading the input, writing the output and the command itself;
// notate shares all of them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepages.h"
#include "common/file_io.h"
#include "editor/core/compact_annotations.h"
#include "editor/core/export_options.h"
#include "editor/core/ruby_list.h"

namespace orvi::cli {

// Exit codes of the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitInputError = 1;  // input unreadable or undecodable, output unwritable
inline constexpr int kExitUsage = 2;

// Plain: the input is text without markup, taken whole as it is.
enum class InputDialect { Auto, Html, Bbs, Brackets, Plain };
enum class OutputDialect { Html, Bbs, Brackets, Verify };

// The options shared by the commands that import markup and write markup.
struct ConvertOptions {
  InputDialect from = InputDialect::Auto;
  OutputDialect to = OutputDialect::Brackets;
  bool plain = false;  // styles disabled
  bool css = false;    // Use CSS (HTML only)
  bool no_br = false;  // Add <br> cleared
  common::CodePage code_page = common::kCodePageUtf8;
  bool detect_code_page = false;  // --encoding auto: guessed from the input's bytes
  std::string output_path;  // empty: standard output
  std::string input_path;   // empty: standard input
  bool help = false;
};

// A command's own option. Called with the arguments and the index of one that the shared
// options do not know; answers how many arguments it takes (at least 1), 0 when it is not
// the command's either, or -1 after putting a message into error.
using ExtraOptionParser =
    std::function<int(const std::vector<std::string>& args, std::size_t index, std::string& error)>;

// Parses the arguments that follow the command name. Answers false with a message for a usage
// error. --help sets options.help and stops. After "--" every argument is a file name.
bool ParseConvertOptions(const std::vector<std::string>& args, ConvertOptions& options,
                         std::string& error, const ExtraOptionParser& extra = {});

// Parses a command's options as ParseConvertOptions does and answers the cases that end the
// command at once: a usage error (its message and usage on stderr, kExitUsage) or --help (the
// usage on stdout, kExitOk). Nothing when the command goes on. `command` names it in messages.
std::optional<int> ParseOrAnswer(const char* command, const char* usage,
                                 const std::vector<std::string>& args, ConvertOptions& options,
                                 const ExtraOptionParser& extra = {});

// Reads the input file (or standard input) whole and decodes it: UTF-16 when it starts with a
// signature (FF FE or FE FF, which is dropped), otherwise in options.code_page (a UTF-8
// signature is dropped). Line ends come out as CR LF. Answers false with a message when the
// input cannot be read or decoded, or holds a NUL character.
bool ReadInputText(const ConvertOptions& options, std::u16string& text, std::string& error);

// Every line end (CR LF, CR or LF) as CR LF.
std::u16string NormaliseLineEnds(std::u16string_view text);

// Takes the markup out of text in the chosen dialect (Auto: detected as the editor's import
// does), filling list; answers the plain text. Plain answers the text as it is.
std::u16string ImportMarkup(std::u16string_view text, InputDialect from, RubyList& list);
std::u16string ImportMarkup(std::u16string_view text, InputDialect from,
                            CompactAnnotations& annotations);

// The Export dialog's defaults for the output dialect, as changed by --plain, --css and
// --no-br.
ExportSettings ExportSettingsFor(const ConvertOptions& options);

// The text and its annotations in the chosen output dialect, with the Export dialog's defaults
// for that tag type as changed by --plain, --css and --no-br; or the verify text.
std::u16string ExportMarkup(std::u16string_view text, const RubyList& list,
                            const ConvertOptions& options);

// Writes the result as it is made: UTF-8 with LF line ends on standard output, or with an
// output path the file that the Export dialog saves (FF FE, then UTF-16LE, CR LF line ends),
// through common::ReplacingFile: an
// existing file changes only once the whole output is written, links are followed, a device or
// a named pipe (/dev/null, a FIFO) is written where it is, a folder, a write-protected file, a
// loop of links and a dangling link are refused, and an interrupted run leaves no temporary
// file. A failed write (a full disk, a file size limit) is reported by Finish with the
// system's reason.
class OutputStream {
 public:
  OutputStream() = default;
  ~OutputStream();  // removes the temporary file of an unfinished write
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // False with a message when the output cannot be created.
  bool Open(const ConvertOptions& options, std::string& error);
  // Pieces after a failure are dropped; Finish reports the failure.
  void Write(std::u16string_view piece);
  bool Finish(std::string& error);

 private:
  bool Fail(const common::SafeWriteResult& result, std::string& error);

  bool to_file_ = false;
  std::string name_;  // as the user gave it
  common::ReplacingFile file_;
  int stdout_errno_ = 0;  // of the first failed write to standard output
  bool encode_failed_ = false;
  std::string bytes_;
  std::u16string lf_text_;  // a piece for standard output with its CR LFs made LF
  bool held_cr_ = false;    // the last piece for standard output ended with a CR
};

// The usage text of convert.
extern const char* const kConvertUsage;

// orvi-cli convert: args are the arguments after the command name.
int RunConvert(const std::vector<std::string>& args);

}  // namespace orvi::cli
