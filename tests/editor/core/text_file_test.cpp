/*
 * Tests turning file bytes into UTF-16 text and encoding text for saving. A leading FF FE or FE FF
 * selects UTF-16 little- or big-endian, and any other start decodes in the chosen code page.
 * Decoding stops at the first U+0000 or zero byte. It sets cut only when a non-zero unit follows.
 * A trailing odd byte becomes the low byte under FF FE and the high byte under FE FF. A code page
 * that cannot convert yields empty text.
 */
#include "editor/core/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace orvi {
namespace {

using namespace std::string_literals;

// cut is expected true only when text after the stop was dropped; zeros alone after it do not
// count.
struct DecodeCase {
  const char* name;
  std::string bytes;
  common::CodePage cp;  // the code page chosen for text without a signature
  std::u16string text;
  bool cut;
};

TEST(TextFileTest, DecodesBySignatureOrInTheChosenCodePage) {
  const DecodeCase cases[] = {
      {"signature only", "\xFF\xFE"s, 932, u"", false},
      {"fewer than two bytes", "A"s, 932, u"A", false},
      {"empty file", ""s, 932, u"", false},
      {"LE up to U+0000", "\xFF\xFE" "A\0\0\0B\0"s, 932, u"A", true},
      {"LE trailing zeros only", "\xFF\xFE" "A\0\0\0\0\0"s, 932, u"A", false},
      {"BE twin", "\xFE\xFF" "\x65\xE5\x67\x2C"s, 932, u"日本", false},
      {"LE twin", "\xFF\xFE" "\xE5\x65\x2C\x67"s, 932, u"日本", false},
      {"LE odd byte is the low byte", "\xFF\xFE" "A\0B"s, 932, u"AB", false},
      {"BE odd byte is the high byte", "\xFE\xFF" "\0A\x30"s, 932, u"A\u3000", false},
      {"BE up to U+0000", "\xFE\xFF" "\0A\0\0\0B"s, 932, u"A", true},
      {"Shift-JIS", "\x93\xFA\x96\x7B\x82\xCC\x89\xCC"s, 932, u"日本の歌", false},
      {"GBK", "\xC8\xD5\xB1\xBE"s, 936, u"日本", false},
      {"code page text up to the zero byte", "\x93\xFA\0\x96\x7B"s, 932, u"日", true},
      {"UTF-8 signature dropped", "\xEF\xBB\xBF\xE6\xAD\x8C"s, 65001, u"歌", false},
      {"UTF-8 signature kept in 1252", "\xEF\xBB\xBF" "a"s, 1252, u"ï»¿a", false},
      {"1200 without signature", "A\0B\0"s, 1200, u"AB", false},
      {"1201 without signature", "\0A\0B"s, 1201, u"AB", false},
      {"a code page that cannot convert", "abc"s, 12345, u"", false},
  };
  // "UTF-8 signature kept in 1252" shows the UTF-8 signature is dropped only under 65001; other
  // code pages decode its three bytes as characters.
  for (const DecodeCase& c : cases) {
    const DecodedText d = DecodeTextFile(c.bytes, c.cp);
    EXPECT_EQ(d.text, c.text) << c.name;
    EXPECT_EQ(d.cut, c.cut) << c.name;
  }
  // StorageOf needs both signature bytes; a UTF-8 signature counts as code page storage.
  EXPECT_EQ(StorageOf("\xFF\xFE"), TextStorage::Utf16Le);
  EXPECT_EQ(StorageOf("\xFE\xFF"), TextStorage::Utf16Be);
  EXPECT_EQ(StorageOf("\xFF"), TextStorage::CodePage);
  EXPECT_EQ(StorageOf("\xEF\xBB\xBF"), TextStorage::CodePage);
}

TEST(TextFileTest, SavedTextIsUtf16LeWithSignature) {
  // Output is FF FE, then each unit low byte first (日, U+65E5, becomes E5 65); CR LF is kept as
  // is.
  EXPECT_EQ(EncodeSavedText(u"日\r\nA"), "\xFF\xFE\xE5\x65\r\0\n\0A\0"s);
  EXPECT_EQ(EncodeSavedText(u""), "\xFF\xFE"s);
}

}  // namespace
}  // namespace orvi
