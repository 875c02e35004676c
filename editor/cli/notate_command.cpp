#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/codepages.h"
#include "common/tag_type.h"
#include "editor/cli/convert_command.h"
#include "editor/cli/notation_commands.h"
#include "editor/core/notation.h"
#include "editor/core/reading_table.h"

namespace orvi::cli {

const char* const kNotateUsage =
    "usage: orvi-cli notate [--from auto|html|bbs|brackets] [--to html|bbs|brackets|verify]\n"
    "                       [--plain] [--css] [--no-br] [--encoding CP] [-o FILE] [FILE]\n"
    "\n"
    "Reads FILE (or standard input) as convert does, gives every kanji run the reading the\n"
    "dictionary finds for it (runs already annotated in the input keep their annotation), and\n"
    "writes the result as convert does; --to verify prints the text as it is read.\n"
    "\n"
    "Exit status: 0 done, 1 input unreadable or undecodable or output unwritable, 2 usage error.\n";

namespace {

// The text is notated and written in blocks of about this many code units, each ending at a
// line end, so that the annotations and the output of only one block are held at a time.
constexpr std::size_t kBlockUnits = std::size_t{1} << 20;

bool WriteFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Where the blocks go: UTF-8 on standard output, or the file the Export dialog saves (FF FE,
// then UTF-16LE), written beside its destination and moved over it once complete, so that a
// failed run leaves an existing file untouched.
class BlockSink {
 public:
  explicit BlockSink(const ConvertOptions& options) : path_(options.output_path) {}
  ~BlockSink() {
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlink(temp_.c_str());
    }
  }

  bool Open(std::string& error) {
    if (path_.empty()) return true;
    temp_ = path_ + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
      error = "cannot write " + path_ + ": " + std::strerror(errno);
      return false;
    }
    return Put("\xFF\xFE", error);
  }

  bool Write(std::u16string_view text, std::string& error) {
    std::string bytes;
    if (path_.empty()) {
      if (!text.empty() && !common::EncodeText(common::kCodePageUtf8, text, bytes)) {
        error = "cannot encode the output as UTF-8";
        return false;
      }
    } else {
      bytes.reserve(2 * text.size());
      for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
      }
    }
    return Put(bytes, error);
  }

  bool Finish(std::string& error) {
    if (path_.empty()) return true;
    const int fd = fd_;
    fd_ = -1;
    // mkstemp makes the file private; give it the permissions a new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0 || ::close(fd) != 0 ||
        std::rename(temp_.c_str(), path_.c_str()) != 0) {
      error = "cannot write " + path_ + ": " + std::strerror(errno);
      ::unlink(temp_.c_str());
      return false;
    }
    return true;
  }

 private:
  bool Put(std::string_view bytes, std::string& error) {
    const int fd = path_.empty() ? STDOUT_FILENO : fd_;
    if (WriteFd(fd, bytes)) return true;
    error = (path_.empty() ? std::string("cannot write standard output")
                           : "cannot write " + path_) +
            ": " + std::strerror(errno);
    return false;
  }

  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

// The dialect of the whole input, detected once, so that every block is read alike.
InputDialect ResolveDialect(std::u16string_view text, InputDialect from) {
  if (from != InputDialect::Auto) return from;
  switch (common::ToEditorTagType(common::DetectTagType(text))) {
    case common::EditorTagType::Html: return InputDialect::Html;
    case common::EditorTagType::Bbs: return InputDialect::Bbs;
    default: return InputDialect::Brackets;
  }
}

// Notates and writes the text block by block. Only for outputs in which every character and
// annotation is written on its own (verify text, brackets), so that the blocks' outputs joined
// are the output of the whole.
bool NotateInBlocks(const ReadingDictionary& dictionary, std::u16string_view input,
                    const ConvertOptions& options, std::string& error) {
  const InputDialect from = ResolveDialect(input, options.from);
  BlockSink sink(options);
  if (!sink.Open(error)) return false;
  std::size_t pos = 0;
  while (pos < input.size()) {
    std::size_t end = input.size();
    if (input.size() - pos > kBlockUnits) {
      // Cut after the last line end within the block, or after the first one beyond it.
      const std::size_t lf = input.rfind(u'\n', pos + kBlockUnits - 1);
      if (lf != std::u16string_view::npos && lf >= pos) {
        end = lf + 1;
      } else if (const std::size_t next = input.find(u'\n', pos + kBlockUnits);
                 next != std::u16string_view::npos) {
        end = next + 1;
      }
    }
    RubyList list;
    const std::u16string text = ImportMarkup(input.substr(pos, end - pos), from, list);
    SilentNotationView view;
    Notate(dictionary, text, list, NotationRequest{}, view);
    if (!sink.Write(ExportMarkup(text, list, options), error)) return false;
    pos = end;
  }
  return sink.Finish(error);
}

}  // namespace

int RunNotate(const std::vector<std::string>& args) {
  ConvertOptions options;
  std::string error;
  if (!ParseConvertOptions(args, options, error)) {
    std::fprintf(stderr, "orvi-cli notate: %s\n%s", error.c_str(), kNotateUsage);
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(kNotateUsage, stdout);
    return kExitOk;
  }
  std::u16string input;
  if (!ReadInputText(options, input, error)) {
    std::fprintf(stderr, "orvi-cli notate: %s\n", error.c_str());
    return kExitInputError;
  }
  ReadingDictionary dictionary;
  if (const TableStatus status = LoadReadingTables(dictionary); !status) {
    std::fprintf(stderr, "orvi-cli notate: cannot load the reading dictionary: %s\n",
                 status.message.c_str());
    return kExitInputError;
  }
  bool written;
  if (options.to == OutputDialect::Verify || options.to == OutputDialect::Brackets) {
    written = NotateInBlocks(dictionary, input, options, error);
  } else {
    // HTML and BBS output wrap the whole text (head, style tags, line fillers): in one piece.
    RubyList list;
    const std::u16string text = ImportMarkup(input, options.from, list);
    SilentNotationView view;
    Notate(dictionary, text, list, NotationRequest{}, view);
    written = WriteOutput(options, ExportMarkup(text, list, options), error);
  }
  if (!written) {
    std::fprintf(stderr, "orvi-cli notate: %s\n", error.c_str());
    return kExitInputError;
  }
  return kExitOk;
}

}  // namespace orvi::cli
