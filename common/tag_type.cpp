#include "common/tag_type.h"

#include "common/tag_scanner.h"

namespace common {
namespace {

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Compares the text at position i with a lower-case ASCII pattern, ignoring letter case.
bool MatchesAt(std::u16string_view text, size_t i, std::u16string_view pattern) {
  if (text.size() - i < pattern.size()) return false;
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (Lower(text[i + k]) != pattern[k]) return false;
  }
  return true;
}

}  // namespace

MarkupDialect DetectTagType(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'<' && MatchesAt(text, i, u"<ruby")) {
      // <ruby>, or <ruby followed by attributes that the tag scanner reads as a ruby tag.
      if (MatchesAt(text, i, u"<ruby>")) return MarkupDialect::Html;
      if (text.size() - i > 5 && IsAttributeBlank(text[i + 5]) &&
          AttributesEnd(text, i + 6) != std::u16string_view::npos) {
        return MarkupDialect::Html;
      }
    }
    if (text[i] == u'[' && MatchesAt(text, i, u"[ruby]")) return MarkupDialect::Bbs;
  }
  return MarkupDialect::Brackets;
}

}  // namespace common
