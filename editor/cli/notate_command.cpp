#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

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

// Reads UTF-8 input (or UTF-16 with a signature, as the whole-input reader takes it) in blocks
// of whole lines, decoded, checked and with CR LF line ends, so that only one block of the
// input is held at a time. Every block but the last ends at a line end; a line longer than a
// block makes a longer block.
class BlockReader {
 public:
  BlockReader(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}

  // The next block into `text`; false at the end of the input or on an error (then `error`
  // says what was wrong).
  bool Next(std::u16string& text, std::string& error) {
    text.clear();
    if (first_ && !Fill(error)) return false;
    std::size_t skip = 0;
    if (first_) {
      const std::string_view head(pending_);
      if (head.starts_with("\xFF\xFE")) {
        unit_ = 2;
        skip = 2;
      } else if (head.starts_with("\xFE\xFF")) {
        unit_ = 2;
        big_endian_ = true;
        skip = 2;
      } else if (head.starts_with("\xEF\xBB\xBF")) {
        skip = 3;
      }
      first_ = false;
    }
    while (!eof_ && (pending_.size() < kBlockBytes || LastLineEnd() <= skip)) {
      if (!Fill(error)) return false;
    }
    if (pending_.size() <= skip) return false;
    // The block ends after an LF, so a CR LF pair is never cut in two.
    const std::size_t cut = eof_ ? pending_.size() : LastLineEnd();
    const std::string_view bytes(pending_.data() + skip, cut - skip);
    std::u16string decoded;
    if (!(unit_ == 2 ? DecodeUtf16(bytes, decoded, error) : Decode(bytes, decoded, error))) {
      return false;
    }
    text = NormaliseLineEnds(decoded);
    pending_.erase(0, cut);
    return true;
  }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  bool Decode(std::string_view s, std::u16string& out, std::string& error) {
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b == 0) {
        error = name_ + " holds a NUL byte: not a text in code page " +
                std::to_string(common::kCodePageUtf8);
        return false;
      }
      std::size_t extra = 0;
      std::uint32_t cp = b;
      if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        cp = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        cp = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        cp = b & 0x07;
      } else if (b >= 0x80) {
        return Bad(error);
      }
      if (s.size() - i <= extra) return Bad(error);
      for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return Bad(error);
        cp = (cp << 6) | (c & 0x3F);
      }
      if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
          (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
        return Bad(error);
      }
      if (cp >= 0x10000) {
        out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(cp));
      }
      i += extra + 1;
    }
    return true;
  }

  // Just after the last LF of the pending bytes (a whole UTF-16 unit in UTF-16), or 0.
  std::size_t LastLineEnd() const {
    if (unit_ == 1) {
      const std::size_t lf = pending_.rfind('\n');
      return lf == std::string::npos ? 0 : lf + 1;
    }
    for (std::size_t k = pending_.size() & ~std::size_t{1}; k >= 2; k -= 2) {
      const auto lo = static_cast<unsigned char>(pending_[k - (big_endian_ ? 1 : 2)]);
      const auto hi = static_cast<unsigned char>(pending_[k - (big_endian_ ? 2 : 1)]);
      if (lo == 0x0A && hi == 0) return k;
    }
    return 0;
  }

  bool DecodeUtf16(std::string_view s, std::u16string& out, std::string& error) {
    if (s.size() % 2 != 0) {
      error = name_ + " is not UTF-16: it has an odd number of bytes";
      return false;
    }
    out.resize(s.size() / 2);
    for (std::size_t k = 0; k < out.size(); ++k) {
      const auto b0 = static_cast<unsigned char>(s[2 * k]);
      const auto b1 = static_cast<unsigned char>(s[2 * k + 1]);
      out[k] = static_cast<char16_t>(big_endian_ ? (b0 << 8) | b1 : (b1 << 8) | b0);
      if (out[k] == 0) {
        error = name_ + " holds a NUL character: not a text";
        return false;
      }
    }
    return true;
  }

  // Reads up to one block more; sets eof_ at the end of the input.
  bool Fill(std::string& error) {
    const std::size_t old = pending_.size();
    pending_.resize(old + kBlockBytes);
    const std::size_t n = std::fread(pending_.data() + old, 1, kBlockBytes, file_);
    pending_.resize(old + n);
    if (n < kBlockBytes) {
      if (std::ferror(file_)) {
        error = "cannot read " + name_ + ": " + std::strerror(errno);
        return false;
      }
      eof_ = std::feof(file_) != 0;
    }
    return true;
  }

  bool Bad(std::string& error) {
    error = "cannot decode " + name_ + " in code page " + std::to_string(common::kCodePageUtf8);
    return false;
  }

  std::FILE* file_;
  std::string name_;
  std::string pending_;
  bool eof_ = false;
  bool first_ = true;
  std::size_t unit_ = 1;  // 2 for UTF-16
  bool big_endian_ = false;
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
// are the output of the whole. next_block fills in the next block of the input, each but the
// last ending at a line end, and answers false at the end or on an error.
bool NotateInBlocks(const ReadingDictionary& dictionary,
                    const std::function<bool(std::u16string&, std::string&)>& next_block,
                    const ConvertOptions& options, std::string& error) {
  OutputStream sink;
  if (!sink.Open(options, error)) return false;
  std::u16string block;
  bool first = true;
  InputDialect from = options.from;
  while (next_block(block, error)) {
    // Auto detection looks at the first block and reads every block alike.
    if (first) from = ResolveDialect(block, options.from);
    first = false;
    RubyList list;
    const std::u16string text = ImportMarkup(block, from, list);
    SilentNotationView view;
    Notate(dictionary, text, list, NotationRequest{}, view);
    sink.Write(ExportMarkup(text, list, options));
  }
  if (!error.empty()) return false;  // the input failed: the unfinished output is removed
  return sink.Finish(error);
}

// Blocks of about kBlockUnits code units of an already decoded text.
std::function<bool(std::u16string&, std::string&)> BlocksOf(std::u16string_view input) {
  return [input, pos = std::size_t{0}](std::u16string& block, std::string&) mutable {
    if (pos >= input.size()) return false;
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
    block.assign(input.substr(pos, end - pos));
    pos = end;
    return true;
  };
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
  ReadingDictionary dictionary;
  if (const TableStatus status = LoadReadingTables(dictionary); !status) {
    std::fprintf(stderr, "orvi-cli notate: cannot load the reading dictionary: %s\n",
                 status.message.c_str());
    return kExitInputError;
  }
  const bool in_blocks = options.to == OutputDialect::Verify || options.to == OutputDialect::Brackets;
  std::FILE* file = nullptr;
  if (in_blocks && options.code_page == common::kCodePageUtf8) {
    // UTF-8 (the default) and UTF-16 with a signature are read block by block too.
    file = options.input_path.empty() ? stdin : std::fopen(options.input_path.c_str(), "rb");
    if (!file) {
      std::fprintf(stderr, "orvi-cli notate: cannot open %s: %s\n", options.input_path.c_str(),
                   std::strerror(errno));
      return kExitInputError;
    }
  }
  bool written;
  if (file) {
    BlockReader reader(file, options.input_path.empty() ? "standard input"
                                                             : options.input_path);
    written = NotateInBlocks(
        dictionary, [&](std::u16string& b, std::string& e) { return reader.Next(b, e); },
        options, error);
    if (file != stdin) std::fclose(file);
  } else {
    std::u16string input;
    if (!ReadInputText(options, input, error)) {
      std::fprintf(stderr, "orvi-cli notate: %s\n", error.c_str());
      return kExitInputError;
    }
    if (in_blocks) {
      written = NotateInBlocks(dictionary, BlocksOf(input), options, error);
    } else {
      // HTML and BBS output wrap the whole text (head, style tags, line fillers): in one piece.
      RubyList list;
      const std::u16string text = ImportMarkup(input, options.from, list);
      SilentNotationView view;
      Notate(dictionary, text, list, NotationRequest{}, view);
      written = WriteOutput(options, ExportMarkup(text, list, options), error);
    }
  }
  if (!written) {
    std::fprintf(stderr, "orvi-cli notate: %s\n", error.c_str());
    return kExitInputError;
  }
  return kExitOk;
}

}  // namespace orvi::cli
