/*
 * Checks which ruby markup dialect DetectTagType reports for a set of sample texts, and that the
 * editor and converter list positions of each dialect map back and forth. The converter list has
 * an extra "no dialect" entry first, so every dialect sits one place lower there than in the
 * editor list.
 */
#include "common/tag_type.h"

#include <gtest/gtest.h>

using common::MarkupDialect;
using common::DetectTagType;

TEST(DetectTagType, FirstRubyTagDecides) {
  struct Case {
    const char16_t* text;
    MarkupDialect expected;
  };
  // The first complete ruby tag decides, in either case: a text with none, like an empty one or a
  // bare parenthesised reading, falls back to Brackets. An HTML tag needs whitespace or ">" right
  // after "ruby" and a closing ">" before any other "<", but a quoted ">" inside an attribute does
  // not close it.
  const Case cases[] = {
      {u"", MarkupDialect::Brackets},
      {u"漢字(かんじ)", MarkupDialect::Brackets},
      {u"plain text", MarkupDialect::Brackets},
      {u"a<ruby>b", MarkupDialect::Html},
      {u"<RuBy><rb>", MarkupDialect::Html},
      {u"x[RUBY] then <ruby>", MarkupDialect::Bbs},
      {u"<ruby> then [ruby]", MarkupDialect::Html},
      {u"<ruby class=a>", MarkupDialect::Html},
      {u"x<RUBY\ttitle='a>b'>", MarkupDialect::Html},
      {u"<ruby class=\"a", MarkupDialect::Brackets},  // attributes never end
      {u"<ruby x <p>", MarkupDialect::Brackets},
      {u"<rubyx>", MarkupDialect::Brackets},
      {u"[ruby=かんじ]漢字[/ruby]", MarkupDialect::Brackets},
      {u"text <ruby", MarkupDialect::Brackets},  // unfinished at the very end
      {u"[rub", MarkupDialect::Brackets},
      {u"<<ruby>", MarkupDialect::Html},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectTagType(c.text), c.expected);
  }
}

TEST(TagTypeNumbering, ListIndicesFollowTheDialectOrder) {
  using common::ConverterListIndex;
  using common::EditorListIndex;
  EXPECT_EQ(EditorListIndex(MarkupDialect::Html), 0);
  EXPECT_EQ(EditorListIndex(MarkupDialect::Bbs), 1);
  EXPECT_EQ(EditorListIndex(MarkupDialect::Brackets), 2);
  EXPECT_EQ(ConverterListIndex(std::nullopt), 0);
  EXPECT_EQ(ConverterListIndex(MarkupDialect::Bbs), 2);
  EXPECT_EQ(ConverterListIndex(MarkupDialect::Brackets), 3);
  // Each editor position 0 to 2 must come back to the same number after a round trip through its
  // dialect.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(common::DialectAtEditorListIndex(i).has_value());
    EXPECT_EQ(EditorListIndex(*common::DialectAtEditorListIndex(i)), i);
  }
  // Converter position 0 maps to nullopt, which maps back to 0, so all four positions round-trip.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ConverterListIndex(common::DialectAtConverterListIndex(i)), i);
  }
  EXPECT_EQ(common::DialectAtEditorListIndex(3), std::nullopt);
  EXPECT_EQ(common::DialectAtEditorListIndex(-1), std::nullopt);
}
