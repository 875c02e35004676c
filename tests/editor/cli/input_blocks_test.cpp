#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "common/codepages.h"
#include "editor/cli/convert_command.h"
#include "editor/cli/input_reader.h"
#include "editor/cli/notation_commands.h"
#include "editor/core/notation.h"
#include "editor/core/reading_table.h"

namespace orvi::cli {
namespace {

// A folder of its own for the files of one test, removed with everything in it.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/orvi-cli-test-XXXXXX";
    if (const char* made = ::mkdtemp(name)) path_ = made;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Encode(common::CodePage cp, std::u16string_view text) {
  std::string bytes;
  EXPECT_TRUE(text.empty() || common::EncodeText(cp, text, bytes));
  return bytes;
}

// What a call writes to standard output (the file descriptor), in the file `path`.
template <typename Call>
std::string StandardOutputOf(const std::string& path, const Call& call) {
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, STDOUT_FILENO);
  ::close(file);
  call();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return ReadFile(path);
}

// The blocks of a small input read a few bytes at a time.
std::vector<std::u16string> Blocks(const ConvertOptions& options, std::size_t block_bytes,
                                   std::string& error) {
  InputReader reader(options, block_bytes);
  std::vector<std::u16string> blocks;
  if (!reader.Open(error)) return blocks;
  std::u16string block;
  while (reader.Next(block, error)) blocks.push_back(block);
  return blocks;
}

// Whatever the size of the blocks, so that every block boundary falls once inside each
// double-byte character, UTF-8 sequence and CR LF pair: the blocks joined are the whole text,
// with CR LF line ends, and each block but the last ends at a line end.
TEST(InputReader, BlocksJoinToTheWholeTextInEveryEncoding) {
  // Every line end, a character outside the BMP, half-width kana (two bytes in EUC-JP).
  const std::u16string text = u"漢字の\r\nかな\rｶﾅ ruby\n\n\u3000語\U0001F3B5\r\n\r末";
  const std::u16string expected = u"漢字の\r\nかな\r\nｶﾅ ruby\r\n\r\n\u3000語\U0001F3B5\r\n\r\n末";
  // What the Japanese code pages hold of it, and what the Chinese ones hold.
  const std::u16string jis = u"漢字の\r\nかな\rｶﾅ ruby\n\n\u3000語\r\n\r末";
  const std::u16string jis_expected = u"漢字の\r\nかな\r\nｶﾅ ruby\r\n\r\n\u3000語\r\n\r\n末";
  const std::u16string dbcs = u"漢字の\r\nかな\rカナ ruby\n\n\u3000語\r\n\r末";
  const std::u16string dbcs_expected = u"漢字の\r\nかな\r\nカナ ruby\r\n\r\n\u3000語\r\n\r\n末";
  struct Encoding {
    common::CodePage cp;  // as --encoding gives it
    std::string bytes;
    std::u16string expected;
  };
  const Encoding encodings[] = {
      {65001, Encode(65001, text), expected},
      {65001, "\xEF\xBB\xBF" + Encode(65001, text), expected},
      {65001, "\xFF\xFE" + Encode(1200, text), expected},
      {932, "\xFE\xFF" + Encode(1201, text), expected},  // a signature outweighs the code page
      {1201, Encode(1201, text), expected},
      {932, Encode(932, jis), jis_expected},
      {20932, Encode(20932, jis), jis_expected},
      {936, Encode(936, dbcs), dbcs_expected},
      {949, Encode(949, dbcs), dbcs_expected},
  };
  Folder folder;
  for (const Encoding& e : encodings) {
    ConvertOptions options;
    options.code_page = e.cp;
    options.input_path = folder.Write("in", e.bytes);
    for (std::size_t size = 4; size <= e.bytes.size() + 1; ++size) {
      std::string error;
      const std::vector<std::u16string> blocks = Blocks(options, size, error);
      EXPECT_EQ(error, "") << e.cp;
      std::u16string joined;
      for (std::size_t k = 0; k < blocks.size(); ++k) {
        joined += blocks[k];
        if (k + 1 < blocks.size()) {
          EXPECT_TRUE(blocks[k].ends_with(u"\r\n")) << e.cp << " in blocks of " << size;
        }
      }
      EXPECT_TRUE(joined == e.expected) << e.cp << " in blocks of " << size;
    }
  }
}

// A line longer than a block is one block of its own, cut at its line end wherever the reads
// fall: also when a read ends between the CR and the LF of that line end, or right after a CR
// that ends the line before it.
TEST(InputReader, LongLineIsOneBlock) {
  const std::string line(40, 'y');
  Folder folder;
  ConvertOptions options;
  options.input_path = folder.Write("in", "abc\r" + line + "\r\nz");
  const std::u16string long_line = std::u16string(40, u'y') + u"\r\n";
  for (std::size_t size = 4; size <= 45; ++size) {  // the first read ends before the LF
    std::string error;
    const std::vector<std::u16string> blocks = Blocks(options, size, error);
    EXPECT_EQ(error, "");
    // The last line comes with the long one when the read that brings the LF reaches the end.
    ASSERT_GE(blocks.size(), 2u) << "in blocks of " << size;
    EXPECT_EQ(blocks[0], u"abc\r\n") << "in blocks of " << size;
    if (blocks.size() == 2) {
      EXPECT_EQ(blocks[1], long_line + u"z") << "in blocks of " << size;
    } else {
      EXPECT_EQ(blocks, (std::vector<std::u16string>{u"abc\r\n", long_line, u"z"}))
          << "in blocks of " << size;
    }
  }
}

// A fault is reported as the whole input reports it, wherever the blocks are cut: a NUL byte
// after undecodable bytes still wins, an odd length of UTF-16 wins over a NUL character, and
// control characters of the code page (decoded as themselves) are no fault.
TEST(InputReader, FaultsAreThoseOfTheWholeInput) {
  struct Case {
    common::CodePage cp;
    std::string bytes;
    const char* fault;  // nullptr: none
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {932, Encode(932, u"漢字\r\n") + "\x81\x20\r\n" + Encode(932, u"かな\r\n") + "\0x"s,
       "holds a NUL byte: not a text in code page 932"},
      {932, Encode(932, u"漢字\r\n") + "\x81\x20\r\nok\n", "cannot decode"},
      {932, "a\x1A\x7F\x1C\r\n" + Encode(932, u"漢字\x1A"), nullptr},
      {65001, "ok\n\xE6\xBC\n"s, "cannot decode"},
      {65001, "ok\n\xE6\xBC"s, "cannot decode"},
      {65001, "\xEF\xBB\xBF"s, nullptr},
      {65001, "\xFF\xFE" "a\0\0\0b\0c"s, "is not UTF-16: it has an odd number of bytes"},
      {65001, "\xFF\xFE" "a\0\n\0\0\0b\0"s, "holds a NUL character: not a text"},
      {50220, "\x1B$B\x1B(B"s, "cannot decode"},
  };
  Folder folder;
  for (const Case& c : cases) {
    ConvertOptions options;
    options.code_page = c.cp;
    options.input_path = folder.Write("in", c.bytes);
    for (std::size_t size = 4; size <= c.bytes.size() + 1; ++size) {
      std::string error;
      Blocks(options, size, error);
      if (c.fault == nullptr) {
        EXPECT_EQ(error, "") << c.cp << " in blocks of " << size;
      } else {
        EXPECT_NE(error.find(c.fault), std::string::npos)
            << c.cp << " in blocks of " << size << ": " << error;
      }
    }
  }
}

const ReadingDictionary& Dictionary() {
  static const ReadingDictionary* dictionary = [] {
    auto* d = new ReadingDictionary;
    EXPECT_TRUE(LoadReadingTables(*d));
    return d;
  }();
  return *dictionary;
}

// The whole text read, notated and exported at once, as written to standard output.
std::string WholeOutput(const ConvertOptions& options) {
  std::u16string input;
  std::string error;
  EXPECT_TRUE(ReadInputText(options, input, error)) << error;
  RubyList list;
  const std::u16string text = ImportMarkup(input, options.from, list);
  SilentNotationView view;
  Notate(Dictionary(), text, list, NotationRequest{}, view);
  // Standard output carries LF where the text has CR LF.
  std::u16string output = ExportMarkup(text, list, options);
  std::u16string lf;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] != u'\r' || i + 1 == output.size() || output[i + 1] != u'\n') lf += output[i];
  }
  return Encode(65001, lf);
}

// Notated in blocks of every size, each output dialect is the output of the whole text: the
// head and the closing tags once, a BBS filler group on each line without annotation after
// the first (also the first line of a block) and at the end of a last line of blanks, and the
// markup read in the dialect the whole text shows (its first ruby tag is on its last line).
TEST(NotateInput, EveryDialectInBlocksIsTheWholeOutput) {
  const std::u16string lyrics =
      u"夜空(よぞら)に光る星\r\n\r\nかなだけの行\n来る日も\r\n  \u3000\r\nShine on\r"
      u"漢字を読む\r\nおわり\r\n  \u3000";
  const std::u16string tagged =
      u"漢字(かんじ)の行\r\nかなの行\r\n<ruby><rb>光</rb><rp>(</rp><rt>ひかり</rt><rp>)</rp></ruby>\r\n";
  struct Input {
    common::CodePage cp;
    std::string bytes;
  };
  const Input inputs[] = {
      {65001, Encode(65001, lyrics)},
      {932, Encode(932, lyrics + u"\r\n")},
      {65001, Encode(65001, tagged)},
      {65001, Encode(65001, u"[ruby][rb]星[/rb][rt]ほし[/rt][/ruby]\r\nかな\r\n空")},
      {65001, ""},
  };
  struct Dialect {
    OutputDialect to;
    bool css, plain, no_br;
  };
  const Dialect dialects[] = {
      {OutputDialect::Html, false, false, false}, {OutputDialect::Html, true, false, false},
      {OutputDialect::Html, false, true, true},   {OutputDialect::Bbs, false, false, false},
      {OutputDialect::Bbs, false, true, false},   {OutputDialect::Brackets, false, false, false},
      {OutputDialect::Verify, false, false, false},
  };
  Folder folder;
  for (const Input& in : inputs) {
    for (const Dialect& d : dialects) {
      ConvertOptions options;
      options.code_page = in.cp;
      options.input_path = folder.Write("in", in.bytes);
      options.to = d.to;
      options.css = d.css;
      options.plain = d.plain;
      options.no_br = d.no_br;
      const std::string whole = WholeOutput(options);
      for (std::size_t size = 4; size <= in.bytes.size() + 1; ++size) {
        InputReader reader(options, size);
        std::string error;
        ASSERT_TRUE(reader.Open(error));
        bool notated = false;
        const std::string output = StandardOutputOf(folder.path() + "/out", [&] {
          notated = NotateInput(Dictionary(), reader, options, error);
        });
        EXPECT_TRUE(notated) << error;
        EXPECT_EQ(output, whole)
            << "input " << (&in - inputs) << ", dialect " << (&d - dialects) << ", blocks of "
            << size;
      }
    }
  }
}

}  // namespace
}  // namespace orvi::cli
