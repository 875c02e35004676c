/*
 * Encodes fixed Japanese and Chinese lyric lines into several code pages and checks that
 * DetectCodePage names the code page they were written in, with a confidence in 1 to 100 and no
 * answer for empty input; it also checks that detector charset names map to a code page number, or
 * to 0 where no installed code page matches.
 */
#include "common/charset_detect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::u16string kJapanese =
    u"夜空に光る星を数えながら、君の名前を何度も呼んだ。\r\n"
    u"遠く離れた街で、同じ月を見ているだろうか。\r\n"
    u"春の風が吹くたびに、あの日の約束を思い出す。\r\n"
    u"涙の数だけ強くなれると、誰かが歌っていた。\r\n";
const std::u16string kChinese =
    u"我们一起走过的日子，像星星一样在夜空中闪烁。\r\n"
    u"你说过的话，我一直记在心里，从来没有忘记。\r\n"
    u"春天来了，花开了，我在这里等你回来。\r\n";

// EXPECT_TRUE rather than ASSERT_TRUE, since gtest's ASSERT macros only work in functions
// returning void.
std::string Encoded(common::CodePage cp, const std::u16string& text) {
  std::string bytes;
  EXPECT_TRUE(common::EncodeText(cp, text, bytes));
  return bytes;
}

TEST(CharsetDetectTest, NamesTheCodePageOfLyricText) {
  const struct {
    common::CodePage written;
    const std::u16string& text;
    common::CodePage expected;
  } cases[] = {
      {932, kJapanese, 932},    {20932, kJapanese, 20932}, {65001, kJapanese, 65001},
      {936, kChinese, 936},     {950, kChinese, 950},
  };
  for (const auto& c : cases) {
    const auto d = common::DetectCodePage(Encoded(c.written, c.text));
    ASSERT_TRUE(d.has_value()) << c.written;
    EXPECT_EQ(d->code_page, c.expected) << c.written;
    EXPECT_GT(d->confidence, 0);
    EXPECT_LE(d->confidence, 100);
  }
  EXPECT_FALSE(common::DetectCodePage("").has_value());
}

TEST(CharsetDetectTest, OnlyInstalledCodePagesAreAnswered) {
  EXPECT_EQ(common::CodePageOfDetectedCharset("Shift_JIS"), 932u);
  EXPECT_EQ(common::CodePageOfDetectedCharset("GB18030"), 936u);
  // Charsets with no installed code page give 0 rather than a nearby page.
  EXPECT_EQ(common::CodePageOfDetectedCharset("UTF-32BE"), 0u);
  EXPECT_EQ(common::CodePageOfDetectedCharset("IBM424_rtl"), 0u);
}

}  // namespace
