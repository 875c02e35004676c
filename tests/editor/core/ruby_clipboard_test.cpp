/*
 * Checks how RubyHtmlFragment turns a slice of text, given with its start offset, into ruby HTML:
 * entries wholly inside with a reading become ruby groups, cut entries stay plain text, line
 * breaks become a br tag plus a newline, and markup characters are escaped.
 */
#include "editor/core/ruby_clipboard.h"

#include <gtest/gtest.h>

#include <string>

using orvi::RubyHtmlFragment;
using orvi::RubyList;

namespace {

// The base and reading are filled before Insert, whose range ends after the base's code units; for
// example, start 2 with 特許 gives [2,4).
void Add(RubyList& list, std::int32_t start, std::u16string_view base, std::u16string_view reading) {
  list.FillBase(base);
  list.FillReading(reading);
  list.Insert(start, start + static_cast<std::int32_t>(base.size()));
}

}  // namespace

TEST(RubyHtmlFragment, EntriesWhollyInsideBecomeRubyGroups) {
  // 東京特許許可局<br>語 & "x": 東京 [0,2) とうきょう, 特許 [2,4) とっきょ (touching), 許可 [4,6)
  // without reading, 局 [6,7) きょく, 語 [8,9) ご after the line break.
  const std::u16string text = u"東京特許許可局\n語 & <\"x\">";
  RubyList list;
  Add(list, 0, u"東京", u"とうきょう");
  Add(list, 2, u"特許", u"とっきょ");
  // With an empty reading, the cases expect plain text even when the selection holds all of this
  // entry.
  Add(list, 4, u"許可", u"");
  Add(list, 6, u"局", u"きょく");
  Add(list, 8, u"語", u"ご");
  // The same a is passed as the fragment's offset, so list positions line up with the slice.
  const auto sel = [&text](std::int32_t a, std::int32_t b) {
    return std::u16string_view(text).substr(static_cast<std::size_t>(a),
                                            static_cast<std::size_t>(b - a));
  };
  struct Case {
    const char* name;
    std::int32_t a, b;
    std::u16string html;
  };
  const Case cases[] = {
      {"two touching entries", 0, 4,
       u"<ruby>東京<rp>(</rp><rt>とうきょう</rt><rp>)</rp></ruby>"
       u"<ruby>特許<rp>(</rp><rt>とっきょ</rt><rp>)</rp></ruby>"},
      {"cuts the first and last entry", 1, 7,
       u"京<ruby>特許<rp>(</rp><rt>とっきょ</rt><rp>)</rp></ruby>許可"
       u"<ruby>局<rp>(</rp><rt>きょく</rt><rp>)</rp></ruby>"},
      {"inside one entry", 2, 3, u"特"},
      {"across the line break, escaped", 6, 17,
       u"<ruby>局<rp>(</rp><rt>きょく</rt><rp>)</rp></ruby><br>\n"
       u"<ruby>語<rp>(</rp><rt>ご</rt><rp>)</rp></ruby> &amp; &lt;&quot;x&quot;&gt;"},
      {"empty", 3, 3, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RubyHtmlFragment(sel(c.a, c.b), c.a, list), c.html) << c.name;
  }
}
