#include "converter/core/encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace std::string_literals;
using quenlite::EncodingSettings;

struct Lines : quenlite::StatusLog {
  std::vector<std::u16string> lines;
  void LogStatus(std::u16string_view line) override { lines.emplace_back(line); }
};

constexpr char16_t kFound[] = u"  check unicode signature: found.";
constexpr char16_t kReverse[] = u"  check unicode signature: reverse signature found.";
constexpr char16_t kNotFound[] = u"  check unicode signature: not found.";
constexpr char16_t kBypassed[] = u"  check unicode signature: bypassed.";

TEST(DecodeSource, SignatureCheckAndDecoding) {
  struct Case {
    bool check;
    common::CodePage source;
    std::string bytes;
    const char16_t* line;
    std::optional<std::u16string> text;
  };
  const Case cases[] = {
      {true, 932, "\xFF\xFE" "A\0B\0"s, kFound, u"AB"},
      {true, 932, "\xFE\xFF\0A\0B"s, kReverse, u"AB"},
      {true, 932, "\xFF\xFE"s, kFound, u""},  // signature only: an empty text
      {true, 936, "\xFE\xFF"s, kReverse, u""},
      {true, 932, "\x82\xA0\x82\xA2"s, kNotFound, u"\u3042\u3044"},
      {true, 1200, "A\0B\0"s, kNotFound, u"AB"},  // no signature: the source code page decides
      {true, 932, ""s, kNotFound, u""},  // an empty file is an empty text
      // A UTF-8 signature is dropped, with the check on or off, as the UTF-16 one is.
      {true, 65001, "\xEF\xBB\xBF[00:01.00]a"s, kNotFound, u"[00:01.00]a"},
      {false, 65001, "\xEF\xBB\xBF"s, kBypassed, u""},
      {true, 1252, "\xEF\xBB\xBF"s, kNotFound, u"\u00EF\u00BB\u00BF"},  // only when read as UTF-8
      {true, 1252, "\xFF"s, kNotFound, u"\u00FF"},  // one byte is no signature
      // A zero byte, or a zero unit in UTF-16, makes the input binary: nothing is decoded.
      {true, 65001, "\xFF\xFE" "A\0\0\0B\0"s, kFound, std::nullopt},
      {true, 932, "\xFF\xFE\0\0A\0"s, kFound, std::nullopt},
      {true, 932, "a\0b"s, kNotFound, std::nullopt},
      // An odd number of bytes: the whole units are kept, the lone last byte is U+FFFD.
      {false, 1201, "\0A\0"s, kBypassed, u"A\uFFFD"},
      {true, 932, "\xFF\xFE" "A\0B"s, kFound, u"A\uFFFD"},
      {true, 932, "\xFE\xFF\0A\0"s, kReverse, u"A\uFFFD"},
      {true, 932, "\xFF\xFE" "A"s, kFound, u"\uFFFD"},
      {false, 1200, "\xFF\xFE" "A\0"s, kBypassed, u"\uFEFFA"},  // signature kept as text
      {false, 1201, "\xFE\xFF\0A"s, kBypassed, u"\uFEFFA"},
      {false, 1252, "\xFF\xFE" "AB"s, kBypassed, u"\u00FF\u00FE" u"AB"},  // signature read as text
  };
  for (const Case& c : cases) {
    Lines log;
    const auto text = quenlite::DecodeSource(c.bytes, EncodingSettings{c.source, 936, c.check}, log);
    EXPECT_EQ(text, c.text) << c.bytes.size() << " bytes, source " << c.source;
    EXPECT_EQ(log.lines, std::vector<std::u16string>{c.line}) << c.bytes.size();
  }
}

// The details say why nothing was decoded, and how many byte sequences became U+FFFD.
TEST(DecodeSource, ReportsZeroBytesAndReplacements) {
  struct Case {
    common::CodePage source;
    std::string bytes;
    bool zero;
    std::size_t replaced;
    bool odd_byte = false;
  };
  const Case cases[] = {
      {932, "ab\0cd"s, true, 0},
      {1200, "A\0\0\0"s, true, 0},
      {65001, "a\xFF" "b\xC3"s, false, 2},
      {65001, "\xEF\xBF\xBD"s, false, 0},  // a real U+FFFD is no loss
      {932, "\x82\xA0\x82"s, false, 1},     // a lead byte without its trail
      {932, "\x82\xA0"s, false, 0},
      {1200, "A\0B"s, false, 0, true},
      {1201, "\0\0\0"s, true, 0, true},  // a zero unit still makes it binary
  };
  for (const Case& c : cases) {
    Lines log;
    quenlite::DecodeDetails details;
    quenlite::DecodeSource(c.bytes, EncodingSettings{c.source, 936, true}, log, nullptr, &details);
    EXPECT_EQ(details.zero, c.zero) << c.bytes;
    EXPECT_EQ(details.replaced, c.replaced) << c.bytes;
    EXPECT_EQ(details.odd_byte, c.odd_byte) << c.bytes;
    EXPECT_EQ(details.code_page, c.source);
  }
}

TEST(EncodeDestination, SignatureOnlyForUtf16) {
  struct Case {
    common::CodePage dest;
    std::u16string text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {1201, u"AB", "\xFE\xFF\0A\0B"s},
      {1200, u"AB", "\xFF\xFE" "A\0B\0"s},
      {1201, u"a\u4E00", "\xFE\xFF\0a\x4E\0"s},
      {1200, u"\u4E00a", "\xFF\xFE\0\x4E" "a\0"s},
      {936, u"\u4F60\u0E01", "\xC4\xE3?"s},  // not in GBK: "?", still succeeds
      {65001, u"\u3042", "\xE3\x81\x82"s},    // no signature for UTF-8
      {1200, u"", "\xFF\xFE"s},  // an empty text: the signature alone
      {936, u"", ""s},
      {99999, u"a", std::nullopt},
      {99999, u"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quenlite::EncodeDestination(c.text, c.dest), c.bytes) << c.dest;
  }
}

TEST(EncodeDestination, CountsCharactersWithoutAMatch) {
  std::size_t substituted = 99;
  EXPECT_EQ(quenlite::EncodeDestination(u"\u4F60\u0E01?\u0E02", 936, &substituted), "\xC4\xE3???");
  EXPECT_EQ(substituted, 2u);  // the question mark of the text is no loss
  EXPECT_EQ(quenlite::EncodeDestination(u"a\U0001F600", 950, &substituted), "a?");
  EXPECT_EQ(substituted, 1u);  // one character, though two code units
  EXPECT_EQ(quenlite::EncodeDestination(u"\u3042", 1200, &substituted), "\xFF\xFE\x42\x30");
  EXPECT_EQ(substituted, 0u);
  // UTF-8 holds every character; an unpaired surrogate is none and becomes U+FFFD, counted.
  EXPECT_EQ(quenlite::EncodeDestination(u"\xD800" u"a\U0001F600\xDC00", 65001, &substituted),
            "\xEF\xBF\xBD" "a\xF0\x9F\x98\x80\xEF\xBF\xBD");
  EXPECT_EQ(substituted, 2u);
  EXPECT_EQ(quenlite::EncodeLossLine(65001, 2),
            u"    2 characters have no match in 65001 (UTF-8) and were written as U+FFFD");
  EXPECT_EQ(quenlite::EncodeLossLine(950, 3),
            u"    3 characters have no match in 950 (Traditional Chinese Big5) and were written as \"?\"");
  EXPECT_EQ(quenlite::DecodeLossLine(932, 1),
            u"    1 byte sequence has no match in 932 (Japanese Shift-JIS) and was read as U+FFFD");
}

}  // namespace
