#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/kanji.h"
#include "editor/core/export_generator.h"
#include "editor/core/markup_parser.h"

using common::MarkupDialect;
using orvi::RubyList;

namespace {

using EntryTuple = std::tuple<std::int32_t, std::int32_t, std::u16string, std::u16string>;

std::vector<EntryTuple> EntriesOf(const RubyList& list) {
  std::vector<EntryTuple> out;
  for (const orvi::RubyEntry* e : list.Entries()) {
    out.emplace_back(e->start, e->end, e->base, e->reading);
  }
  return out;
}

// A random text of kanji, kana, Latin letters (including those of the tag names), blanks and
// CR LF line ends, with random annotations. With whole_kanji_runs, every base is a run of
// kanji that starts after a non-kanji or right where the previous annotation ends, as the
// brackets dialect needs. With html_characters, the text and readings also hold the characters
// of HTML markup and character references, which HTML must carry as text.
struct Sample {
  std::u16string text;
  RubyList list;
};

void MakeSample(std::mt19937& rng, bool whole_kanji_runs, bool html_characters, Sample& s) {
  static const std::u16string kKanji = u"漢字日本語人々花";
  static const std::u16string kKana = u"あいうかなカナー";
  static const std::u16string kHtmlKana = u"あいうかなカナー<>&;#x";
  static const std::u16string kLatin = u"abrtuyBRTUY";
  static const std::u16string kHtmlLatin = u"abrtuyBRTUY<>&;#lgmp/";
  const std::u16string& latin = html_characters ? kHtmlLatin : kLatin;
  const std::u16string& kana = html_characters ? kHtmlKana : kKana;
  auto pick = [&](const std::u16string& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  const int length = std::uniform_int_distribution<int>(0, 50)(rng);
  for (int n = 0; n < length; ++n) {
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
      case 0: case 1: case 2: case 3: s.text += pick(kKanji); break;
      case 4: case 5: s.text += pick(kana); break;
      case 6: s.text += pick(latin); break;
      case 7: s.text += (rng() & 1) ? u' ' : u'\u3000'; break;
      default: s.text += u"\r\n"; break;
    }
  }
  std::size_t previous_end = 0;
  std::int32_t carriage_returns = 0;
  for (std::size_t i = 0; i < s.text.size();) {
    const char16_t c = s.text[i];
    const bool may_start =
        !whole_kanji_runs ||
        (common::IsKanji(c) && (i == 0 || !common::IsKanji(s.text[i - 1]) || i == previous_end));
    if (may_start && rng() % 3 == 0) {
      std::size_t end = i;
      const std::size_t want = 1 + rng() % 4;
      while (end < s.text.size() && end - i < want) {
        const char16_t d = s.text[end];
        if (d == u'\r' || d == u'\n' || d == u' ' || d == u'\u3000') break;
        if (whole_kanji_runs && !common::IsKanji(d)) break;
        ++end;
      }
      if (end > i) {
        std::u16string reading;
        for (std::size_t k = rng() % 5; k > 0; --k) reading += pick(kana);
        s.list.FillBase(s.text.substr(i, end - i));
        s.list.FillReading(reading);
        const auto start = static_cast<std::int32_t>(i) - carriage_returns;
        ASSERT_GE(s.list.Insert(start, start + static_cast<std::int32_t>(end - i)), 0);
        previous_end = end;
        i = end;
        continue;
      }
    }
    if (c == u'\r') ++carriage_returns;
    ++i;
  }
}

}  // namespace

// Generating markup and parsing it back gives the same text and annotations.
TEST(MarkupRoundTrip, RandomTextsSurviveExportAndImport) {
  struct Variant {
    const char* name;
    MarkupDialect type;
    bool styles;
    bool css = false;
    bool add_br = true;
  };
  const Variant variants[] = {
      {"html plain", MarkupDialect::Html, false},
      {"html default styles", MarkupDialect::Html, true},
      {"html css", MarkupDialect::Html, true, true},
      {"html css without br", MarkupDialect::Html, true, true, false},
      {"html without br", MarkupDialect::Html, true, false, false},
      {"bbs plain", MarkupDialect::Bbs, false},
      {"bbs default styles", MarkupDialect::Bbs, true},
      {"brackets", MarkupDialect::Brackets, true},
  };
  std::mt19937 rng(20261211);
  for (const Variant& v : variants) {
    for (int round = 0; round < 400; ++round) {
      Sample s;
      MakeSample(rng, v.type == MarkupDialect::Brackets, v.type == MarkupDialect::Html, s);
      orvi::ExportSettings settings = orvi::DefaultExportSettings(v.type);
      settings.options.styles_enabled = v.styles;
      settings.options.use_css = v.css;
      settings.options.add_br = v.add_br;
      const std::u16string markup = orvi::GenerateExport(settings, s.text, s.list);

      RubyList parsed;
      std::u16string text;
      if (v.type == MarkupDialect::Brackets) {
        text = orvi::ParseBrackets(markup, parsed);
      } else {
        text = orvi::ParseTags(markup, v.type, parsed).value_or(u"");
      }
      ASSERT_EQ(text, s.text) << v.name << " round " << round;
      ASSERT_EQ(EntriesOf(parsed), EntriesOf(s.list)) << v.name << " round " << round;
    }
  }
}

// A whole page exported with every combination of the HTML options reads back to exactly the
// lyric and its readings, blank lines at either end included: the CSS head, its line breaks
// and those around the body are the page's, not the lyric's.
TEST(MarkupRoundTrip, HtmlPagesImportBackExactly) {
  const std::u16string lyrics[] = {
      u"星空の下で\r\n君を待つ",
      u"\r\n星空の下で\r\n\r\n君を待つ\r\n",
      u"\r\n\r\n",
      u"星",
  };
  struct Case {
    const char* name;
    bool styles, css, add_br, bold;
  };
  const Case cases[] = {
      {"css", true, true, true, false},     {"css bold", true, true, true, true},
      {"css no br", true, true, false, false}, {"font tags", true, false, true, false},
      {"no styles", false, false, true, false}, {"css box, styles off", false, true, false, false},
  };
  for (const std::u16string& lyric : lyrics) {
    for (const Case& c : cases) {
      RubyList list;
      for (const auto& [base, reading] : std::vector<std::pair<std::u16string, std::u16string>>{
               {u"星空", u"ほしぞら"}, {u"下", u"した"}, {u"君", u"きみ"}}) {
        const std::size_t at = lyric.find(base);
        if (at == std::u16string::npos) continue;
        list.FillBase(base);
        list.FillReading(reading);
        // Text offsets count a CR LF once.
        const auto carriage_returns = static_cast<std::int32_t>(
            std::count(lyric.begin(), lyric.begin() + static_cast<std::ptrdiff_t>(at), u'\r'));
        const auto s = static_cast<std::int32_t>(at) - carriage_returns;
        ASSERT_GE(list.Insert(s, s + static_cast<std::int32_t>(base.size())), 0);
      }
      orvi::ExportSettings settings = orvi::DefaultExportSettings(MarkupDialect::Html);
      settings.options.styles_enabled = c.styles;
      settings.options.use_css = c.css;
      settings.options.add_br = c.add_br;
      settings.kanji.bold = c.bold;
      const std::u16string page = orvi::GenerateExport(settings, lyric, list);
      RubyList parsed;
      const std::u16string text = orvi::ParseTags(page, MarkupDialect::Html, parsed).value_or(u"");
      EXPECT_EQ(text, lyric) << c.name;
      EXPECT_EQ(EntriesOf(parsed), EntriesOf(list)) << c.name;
    }
  }
}
