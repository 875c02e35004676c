/*
 * Builds the HTML for a ruby copy by walking the entries that touch the selection. The text
 * between entries is written escaped. Each filled entry lying wholly inside the selection becomes
 * a ruby group, and its base text is taken from `selected`, not from the entry.
 */
#include "editor/core/ruby_clipboard.h"

namespace orvi {

namespace {

// CR is dropped and LF becomes a <br> plus a newline, so a CR LF pair gives one break.
void AppendEscaped(std::u16string& out, std::u16string_view text) {
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\r': break;
      case u'\n': out += u"<br>\n"; break;
      default: out += c;
    }
  }
}

}  // namespace

std::u16string RubyHtmlFragment(std::u16string_view selected, std::int32_t start,
                                const RubyList& list) {
  std::u16string out;
  out.reserve(selected.size() * 2);
  const std::int32_t end = start + static_cast<std::int32_t>(selected.size());
  std::int32_t done = start;  // text offset up to which `selected` is written
  // The substring offsets assume each accepted entry starts at or after `done`, so entries must
  // arrive in text order. Example: with start 10, size 6 and an entry over 12 to 14, units 0 to 2
  // go out plain, 2 to 4 become the ruby group, and the trailing write covers 4 onward.
  list.ForEachTouching(start, end, [&](const RubyEntry& e) {
    if (e.start < start || e.end > end || !e.filled()) return;
    AppendEscaped(out, selected.substr(static_cast<std::size_t>(done - start),
                                       static_cast<std::size_t>(e.start - done)));
    out += u"<ruby>";
    AppendEscaped(out, selected.substr(static_cast<std::size_t>(e.start - start),
                                       static_cast<std::size_t>(e.end - e.start)));
    out += u"<rp>(</rp><rt>";
    AppendEscaped(out, e.reading);
    out += u"</rt><rp>)</rp></ruby>";
    done = e.end;
  });
  AppendEscaped(out, selected.substr(static_cast<std::size_t>(done - start)));
  return out;
}

}  // namespace orvi
