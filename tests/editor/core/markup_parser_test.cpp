/*
 * Table-driven tests for ParseTags and ParseBrackets. Each Case gives a dialect, an input, the
 * plain text expected back and the ruby entries expected in the list. Check sends the brackets
 * dialect to ParseBrackets and every other setting, including no dialect, to ParseTags. It then
 * compares the text through Show and the entries through EntriesOf. Entry offsets index the
 * returned text with each CR LF counted once, so in "あ\r\n漢" the base 漢 sits at 2.
 */
#include "editor/core/markup_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orvi::ParseBrackets;
using orvi::ParseTags;
using common::MarkupDialect;
using orvi::RubyList;

namespace {

// Short aliases keep the case tables on few lines; Check compares the setting against kBrackets to
// pick the parser.
constexpr MarkupDialect kHtml = MarkupDialect::Html;
constexpr MarkupDialect kBbs = MarkupDialect::Bbs;
constexpr MarkupDialect kBrackets = MarkupDialect::Brackets;
// An empty optional passed as the setting reaches ParseTags as "no dialect", which the tests
// expect to return the input unchanged with no entries.
constexpr std::nullopt_t kNoDialect = std::nullopt;

// Value copy of a RubyEntry, so that whole expected and actual lists compare with one defaulted
// ==; start and end are text offsets, end exclusive.
struct Entry {
  std::int32_t start;
  std::int32_t end;
  std::u16string base;
  std::u16string reading;
  bool operator==(const Entry&) const = default;
};

// Keeps the order Entries() yields, and the expected vectors are written in that order, so a list
// holding the right entries in another order fails.
std::vector<Entry> EntriesOf(const RubyList& list) {
  std::vector<Entry> out;
  for (const orvi::RubyEntry* e : list.Entries()) {
    out.push_back({e->start, e->end, e->base, e->reading});
  }
  return out;
}

std::string Show(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80 && c >= 0x20) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// One table row; setting is optional so that one field covers the three dialects and the
// no-dialect case.
struct Case {
  const char* name;
  std::optional<MarkupDialect> setting;
  std::u16string input;
  std::u16string text;
  std::vector<Entry> entries;
};

// The trace labels every failure with the case name, because all cases of a test run through one
// loop.
void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  RubyList list;
  std::u16string text;
  // An optional compares equal to a dialect only when it holds that dialect, so kNoDialect falls
  // through to ParseTags.
  if (c.setting == kBrackets) {
    text = ParseBrackets(c.input, list);
  } else {
    auto parsed = ParseTags(c.input, c.setting, list);
    // ParseTags gives no value for empty input; an ASSERT in this void helper leaves only this
    // Check, and the calling loop goes on with the next case.
    ASSERT_TRUE(parsed.has_value());
    text = *parsed;
  }
  // Comparing the Show forms rather than the raw strings makes gtest print readable diffs.
  EXPECT_EQ(Show(text), Show(c.text));
  EXPECT_EQ(EntriesOf(list), c.entries);
}

}  // namespace

TEST(ParseTags, ReadsWellFormedGroups) {
  const Case cases[] = {
      {"html with rp", kHtml,
       u"<ruby><rb>漢字</rb><rp>(</rp><rt>かんじ</rt><rp>)</rp></ruby>です", u"漢字です",
       {{0, 2, u"漢字", u"かんじ"}}},
      {"html without rp", kHtml, u"<ruby><rb>漢字</rb><rt>かんじ</rt></ruby>です", u"漢字です",
       {{0, 2, u"漢字", u"かんじ"}}},
      {"bbs", kBbs, u"[ruby][rb]漢字[/rb][rp]([/rp][rt]かんじ[/rt][rp])[/rp][/ruby]です",
       u"漢字です", {{0, 2, u"漢字", u"かんじ"}}},
      {"upper case and spans around base and reading", kHtml,
       u"<RUBY><Rb><span>漢</span></rB><rt><font size=\"1\">かん</font></RT></Ruby>",
       u"漢", {{0, 1, u"漢", u"かん"}}},
      {"text before the base tag is dropped", kHtml, u"<ruby>x<rb>漢</rb><rt>かん</rt></ruby>",
       u"漢", {{0, 1, u"漢", u"かん"}}},
      {"break tags dropped, line ends kept; CR LF counts one", kHtml,
       u"あ<br>\r\n<ruby><rb>漢</rb><rt>かん</rt></ruby>", u"あ\r\n漢",
       {{2, 3, u"漢", u"かん"}}},
      {"bbs break tag", kBbs, u"あ[BR]\r\nい", u"あ\r\nい", {}},
      {"other tags outside groups are dropped", kHtml, u"<p>あ</p><font color=red>い</font>",
       u"あい", {}},
      {"angle tags are text in the bbs dialect", kBbs, u"<ruby><rb>漢</rb></ruby>",
       u"<ruby><rb>漢</rb></ruby>", {}},
      {"empty reading gives an unfilled entry", kHtml, u"<ruby><rb>漢</rb><rt></rt></ruby>",
       u"漢", {{0, 1, u"漢", u""}}},
      {"line breaks inside a reading go", kHtml,
       u"<ruby><rb>日本</rb><rt>に\r\nほ\nん</rt></ruby>\r\n<ruby><rb>歌</rb><rt>うた</rt></ruby>",
       u"日本\r\n歌", {{0, 2, u"日本", u"にほん"}, {3, 4, u"歌", u"うた"}}},
      {"two groups touch", kBbs,
       u"[ruby][rb]漢[/rb][rt]かん[/rt][/ruby][ruby][rb]字[/rb][rt]じ[/rt][/ruby]", u"漢字",
       {{0, 1, u"漢", u"かん"}, {1, 2, u"字", u"じ"}}},
      {"unfinished tag at the end is text", kHtml, u"あ<rub", u"あ<rub", {}},
      {"no dialect leaves the text unchanged", kNoDialect, u"<ruby><rb>漢</rb><rt>か</rt></ruby>",
       u"<ruby><rb>漢</rb><rt>か</rt></ruby>", {}},
  };
  // Every case runs even if an earlier one fails, since Check's assertions stop only Check itself.
  for (const Case& c : cases) Check(c);
}

TEST(ParseTags, RefusedBasesStayAsText) {
  const Case cases[] = {
      {"blank in base; the next group still parses", kHtml,
       u"<ruby><rb>a b</rb><rt>x</rt></ruby><ruby><rb>漢</rb><rt>かん</rt></ruby>", u"a b漢",
       {{3, 4, u"漢", u"かん"}}},
      {"line break in base", kHtml, u"<ruby><rb>漢\r\n字</rb><rt>x</rt></ruby>", u"漢\r\n字", {}},
      {"empty base", kHtml, u"あ<ruby><rb></rb><rt>x</rt></ruby>い", u"あい", {}},
  };
  for (const Case& c : cases) Check(c);
}

// A group that does not parse, and a structural tag outside a group, are kept exactly as
// written up to the item that broke the group; from there on the text is read as usual (so
// other tags and break tags after that point are dropped as anywhere outside a group), and the
// groups after them still become entries at the right offsets.
TEST(ParseTags, UnparsedMarkupIsKeptAndParsingGoesOn) {
  // In the second case the dropped rp closing tags shorten the kept text. Counting the kept text
  // gives "<ruby>" 6, "<rb>" 4, 漢 1, "</rb>" 5, a blank 1, "<rp>" 4, "(" 1, "<rt>" 4, かん 2,
  // "</rt>" 5, ")" 1, "</ruby>" 7 and 。 1, which is 42, so 字 lies at 42 to 43.
  const Case cases[] = {
      {"group without reading", kHtml, u"<ruby>漢</ruby>", u"<ruby>漢</ruby>", {}},
      {"blank between base close and rp is a second run", kHtml,
       u"<ruby><rb>漢</rb> <rp>(</rp><rt>かん</rt><rp>)</rp></ruby>。<ruby><rb>字</rb><rt>じ</rt></ruby>",
       u"<ruby><rb>漢</rb> <rp>(<rt>かん</rt>)</ruby>。字", {{42, 43, u"字", u"じ"}}},
      {"break tag inside a group", kBbs, u"[ruby][rb]漢[/rb][rt]か[br]ん[/rt][/ruby]い",
       u"[ruby][rb]漢[/rb][rt]かん[/rt][/ruby]い", {}},
      {"missing group close at the end", kHtml, u"あ<ruby><rb>漢</rb><rt>かん</rt>",
       u"あ<ruby><rb>漢</rb><rt>かん</rt>", {}},
      {"nested group open: the outer one is kept, the inner one parses", kHtml,
       u"<ruby>\r\n<ruby><rb>漢</rb><rt>かん</rt></ruby>", u"<ruby>\r\n漢",
       {{7, 8, u"漢", u"かん"}}},
      {"stray structural tags", kBbs, u"[/ruby]あ[rt]い[/rb]", u"[/ruby]あ[rt]い[/rb]", {}},
      {"stray close tag then a group", kHtml,
       u"</rt>\r\n<ruby><rb>漢</rb><rt>かん</rt></ruby>", u"</rt>\r\n漢",
       {{6, 7, u"漢", u"かん"}}},
      {"base too long for the list", kHtml,
       u"<ruby><rb>一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二</rb><rt>x</rt></ruby>",
       u"<ruby><rb>一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二</rb><rt>x</rt></ruby>",
       {}},
  };
  for (const Case& c : cases) Check(c);

  // Probes the reading limit: 64 kana is refused and the group kept verbatim, while 63 kana parses
  // into a filled entry.
  const std::u16string long_reading =
      u"<ruby><rb>漢</rb><rt>" + std::u16string(64, u'か') + u"</rt></ruby>";
  // A Case can also be built in place when its input is computed rather than a literal.
  Check({"reading too long for the list", kHtml, long_reading, long_reading, {}});
  const std::u16string full_reading =
      u"<ruby><rb>漢</rb><rt>" + std::u16string(63, u'か') + u"</rt></ruby>";
  Check({"reading of 63", kHtml, full_reading, u"漢", {{0, 1, u"漢", std::u16string(63, u'か')}}});
}

// Ruby tags with attributes are read as the ruby tags they are, and a group without base tags
// takes the text before its reading tag as its base. Ruby tag forms that still cannot be read
// stay in the text exactly as written.
TEST(ParseTags, ReadsAttributesAndGroupsWithoutBaseTags) {
  // Ruby tags with attributes are read as ruby tags, and without rb tags the text between the
  // group open and rt becomes the base. Tags inside that text, such as span, are dropped from the
  // base.
  const Case cases[] = {
      {"attributes on every ruby tag", kHtml,
       u"<ruby class=\"x\"><rb id=a>漢字</rb ><rp>(</rp><rt lang=\"ja\">かんじ</rt><rp>)</rp></ruby>です",
       u"漢字です", {{0, 2, u"漢字", u"かんじ"}}},
      {"no base tags", kHtml, u"<ruby>春<rt>はる</rt></ruby>が", u"春が", {{0, 1, u"春", u"はる"}}},
      {"no base tags, rp groups", kHtml,
       u"あ<ruby>春<rp>(</rp><rt>はる</rt><rp>)</rp></ruby><ruby>夏<rt>なつ</rt></ruby>",
       u"あ春夏", {{1, 2, u"春", u"はる"}, {2, 3, u"夏", u"なつ"}}},
      {"no base tags, base inside other tags, attributes", kHtml,
       u"<ruby title=\"よみ\"><span>春</span>風<rt>はるかぜ</rt></ruby>", u"春風",
       {{0, 2, u"春風", u"はるかぜ"}}},
      {"no base tags in bbs", kBbs, u"[ruby]春[rt]はる[/rt][/ruby]", u"春", {{0, 1, u"春", u"はる"}}},
      {"attributes without reading", kHtml, u"<ruby title=\"よみ\">字</ruby>",
       u"<ruby title=\"よみ\">字</ruby>", {}},
      {"bbs ruby with a value", kBbs, u"[ruby=かんじ]漢字[/ruby]", u"[ruby=かんじ]漢字[/ruby]", {}},
      {"self-closing ruby tag", kHtml, u"<ruby/>字<RT/>", u"<ruby/>字<RT/>", {}},
      {"no base at all", kHtml, u"<ruby><rt>か</rt></ruby>", u"<ruby><rt>か</rt></ruby>", {}},
  };
  for (const Case& c : cases) Check(c);
}

// A "<" that begins no tag is lyric text, however far away the next ">" stands, and HTML text
// is read with its character references decoded; offsets count the decoded characters.
TEST(ParseTags, TextBracketsAndCharacterReferences) {
  // In the first case 夢 is at 20: 恋 and " I <3 it" give 9, the CR LF adds 1, "next line" adds 9
  // and the second CR LF adds 1. In the references case, "<3 & >" decodes to six characters,
  // putting 漢 at 6.
  const Case cases[] = {
      {"a heart before two more lines and a group", kHtml,
       u"<ruby>恋<rt>こい</rt></ruby> I <3 it\r\nnext line\r\n<ruby><rb>夢</rb><rt>ゆめ</rt></ruby> end",
       u"恋 I <3 it\r\nnext line\r\n夢 end",
       {{0, 1, u"恋", u"こい"}, {20, 21, u"夢", u"ゆめ"}}},
      {"comparison signs and an open bracket before a tag", kHtml, u"1 < 2 > 0 <a<br>b",
       u"1 < 2 > 0 <ab", {}},
      {"a would-be tag cut by a line end", kHtml, u"<maybe\r\nnot> <b>x</b>",
       u"<maybe\r\nnot> x", {}},
      {"references in text, base and reading", kHtml,
       u"&lt;3 &amp; &gt;<ruby><rb>&#x6f22;</rb><rt>a&amp;b&#x3042;&#12354;</rt></ruby>&quot;",
       u"<3 & >漢\"", {{6, 7, u"漢", u"a&bああ"}}},
      {"references outside the plane and named with nbsp", kHtml, u"&#x1F600;&nbsp;&apos;",
       u"\U0001F600\u00A0'", {}},
      {"what is no reference we read stays", kHtml,
       u"& &amp &copy; &#0; &#13; &#xD800; &#x110000; &#; &#x; &#12a; &AMP;",
       u"& &amp &copy; &#0; &#13; &#xD800; &#x110000; &#; &#x; &#12a; &AMP;", {}},
      {"a group kept as text keeps its references", kHtml, u"<ruby>&lt;</ruby>&lt;",
       u"<ruby>&lt;</ruby><", {}},
      {"bbs text has no references", kBbs, u"&lt;[ruby]漢[rt]&amp;[/rt][/ruby]",
       u"&lt;漢", {{4, 5, u"漢", u"&amp;"}}},
  };
  for (const Case& c : cases) Check(c);
}

// Only in BBS is a group whose base is a single blank and whose reading is U+3000 removed together
// with its blank. Any other blank base is refused, leaving its blank in the text.
TEST(ParseTags, DropsTheBbsFillerGroupOnly) {
  const Case cases[] = {
      {"filler on an unannotated line", kBbs,
       u"[ruby][rb]漢[/rb][rt]かん[/rt][/ruby]\r\nあ[ruby][rb] [/rb][rt]\u3000[/rt][/ruby]\r\nい",
       u"漢\r\nあ\r\nい", {{0, 1, u"漢", u"かん"}}},
      {"a blank with another reading keeps its blank", kBbs,
       u"あ[ruby][rb] [/rb][rt]x[/rt][/ruby]い", u"あ い", {}},
      {"the same group in html is not a filler", kHtml,
       u"あ<ruby><rb> </rb><rt>\u3000</rt></ruby>い", u"あ い", {}},
  };
  for (const Case& c : cases) Check(c);
}

// Checked here rather than through Check, which would treat the empty result as a failed
// assertion.
TEST(ParseTags, EmptyTextGivesNothing) {
  RubyList list;
  EXPECT_FALSE(ParseTags(u"", kHtml, list).has_value());
}

// The base is the kanji run right before the bracket, or from where the previous group closed;
// half- and full-width brackets mix freely, and a reading of 40 is still accepted.
TEST(ParseBrackets, ReadsGroups) {
  const Case cases[] = {
      {"simple", kBrackets, u"漢字(かんじ)です", u"漢字です", {{0, 2, u"漢字", u"かんじ"}}},
      {"only the kanji run before the bracket", kBrackets, u"日本語の漢字(かんじ)", u"日本語の漢字",
       {{4, 6, u"漢字", u"かんじ"}}},
      {"second base starts where the first group closed", kBrackets, u"漢字(かん)漢字(じ)",
       u"漢字漢字", {{0, 2, u"漢字", u"かん"}, {2, 4, u"漢字", u"じ"}}},
      {"full-width and mixed brackets", kBrackets, u"漢（かん)字(じ）", u"漢字",
       {{0, 1, u"漢", u"かん"}, {1, 2, u"字", u"じ"}}},
      {"empty group gives an unfilled entry", kBrackets, u"漢()", u"漢", {{0, 1, u"漢", u""}}},
      {"offsets after CR LF", kBrackets, u"あ\r\n漢(かん)", u"あ\r\n漢", {{2, 3, u"漢", u"かん"}}},
      {"iteration mark is a kanji", kBrackets, u"人々(ひとびと)", u"人々", {{0, 2, u"人々", u"ひとびと"}}},
      {"group of exactly 40", kBrackets, u"漢(" + std::u16string(40, u'か') + u")", u"漢",
       {{0, 1, u"漢", std::u16string(40, u'か')}}},
  };
  for (const Case& c : cases) Check(c);
}

// Brackets that cannot become an annotation stay in the text as they were written.
TEST(ParseBrackets, KeepsWhatIsNoAnnotation) {
  // 45 units exceed the 40 a group may hold, and a 32-kanji base exceeds what the list accepts, so
  // both stay as text.
  const std::u16string long_group = u"漢(" + std::u16string(45, u'か') + u")";
  const std::u16string long_base(32, u'漢');
  const Case cases[] = {
      {"no kanji before the group", kBrackets, u"ひらがな(かな)", u"ひらがな(かな)", {}},
      {"group open at a line end", kBrackets, u"a(b\r\nc", u"a(b\r\nc", {}},
      {"group open at the end", kBrackets, u"漢（かん", u"漢（かん", {}},
      {"stray closing brackets keep their width", kBrackets, u"a)b）", u"a)b）", {}},
      {"longer than 40", kBrackets, long_group, long_group, {}},
      {"base longer than the list holds", kBrackets, long_base + u"(x)", long_base + u"(x)", {}},
      {"second opening bracket starts a new group", kBrackets, u"漢(a字(じ)", u"漢(a字",
       {{3, 4, u"字", u"じ"}}},
      {"after a refused group the next one still works", kBrackets, u"あ(x)\r\n漢(かん)",
       u"あ(x)\r\n漢", {{5, 6, u"漢", u"かん"}}},
      {"a kanji right after a group closes has no base before it", kBrackets, u"漢(かん)(x)",
       u"漢(x)", {{0, 1, u"漢", u"かん"}}},
  };
  for (const Case& c : cases) Check(c);
}

// The parts of a whole HTML page that are not its text are dropped: head, style, script and
// title with their content, and the line ends that only lay out the page's tags. A head
// without its closing tag drops only the tag, so that no text of the lyric is lost.
TEST(ParseTags, DropsTheHeadOfAWholePage) {
  // Head, style, script and title elements vanish with their content, and so do line ends that
  // only lay out page tags. An unclosed head drops just its tag, and a longer tag name such as
  // header counts as a different element.
  const Case cases[] = {
      {"page with title and style", kHtml,
       u"<html>\r\n<head>\r\n<title>月夜</title>\r\n<style>\r\nrt { color: red; }\r\n</style>\r\n"
       u"</head>\r\n<body>\r\n<ruby><rb>月</rb><rt>つき</rt></ruby>の夜\r\n</body>\r\n</html>",
       u"\r\n月の夜\r\n", {{1, 2, u"月", u"つき"}}},
      {"body on one line with its text", kHtml, u"<body>あ\r\nい</body>", u"あ\r\nい", {}},
      {"LF line ends around the body", kHtml, u"<body>\n\nあ\n\n</body>", u"\nあ\n", {}},
      {"script outside the head", kHtml, u"あ<script>if (a<b) x();</script>い", u"あい", {}},
      {"head never closed keeps what follows", kHtml,
       u"<head><ruby><rb>月</rb><rt>つき</rt></ruby>\r\n<head>夜", u"月\r\n夜",
       {{0, 1, u"月", u"つき"}}},
      {"closing tag of another element does not end the head", kHtml,
       u"<head>a</style>b</head>c", u"c", {}},
      {"a longer name is another element", kHtml, u"<header>あ</header>", u"あ", {}},
      {"BBS keeps head-like text", kBbs, u"<head>あ</head>[head]い[/head]", u"<head>あ</head>い",
       {}},
  };
  for (const Case& c : cases) Check(c);
}
