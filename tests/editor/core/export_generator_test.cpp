/*
 * Checks the export generator, which writes annotated text as bracket, HTML or BBS markup, and its
 * verify text, which puts readings in place of the bases. Tests fill a RubyList through Fill and
 * compare UTF-8 forms of the generated output with expected strings. The cases cover default
 * styles per dialect, escaping, option combinations, CSS sizes, BBS filler groups on lines without
 * annotations, offsets after a lone CR, and output streamed in pieces from compact annotations.
 */
#include "editor/core/export_generator.h"
#include "editor/core/markup_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using common::MarkupDialect;
using orvi::ExportOptions;
using orvi::ExportSettings;
using orvi::RubyList;
using orvi::StyleRecord;

namespace {

// One annotation in list offsets; its end is start plus the base's length.
struct Annotation {
  std::int32_t start;
  std::u16string base;
  std::u16string reading;
};

// FillBase and FillReading set the values that Insert then places over [start, start + base
// length). A negative Insert result means refusal; the ASSERT returns only from this helper.
void Fill(RubyList& list, const std::vector<Annotation>& annotations) {
  for (const Annotation& a : annotations) {
    list.FillBase(a.base);
    list.FillReading(a.reading);
    ASSERT_GT(list.Insert(a.start, a.start + static_cast<std::int32_t>(a.base.size())), -1);
  }
}

// Encodes each UTF-16 unit on its own into 1 to 3 bytes, so failures print readable text. For
// example, 漢 (0x6F22) gives E6 BC A2. Surrogate pairs come out as two three-byte groups; both
// sides of a comparison pass through it alike.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// 漢字です / かな with 漢字 read かんじ.
const std::u16string kTwoLines = u"漢字です\r\nかな";
// Annotates the first two characters of kTwoLines.
const std::vector<Annotation> kKanji = {{0, u"漢字", u"かんじ"}};

// Generates with the dialect's default settings, as a new document would export.
std::u16string Defaults(MarkupDialect type, const std::u16string& text,
                        const std::vector<Annotation>& annotations) {
  RubyList list;
  Fill(list, annotations);
  return orvi::GenerateExport(orvi::DefaultExportSettings(type), text, list);
}

}  // namespace

TEST(ExportOptions, ColourListAndTexts) {
  // The names are shown in the lists as they stand, spelling included.
  const std::pair<const char16_t*, const char16_t*> expected[] = {
      {u"red", u"#ff0000"},          {u"turqouise", u"#00ffff"},    {u"light blue", u"#0000ff"},
      {u"dark blue", u"#0000a0"},    {u"light purple", u"#ff0080"}, {u"dark purple", u"#800080"},
      {u"yellow", u"#ffff00"},       {u"pastel green", u"#00ff00"}, {u"pink", u"#ff00ff"},
      {u"white", u"#ffffff"},        {u"light grey", u"#c0c0c0"},   {u"dark grey", u"#808080"},
      {u"black", u"#000000"},        {u"orange", u"#ff8040"},       {u"brown", u"#804000"},
      {u"burgundy", u"#800000"},     {u"forest green", u"#808000"}, {u"grass green", u"#408080"},
  };
  ASSERT_EQ(orvi::kColourList.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const orvi::ColourEntry& e = orvi::kColourList[i];
    EXPECT_EQ(e.name, expected[i].first) << i;
    EXPECT_EQ(orvi::ColourText(e.red, e.green, e.blue), expected[i].second) << i;
  }
  // Each channel is written as two lowercase hex digits: 1, 10, 255 give 01, 0a, ff.
  EXPECT_EQ(orvi::ColourText(1, 10, 255), u"#010aff");
}

TEST(ExportOptions, TagTypeDefaults) {
  ExportSettings s = orvi::DefaultExportSettings(MarkupDialect::Html);
  StyleRecord kanji = orvi::ReadStyle(s.kanji);
  StyleRecord kana = orvi::ReadStyle(s.kana);
  EXPECT_EQ(kanji.font, u"MS Gothic");
  EXPECT_FALSE(kanji.size.has_value());
  EXPECT_EQ(kanji.colour, u"#000000");
  EXPECT_EQ(kana.font, u"MS PGothic");
  EXPECT_EQ(kana.size, u"1");
  EXPECT_EQ(kana.colour, u"#ff8040");
  EXPECT_TRUE(s.options.add_br && s.options.black_as_default && s.options.styles_enabled);
  EXPECT_FALSE(s.options.use_css);

  // BBS changes the kana colour to dark purple and leaves the three options alone.
  s.options.use_css = true;
  s.options.add_br = false;
  s.kana.bold = true;
  orvi::ApplyTagType(s, MarkupDialect::Bbs);
  EXPECT_EQ(orvi::ReadStyle(s.kana).colour, u"#800080");
  // Applying the dialect also resets the kana bold set above.
  EXPECT_FALSE(s.kana.bold);
  EXPECT_TRUE(s.options.use_css);
  EXPECT_FALSE(s.options.add_br);

  // Brackets empties fonts and sizes but keeps the colours.
  orvi::ApplyTagType(s, MarkupDialect::Brackets);
  EXPECT_FALSE(orvi::ReadStyle(s.kanji).font.has_value());
  EXPECT_FALSE(orvi::ReadStyle(s.kana).size.has_value());
  EXPECT_EQ(orvi::ReadStyle(s.kana).colour, u"#800080");
}

TEST(Generate, DefaultsPerTagType) {
  struct Case {
    const char* name;
    MarkupDialect type;
    std::u16string expected;
  };
  const Case cases[] = {
      {"brackets", MarkupDialect::Brackets, u"漢字(かんじ)です\r\nかな"},
      {"html: black kanji colour dropped, orange kana, closing font at the end",
       MarkupDialect::Html,
       u"<font face=\"MS Gothic\"><ruby><rb>漢字</rb><rp>(</rp><rt>"
       u"<font face=\"MS PGothic\" size=\"1\" color=\"#ff8040\">かんじ</font>"
       u"</rt><rp>)</rp></ruby>です<br>\r\nかな</font>"},
      {"bbs: kana tags around the reading, filler at the end of the unannotated last line",
       MarkupDialect::Bbs,
       u"[font=MS Gothic][ruby][rb]漢字[/rb][rp]([/rp][rt]"
       u"[font=MS PGothic][size=1][color=#800080]かんじ[/color][/size][/font]"
       u"[/rt][rp])[/rp][/ruby]です\r\nかな[ruby][rb] [/rb][rt]\u3000[/rt][/ruby][/font]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(Defaults(c.type, kTwoLines, kKanji)), Utf8(c.expected)) << c.name;
  }
}

// HTML carries the text's own markup characters as references, in the text, the bases and the
// readings alike, and never the styles' tags; the other dialects write the text as it is.
TEST(Generate, HtmlEscapesTheTextNotTheMarkup) {
  // In list offsets the text reads a(0) <(1) b(2) >(3) &(4) l(5) t(6) ;(7), so the annotation at 8
  // covers 漢.
  const std::u16string text = u"a<b>&lt;漢\r\n&";
  const std::vector<Annotation> annotations = {{8, u"漢", u"<&>"}};
  EXPECT_EQ(Utf8(Defaults(MarkupDialect::Html, text, annotations)),
            Utf8(u"<font face=\"MS Gothic\">a&lt;b&gt;&amp;lt;<ruby><rb>漢</rb><rp>(</rp><rt>"
                 u"<font face=\"MS PGothic\" size=\"1\" color=\"#ff8040\">&lt;&amp;&gt;</font>"
                 u"</rt><rp>)</rp></ruby><br>\r\n&amp;</font>"));
  EXPECT_EQ(Utf8(Defaults(MarkupDialect::Brackets, text, annotations)),
            Utf8(u"a<b>&lt;漢(<&>)\r\n&"));
  RubyList list;
  Fill(list, annotations);
  // The verify text is never escaped; the reading simply replaces 漢.
  EXPECT_EQ(Utf8(orvi::MakeVerifyText(text, list)), Utf8(u"a<b>&lt;<&>\r\n&"));
}

TEST(Generate, OptionsAndStyles) {
  struct Case {
    const char* name;
    MarkupDialect type;
    bool styles;
    bool add_br;
    bool use_css;
    bool black;
    StyleRecord kanji;
    StyleRecord kana;
    std::u16string expected;
  };
  // A style with every field unset: no font, size, colour, bold or italic.
  const StyleRecord none;
  StyleRecord gothic_bold;
  gothic_bold.font = u"G";
  gothic_bold.bold = true;
  StyleRecord gothic_bold_red = gothic_bold;
  gothic_bold_red.colour = u"#ff0000";
  gothic_bold_red.italic = true;
  StyleRecord bold_black;
  bold_black.bold = true;
  bold_black.colour = u"#000000";
  StyleRecord css_kana;
  css_kana.font = u"P";
  css_kana.size = std::u16string(u"1");  // moved in: avoids a false -Wrestrict of GCC 12 -O3
  css_kana.colour = u"#ff8040";
  css_kana.italic = true;

  const Case cases[] = {
      {"html without styles keeps <br>", MarkupDialect::Html, false, true, false, true,
       gothic_bold, gothic_bold,
       u"<ruby><rb>漢字</rb><rp>(</rp><rt>かんじ</rt><rp>)</rp></ruby>です<br>\r\nかな"},
      {"html without <br>", MarkupDialect::Html, false, false, false, true, none, none,
       u"<ruby><rb>漢字</rb><rp>(</rp><rt>かんじ</rt><rp>)</rp></ruby>です\r\nかな"},
      {"brackets ignore styles, css and <br>", MarkupDialect::Brackets, true, true, true, true,
       gothic_bold, gothic_bold, u"漢字(かんじ)です\r\nかな"},
      {"shared font and bold are not repeated for the kana", MarkupDialect::Html, true, false,
       false, true, gothic_bold, gothic_bold_red,
       u"<font face=\"G\"><b><ruby><rb>漢字</rb><rp>(</rp><rt><font color=\"#ff0000\"><i>かんじ"
       u"</i></font></rt><rp>)</rp></ruby>です\r\nかな</b></font>"},
      {"bbs shared attributes", MarkupDialect::Bbs, true, true, false, true, gothic_bold_red,
       gothic_bold,
       u"[font=G][color=#ff0000][b][i][ruby][rb]漢字[/rb][rp]([/rp][rt]かんじ[/rt][rp])[/rp]"
       u"[/ruby]です\r\nかな[ruby][rb] [/rb][rt]\u3000[/rt][/ruby][/i][/b][/color][/font]"},
      {"black kept when black as default is off", MarkupDialect::Bbs, true, true, false, false,
       bold_black, none,
       u"[color=#000000][b][ruby][rb]漢字[/rb][rp]([/rp][rt]かんじ[/rt][rp])[/rp][/ruby]です"
       u"\r\nかな[ruby][rb] [/rb][rt]\u3000[/rt][/ruby][/b][/color]"},
      {"css head with a bold-only kanji style", MarkupDialect::Html, true, true, true, true,
       bold_black, css_kana,
       u"<head>\r\n<style type=\"text/css\">\r\n.kanji { FONT-WEIGHT: bold; }\r\n.kana { "
       u"FONT-FAMILY: P;  FONT-SIZE: x-small;  COLOR: #ff8040;  FONT-STYLE: italic; }\r\n</style>\r\n"
       u"</head>\r\n<body>\r\n<ruby><rb>漢字</rb><rp>(</rp><rt><span class=\"kana\">かんじ"
       u"</span></rt><rp>)</rp></ruby>です<br>\r\nかな\r\n</body>"},
      {"css is for html only: bbs keeps its style tags", MarkupDialect::Bbs, true, true, true,
       true, gothic_bold, none,
       u"[font=G][b][ruby][rb]漢字[/rb][rp]([/rp][rt]かんじ[/rt][rp])[/rp][/ruby]です\r\nかな"
       u"[ruby][rb] [/rb][rt]\u3000[/rt][/ruby][/b][/font]"},
  };
  // Each case sets ExportOptions by hand and passes the styles straight to Generate, bypassing
  // DefaultExportSettings.
  for (const Case& c : cases) {
    RubyList list;
    Fill(list, kKanji);
    ExportOptions o;
    o.tag_type = c.type;
    o.styles_enabled = c.styles;
    o.add_br = c.add_br;
    o.use_css = c.use_css;
    o.black_as_default = c.black;
    EXPECT_EQ(Utf8(orvi::Generate(o, c.kanji, c.kana, kTwoLines, list)), Utf8(c.expected))
        << c.name;
  }
}

// Font tag sizes become the CSS keyword of the same size; other sizes stay as typed.
TEST(Generate, CssHeadSizes) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"1", "x-small"}, {u"4", "large"}, {u"7", "xxx-large"},
      {u"8", "8"},       {u"12pt", "12pt"}, {u"0", "0"}};
  for (const auto& [size, written] : cases) {
    ExportOptions o;
    o.tag_type = MarkupDialect::Html;
    o.use_css = true;
    StyleRecord kana;
    kana.size = size;
    // Empty text and list, so the output is essentially the CSS head whose kana size line is
    // checked.
    const std::string out = Utf8(orvi::Generate(o, {}, kana, u"", RubyList()));
    EXPECT_NE(out.find(".kana { FONT-SIZE: " + written + "; }"), std::string::npos) << out;
  }
}

TEST(Generate, EmptyReadingKeepsTheKanaTags) {
  RubyList list;
  Fill(list, {{0, u"漢", u""}});
  // Even an empty reading is wrapped in the kana font tags.
  EXPECT_EQ(Utf8(Defaults(MarkupDialect::Html, u"漢", {{0, u"漢", u""}})),
            Utf8(u"<font face=\"MS Gothic\"><ruby><rb>漢</rb><rp>(</rp><rt>"
                 u"<font face=\"MS PGothic\" size=\"1\" color=\"#ff8040\"></font>"
                 u"</rt><rp>)</rp></ruby></font>"));
}

// Lines after the first that carry no annotation get the filler group before their line end;
// the last line gets it only when it holds more than blanks.
TEST(Generate, BbsFillerLines) {
  ExportOptions o;
  o.tag_type = MarkupDialect::Bbs;
  o.styles_enabled = false;
  const std::u16string filler = u"[ruby][rb] [/rb][rt]\u3000[/rt][/ruby]";
  const std::u16string group = u"[ruby][rb]漢[/rb][rp]([/rp][rt]かん[/rt][rp])[/rp][/ruby]";
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"漢\r\nb\r\nc", group + u"\r\nb" + filler + u"\r\nc" + filler},
      {u"漢\r\nb\r\n", group + u"\r\nb" + filler + u"\r\n"},
      {u"漢\r\nb\r\n \u3000", group + u"\r\nb" + filler + u"\r\n \u3000"},
      {u"漢\r\n\r\n漢", group + u"\r\n" + filler + u"\r\n" + group},
      {u"a\r\nb", u"a\r\nb" + filler},
      {u"abc", u"abc"},
  };
  for (const Case& c : cases) {
    RubyList list;
    // p counts list offsets: a CR takes none and an LF takes one. In "漢\r\n\r\n漢" the second 漢 is
    // at index 5 but offset 3.
    for (std::int32_t p = 0, i = 0; i < static_cast<std::int32_t>(c.text.size()); ++i) {
      if (c.text[static_cast<std::size_t>(i)] == u'漢') Fill(list, {{p, u"漢", u"かん"}});
      if (c.text[static_cast<std::size_t>(i)] != u'\r') ++p;
    }
    EXPECT_EQ(Utf8(orvi::Generate(o, {}, {}, c.text, list)), Utf8(c.expected))
        << Utf8(c.text);
  }
}

TEST(MakeVerifyText, ReplacesRunsByReadings) {
  RubyList list;
  // 語 has an empty reading, so the verify text drops it: 日本語です becomes にほんです.
  Fill(list, {{0, u"日本", u"にほん"}, {2, u"語", u""}, {6, u"字", u"じ"}});
  EXPECT_EQ(Utf8(orvi::MakeVerifyText(u"日本語です\r\n字", list)), Utf8(u"にほんです\r\nじ"));
}

// A lone CR takes no offset, so an entry right after it has the CR's offset: the CR is still
// written before the annotation, and nothing is written twice.
TEST(Generate, EntryRightAfterALoneCr) {
  // で is 0 and す is 1; the lone CR takes no offset, so 日本 starts at 2.
  const std::u16string text = u"です\r日本";
  EXPECT_EQ(Utf8(Defaults(MarkupDialect::Brackets, text, {{2, u"日本", u"にほん"}})),
            Utf8(u"です\r日本(にほん)"));
  RubyList list;
  Fill(list, {{2, u"日本", u"にほん"}});
  EXPECT_EQ(Utf8(orvi::MakeVerifyText(text, list)), Utf8(u"です\rにほん"));
}

// A large text parsed into compact annotations and written in pieces gives exactly the output
// of the document's list: pieces never split a surrogate pair, and the BBS filler at the end
// still sees the last visible character when only blanks follow the last piece.
TEST(GenerateExport, StreamedPiecesJoinToTheWholeOutput) {
  std::u16string markup;
  // Each line holds one bracketed annotation between characters outside the BMP, so the pieces
  // meet many surrogate pairs. The long blank tail checks the BBS filler's view of the last
  // visible character.
  for (int n = 0; n < 20000; ++n) markup += u"𠮷の漢字(かんじ)と\U0002000B\r\n";
  markup += u"終" + std::u16string(70000, u' ');
  for (const MarkupDialect type :
       {MarkupDialect::Html, MarkupDialect::Bbs, MarkupDialect::Brackets}) {
    SCOPED_TRACE(static_cast<int>(type));
    RubyList list;
    // Parsing into a RubyList and into CompactAnnotations must give the same plain text, so both
    // outputs start from equal inputs.
    const std::u16string plain = orvi::ParseBrackets(markup, list);
    orvi::CompactAnnotations compact;
    ASSERT_EQ(orvi::ParseBrackets(markup, compact), plain);
    ASSERT_EQ(compact.entries().size(), 20000u);
    const ExportSettings settings = orvi::DefaultExportSettings(type);
    std::u16string streamed;
    std::size_t pieces = 0;
    // Each piece must be non-empty and must not end in a high surrogate, so a pair is never split
    // between two pieces.
    orvi::GenerateExport(settings, plain, compact, [&](std::u16string_view piece) {
      ASSERT_FALSE(piece.empty());
      EXPECT_FALSE(piece.back() >= 0xD800 && piece.back() <= 0xDBFF);
      streamed += piece;
      ++pieces;
    });
    // More than two pieces shows that the output really was split.
    EXPECT_GT(pieces, 2u);
    EXPECT_EQ(streamed, orvi::GenerateExport(settings, plain, list));
    streamed.clear();
    orvi::MakeVerifyText(plain, compact, [&](std::u16string_view piece) { streamed += piece; });
    EXPECT_EQ(streamed, orvi::MakeVerifyText(plain, list));
  }
}
