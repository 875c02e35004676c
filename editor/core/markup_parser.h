#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/tag_type.h"
#include "editor/core/ruby_list.h"

namespace orvi {

// Takes ruby markup apart: the markup is removed, the plain text is answered, and every
// annotation found is inserted into `list`, which the caller has emptied beforehand.
// Entry positions are text offsets of the answered text (a CR LF line end counts one).
//
// Neither parser ever drops the user's text: markup that cannot be read as an annotation
// stays in the plain text exactly as it was written.

// Where the parsers put the annotations they find. The parsers find them in ascending order
// of position; the base and reading views are valid only during the call.
class AnnotationTarget {
 public:
  virtual ~AnnotationTarget() = default;
  // False when the base is longer than an entry can hold.
  virtual bool FillBase(std::u16string_view base) = 0;
  // Whether the base last filled may annotate [start, end) (see RubyList::CanAnnotate).
  virtual bool CanAnnotate(std::int32_t start, std::int32_t end) const = 0;
  // Adds the annotation of the base last filled; an empty reading leaves it unfilled.
  virtual void Annotate(std::int32_t start, std::int32_t end, std::u16string_view reading) = 0;
};

// Reads the HTML or the BBS dialect; with brackets or no dialect no character is a tag and the
// text comes back unchanged. Answers nothing for an empty text.
//
// Ruby groups are read leniently: other tags (span, font, rp...) may surround the base and
// the reading, and one run of text may stand between the base and the reading and after the
// reading (the parentheses of rp elements). A group that does not have this shape, and a base,
// reading or group-close tag standing outside a group, are kept as text, tags included, and
// parsing goes on after them. Line break tags and other tags outside groups are dropped; the
// line breaks of the text stay. A group whose base the list refuses keeps its base in the text
// without an annotation. In the BBS dialect the filler group that marks a line without
// annotation (base one blank, reading one ideographic space) is dropped entirely.
//
// In HTML a whole page reads back to its text: head, style, script and title elements are
// dropped with their content (when their closing tag follows), and so are the line ends just
// after such an element or the body's opening tag and just before the body's closing tag.
//
// A bracket that begins no tag (see common::ScannerConfig::Editor) is text. In HTML, the text,
// bases and readings are read with their character references decoded: "&lt;", "&gt;",
// "&amp;", "&quot;", "&apos;", "&nbsp;" and numeric ones ("&#12354;", "&#x3042;") that name a
// character other than a control character or a surrogate; any other "&" stays as written,
// and so does a group kept as text.
std::optional<std::u16string> ParseTags(std::u16string_view text,
                                        std::optional<common::MarkupDialect> dialect,
                                        RubyList& list);
std::optional<std::u16string> ParseTags(std::u16string_view text,
                                        std::optional<common::MarkupDialect> dialect,
                                        AnnotationTarget& target);

// Reads the brackets dialect: a run of kanji directly followed by "(" reading ")" (either
// bracket may be full width) becomes an entry. A group that cannot become an entry (no kanji
// before it, a base the list refuses, more than 40 characters, or no closing bracket before
// the line end) stays in the text as it was written.
std::u16string ParseBrackets(std::u16string_view text, RubyList& list);
std::u16string ParseBrackets(std::u16string_view text, AnnotationTarget& target);

// Both parsers run in time linear in the length of the text.

}  // namespace orvi
