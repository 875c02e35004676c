/*
 * Checks ConvertTags against a table of cases, each giving an input, a source and destination
 * setting and a break flag, and expecting an outcome, an output text and the exact status lines
 * logged. Three smaller tests cover detection being redone for each text, settings outside the
 * dialect lists failing, and a seeded random round trip. In that round trip the same pieces are
 * written in four forms and each annotated form must convert to every other form exactly. Html,
 * Bbs and Br build those written forms, so they also fix the precise output shape the converter
 * must produce.
 */
#include "converter/core/tag_conversion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quenlite {
namespace {

using common::MarkupDialect;
using TagSetting = std::optional<MarkupDialect>;
// kAuto and kNone share one value; its meaning depends on the slot: as a source it asks for
// detection (the cases log a detect line), and as a destination it writes bases without markup.
constexpr TagSetting kAuto = std::nullopt;
constexpr TagSetting kNone = std::nullopt;
constexpr TagSetting kHtml = MarkupDialect::Html;
constexpr TagSetting kBbs = MarkupDialect::Bbs;
constexpr TagSetting kBrackets = MarkupDialect::Brackets;

// Keeps every logged line in order, so a case compares the whole log; a step that logs nothing
// leaves the vector empty.
struct Lines : StatusLog {
  void LogStatus(std::u16string_view line) override { lines.emplace_back(line); }
  std::vector<std::u16string> lines;
};

// The expected HTML output always carries both rp parentheses around rt, so converter output
// without them would fail every HTML case.
std::u16string Html(std::u16string_view base, std::u16string_view reading) {
  return u"<ruby><rb>" + std::u16string(base) + u"</rb><rp>(</rp><rt>" + std::u16string(reading) +
         u"</rt><rp>)</rp></ruby>";
}
std::u16string Bbs(std::u16string_view base, std::u16string_view reading) {
  return u"[ruby][rb]" + std::u16string(base) + u"[/rb][rp]([/rp][rt]" + std::u16string(reading) +
         u"[/rt][rp])[/rp][/ruby]";
}
// Brackets form: the base followed directly by the reading in ASCII parentheses, with no
// separator.
std::u16string Br(std::u16string_view base, std::u16string_view reading) {
  return std::u16string(base) + u"(" + std::u16string(reading) + u")";
}

// from and to are optional dialects, with nullopt read as described at kAuto and kNone; log is the
// full expected status output.
struct Case {
  const char* name;
  std::u16string input;
  TagSetting from;
  TagSetting to;
  bool add_br;
  StepOutcome outcome;
  std::u16string output;
  std::vector<std::u16string> log;
};

// These lines appear only when the source is kAuto; cases with a chosen source expect an empty
// log.
const std::u16string kHtmlLine = u"  detect tag type: html tags";
const std::u16string kBbsLine = u"  detect tag type: vexa bbs tags";
const std::u16string kBracketsLine = u"  detect tag type: brackets";
constexpr StepOutcome kBypassed = StepOutcome::Bypassed;
constexpr StepOutcome kConverted = StepOutcome::Converted;

// Bypassed returns the text unchanged when the detected or chosen source equals the destination;
// empty text is detected as brackets but still reports Converted because its destination is HTML.
// The NUL case builds its string with an explicit length of 11, so "x(y)" really lies after the
// NUL and must be dropped.
std::vector<Case> Cases() {
  return {
      // Detection and bypass.
      {"detected html equals destination", u"a" + Html(u"漢", u"かん") + u"\r\n", kAuto, kHtml,
       true, kBypassed, u"a" + Html(u"漢", u"かん") + u"\r\n", {kHtmlLine}},
      {"first ruby tag decides: bbs", u"[RUBY]" + Html(u"漢", u"かん"), kAuto, kBbs, false,
       kBypassed, u"[RUBY]" + Html(u"漢", u"かん"), {kBbsLine}},
      {"chosen source equals destination logs nothing", u"漢字(かんじ)", kBrackets, kBrackets,
       false, kBypassed, u"漢字(かんじ)", {}},
      {"empty text is brackets", u"", kAuto, kHtml, false, kConverted, u"", {kBracketsLine}},
      {"text ends at its first NUL", std::u16string(u"漢字(かんじ)\0x(y)", 11), kBrackets, kHtml,
       false, kConverted, Html(u"漢字", u"かんじ"), {}},

      // Brackets reader.
      {"kanji run with reading", u"漢字(かんじ)です", kAuto, kHtml, false, kConverted,
       Html(u"漢字", u"かんじ") + u"です", {kBracketsLine}},
      {"base is only the kanji run", u"この漢字（かんじ)", kBrackets, kBbs, false, kConverted,
       u"この" + Bbs(u"漢字", u"かんじ"), {}},
      {"iteration mark is kanji", u"時々(ときどき)", kBrackets, kHtml, false, kConverted,
       Html(u"時々", u"ときどき"), {}},
      {"kana before bracket stays", u"ひらがな(かな)", kBrackets, kHtml, false, kConverted,
       u"ひらがな(かな)", {}},
      {"group at text start stays", u"(かな)漢字", kBrackets, kHtml, false, kConverted,
       u"(かな)漢字", {}},
      {"two adjacent groups", u"漢(か)字(じ)", kBrackets, kBbs, false, kConverted,
       Bbs(u"漢", u"か") + Bbs(u"字", u"じ"), {}},
      {"group right after a converted group stays", u"漢(か)(じ)", kBrackets, kHtml, false,
       kConverted, Html(u"漢", u"か") + u"(じ)", {}},
      {"nested brackets stay", u"漢字((かん)じ)", kBrackets, kHtml, false, kConverted,
       u"漢字((かん)じ)", {}},
      {"unclosed bracket stays", u"漢字(かんじ", kBrackets, kHtml, false, kConverted,
       u"漢字(かんじ", {}},
      {"stray closing bracket spoils only its line", u"a) 漢字(かんじ)\r\n漢字(かんじ)",
       kBrackets, kHtml, false, kConverted, u"a) 漢字(かんじ)\r\n" + Html(u"漢字", u"かんじ"), {}},
      {"empty reading keeps empty reading element", u"漢()", kBrackets, kHtml, false, kConverted,
       Html(u"漢", u""), {}},
      {"brackets to none", u"私は漢字(かんじ)。", kBrackets, kNone, false, kConverted,
       u"私は漢字。", {}},
      {"brackets with breaks", u"漢字(かんじ)\r\nです\r\nb\nc", kBrackets, kHtml, true,
       kConverted, Html(u"漢字", u"かんじ") + u"<br>\r\nです<br>\r\nb\nc", {}},
      {"breaks only for html", u"漢(か)\r\n", kBrackets, kBbs, true, kConverted,
       Bbs(u"漢", u"か") + u"\r\n", {}},

      // Tag reader.
      {"html to bbs drops break tags", u"一<br>\r\n" + Html(u"漢", u"かん") + u"<BR>\r\n",
       kHtml, kBbs, false, kConverted, u"一\r\n" + Bbs(u"漢", u"かん") + u"\r\n", {}},
      {"group without rp, any letter case", u"<RUBY><Rb>漢</rB><rt>かん</RT></Ruby>", kAuto,
       kBrackets, false, kConverted, Br(u"漢", u"かん"), {kHtmlLine}},
      {"html to none keeps bases", u"x" + Html(u"漢", u"かん") + u"y", kHtml, kNone, false,
       kConverted, u"x漢y", {}},
      {"empty reading writes base alone", u"<ruby><rb>漢</rb><rt></rt></ruby>", kHtml,
       kBrackets, false, kConverted, u"漢", {}},
      {"blank before rp is discarded", u"<ruby><rb>漢</rb> <rp>(</rp><rt>か</rt></ruby>", kHtml,
       kBrackets, false, kConverted, u"漢(か)", {}},
      {"empty base drops the group", u"a<ruby><rb></rb><rt>か</rt></ruby>b", kHtml, kBrackets,
       false, kConverted, u"ab", {}},
      {"bbs source keeps angle tags as text", u"<b>" + Bbs(u"漢", u"かん") + u"[br]", kBbs,
       kHtml, true, kConverted, u"<b>" + Html(u"漢", u"かん"), {}},
      {"ruby tags with attributes", u"<ruby class=x><rb>漢</rb><rp>(</rp><rt lang=\"ja\">か</rt></ruby>",
       kAuto, kBbs, false, kConverted, Bbs(u"漢", u"か"), {kHtmlLine}},
      {"group without base tags", u"<ruby>春<rt>はる</rt></ruby>が", kHtml, kBrackets, false,
       kConverted, u"春(はる)が", {}},
      {"group without base tags, rp groups and attributes",
       u"<ruby title=\"x\">春<RP>(</RP><rt>はる</rt><rp>)</rp></ruby>", kAuto, kBbs, false,
       kConverted, Bbs(u"春", u"はる"), {kHtmlLine}},
      {"bbs group without base tags", u"[ruby]春[rt]はる[/rt][/ruby]", kBbs, kHtml, false,
       kConverted, Html(u"春", u"はる"), {}},
      {"attributes without reading stay", u"<ruby title=\"よみ\">字</ruby>", kHtml, kBbs, false,
       kConverted, u"<ruby title=\"よみ\">字</ruby>", {}},
      {"bbs ruby with a value stays", u"[ruby=かんじ]漢字[/ruby]", kBbs, kHtml, false,
       kConverted, u"[ruby=かんじ]漢字[/ruby]", {}},
      {"group without any base stays", u"<ruby><rt>か</rt></ruby>", kHtml, kBbs, false,
       kConverted, u"<ruby><rt>か</rt></ruby>", {}},

      // Broken groups stay as written and conversion goes on after them.
      {"break inside a group", u"a<ruby><rb>漢<br>字</rb><rt>か</rt></ruby>b" + Html(u"字", u"じ"),
       kHtml, kBrackets, false, kConverted,
       u"a<ruby><rb>漢字</rb><rt>か</rt></ruby>b" + Br(u"字", u"じ"), {}},
      {"unfinished group at the end", u"x" + Html(u"一", u"いち") + u"<ruby><rb>漢</rb><rt>かん",
       kHtml, kBbs, false, kConverted, u"x" + Bbs(u"一", u"いち") + u"<ruby><rb>漢</rb><rt>かん",
       {}},
      {"group opening inside a broken group", u"<ruby><rb>a" + Html(u"漢", u"かん") + u"z",
       kHtml, kBrackets, false, kConverted, u"<ruby><rb>a" + Br(u"漢", u"かん") + u"z", {}},
      {"stray structural tags", u"a</rt>b<rb>c</ruby>d", kHtml, kBbs, false, kConverted,
       u"a</rt>b<rb>c</ruby>d", {}},
      {"broken piece gets breaks like other text", u"[ruby][rb]漢[/rb]\r\n", kBbs, kHtml, true,
       kConverted, u"[ruby][rb]漢[/rb]<br>\r\n", {}},
      {"two text runs in base", u"<ruby><rb>漢<rt>か</rt></ruby>", kHtml, kBrackets, false,
       kConverted, u"<ruby><rb>漢<rt>か</rt></ruby>", {}},
  };
}

// A fresh Lines per case keeps one case's log from leaking into the next, and SCOPED_TRACE names
// the failing case.
TEST(ConvertTags, Cases) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Lines log;
    // The braced options follow the TagConversionOptions member order: source, destination, add
    // breaks.
    const StepResult result = ConvertTags(c.input, {c.from, c.to, c.add_br}, log);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.text, c.output);
    EXPECT_EQ(log.lines, c.log);
  }
}

TEST(ConvertTags, DetectionIsPerText) {
  // The detected dialect applies to one text only; the next is detected afresh.
  Lines log;
  const TagConversionOptions options{kAuto, kBrackets, false};
  // One log spans all three calls, so its order checks that each call detects anew: bbs, then
  // html, then brackets.
  EXPECT_EQ(ConvertTags(Bbs(u"漢", u"か"), options, log).text, u"漢(か)");
  EXPECT_EQ(ConvertTags(Html(u"漢", u"か"), options, log).text, u"漢(か)");
  // Plain brackets text is detected as brackets, which equals the destination, so the text is
  // bypassed rather than converted.
  EXPECT_EQ(ConvertTags(u"漢(か)", options, log).outcome, kBypassed);
  EXPECT_EQ(log.lines, (std::vector<std::u16string>{kBbsLine, kHtmlLine, kBracketsLine}));
}

// The casts make dialect values outside the listed ones. Either slot being out of range gives
// Failed, and the log stays empty, so validation happens before any detection line is written.
TEST(ConvertTags, SettingsOutsideTheListsFail) {
  Lines log;
  EXPECT_EQ(ConvertTags(u"x", {static_cast<MarkupDialect>(4), kHtml, false}, log).outcome,
            StepOutcome::Failed);
  EXPECT_EQ(ConvertTags(u"x", {kHtml, static_cast<MarkupDialect>(-1), false}, log).outcome,
            StepOutcome::Failed);
  EXPECT_TRUE(log.lines.empty());
}

// Random texts of kana, Latin letters, blanks, line ends and annotations with whole kanji runs
// as bases: each dialect converts to each other one exactly as its written form says.
TEST(ConvertTags, RandomTextsConvertBetweenAllDialects) {
  // The fixed seed makes every run build the same 300 texts, so a failure reproduces.
  std::mt19937 random(20261211);
  const std::u16string filler = u"あいカナabc .\r\n\n";
  const std::u16string kanji = u"漢字日本語々";
  for (int round = 0; round < 300; ++round) {
    // Position i must be the dialect that DialectAtConverterListIndex(i) returns, because the
    // loops below pass these indices straight to it.
    std::u16string forms[4];  // plain (None), html, bbs, brackets: the converter lists' order
    // Between 0 and 11 pieces; 0 pieces leaves all four forms empty.
    const int pieces = static_cast<int>(random() % 12);
    for (int p = 0; p < pieces; ++p) {
      std::u16string text;
      // Filler of 0 to 3 units, which may include CR, LF and blanks, is appended identically to
      // every form, so it must pass through each conversion untouched.
      for (int n = random() % 4; n > 0; --n) text += filler[random() % filler.size()];
      for (std::u16string& f : forms) f += text;
      // About half the pieces end after their filler and add no annotation.
      if (random() % 2 == 0) continue;
      std::u16string base, reading;
      // Bases are 1 to 3 units from the kanji set; 々 is included because the brackets reader
      // counts it as part of a kanji run.
      for (int n = 1 + random() % 3; n > 0; --n) base += kanji[random() % kanji.size()];
      // Readings are 1 to 4 kana; % 4 keeps the index off the literal's terminating NUL.
      for (int n = 1 + random() % 4; n > 0; --n) reading += u"かなよみ"[random() % 4];
      forms[0] += base;
      forms[1] += Html(base, reading);
      forms[2] += Bbs(base, reading);
      forms[3] += Br(base, reading);
      // Without this kana, an empty filler in the next piece would let two bases join into one
      // kanji run. The brackets reader would then take both bases for the second reading.
      for (std::u16string& f : forms) f += u"す";  // the next base starts a new kanji run
    }
    // from starts at 1 because the plain form has no annotations to read back; to includes 0 to
    // test stripping; from == to is skipped because it would only bypass.
    for (int from = 1; from <= 3; ++from) {
      for (int to = 0; to <= 3; ++to) {
        if (from == to) continue;
        Lines log;
        const StepResult result = ConvertTags(forms[from],
                                              {common::DialectAtConverterListIndex(from),
                                               common::DialectAtConverterListIndex(to), false},
                                              log);
        // ASSERT ends the test at the first mismatch, and the message reports which pair of list
        // indices diverged.
        ASSERT_EQ(result.text, forms[to]) << "from " << from << " to " << to;
      }
    }
  }
}

}  // namespace
}  // namespace quenlite
