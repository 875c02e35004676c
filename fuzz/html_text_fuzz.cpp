// Reads lyric text holding "<" characters as HTML and checks that none of it is lost: a "<"
// that cannot begin a tag, or begins one that no ">" closes on its line, stays text, and a
// ruby group after it is still read, at the right offset.
//
// Byte 0 picks what stands between the text and the group: a line end and a ">" (a tag begun
// in the text must not reach over the line end to that ">"), the same with CR LF, or a "<"
// (which ends any tag begun before it). The rest, as UTF-16LE, is the text; its ">" become ")"
// and its "&" become "+", so that it holds no tag of its own and no character reference.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compact_check.h"
#include "editor/core/markup_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::u16string_view kSeparators[] = {u"\n>", u"\r\n>", u"<"};
  const std::u16string_view separator = kSeparators[data[0] % 3];
  std::u16string text;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == u'>') c = u')';
    if (c == u'&') c = u'+';
    text.push_back(c);
  }

  // The text alone is text, whatever "<" it holds.
  orvi::RubyList list;
  if (!text.empty()) {
    const auto plain = orvi::ParseTags(text, common::MarkupDialect::Html, list);
    if (!plain || *plain != text || !list.empty()) std::abort();
  }

  // Followed by the separator and a group, it stays as it was and the group is read.
  const std::u16string input =
      text + std::u16string(separator) + u"<ruby>漢<rt>かん</rt></ruby>字";
  const std::u16string expected = text + std::u16string(separator) + u"漢字";
  const auto plain = orvi::ParseTags(input, common::MarkupDialect::Html, list);
  if (!plain || *plain != expected) std::abort();
  std::int32_t offset = 0;
  for (char16_t c : text + std::u16string(separator)) {
    if (c != u'\r') ++offset;
  }
  const auto entries = list.Entries();
  if (entries.size() != 1 || entries[0]->start != offset || entries[0]->end != offset + 1 ||
      entries[0]->reading != u"かん") {
    std::abort();
  }
  fuzz::CheckCompactAgrees(*plain, list, [&](orvi::CompactAnnotations& compact) {
    return orvi::ParseTags(input, common::MarkupDialect::Html, compact).value_or(u"");
  });
  return 0;
}
