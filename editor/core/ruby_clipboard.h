#pragma once

// The HTML that Copy in Ruby Mode puts on the clipboard beside the plain text.

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/core/ruby_list.h"

namespace orvi {

// The selected text as an HTML fragment in which every entry lying wholly inside the selection
// is a <ruby> group with its reading (with <rp> parentheses for programs that show no ruby).
// `selected` is the text of the selection, paragraph breaks as LF, beginning at text offset
// `start`. Entries without a reading, and entries the selection cuts, stay plain text. Markup
// characters are escaped and line breaks become <br>.
std::u16string RubyHtmlFragment(std::u16string_view selected, std::int32_t start,
                                const RubyList& list);

}  // namespace orvi
