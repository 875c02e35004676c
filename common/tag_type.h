#pragma once

// The ruby markup dialects both programs read and write, how a text's dialect is detected, and
// where each dialect stands in the lists that offer them.

#include <optional>
#include <string_view>

namespace common {

// The three ruby markup dialects: HTML ruby tags, VEXA BBS tags and brackets, 漢字(かんじ).
// Where "no dialect" is a choice of its own (an import whose type question was cancelled, the
// converter's "Automatically Detect" and "None"), it is an empty std::optional.
enum class MarkupDialect { Html, Bbs, Brackets };

// The editor's lists (Tag Type dialog, Export dialog) show the dialects in this order from
// index 0; the converter's lists put "Automatically Detect" or "None" at index 0 before them.
constexpr int EditorListIndex(MarkupDialect d) {
  switch (d) {
    case MarkupDialect::Html: return 0;
    case MarkupDialect::Bbs: return 1;
    case MarkupDialect::Brackets: return 2;
  }
  return 2;
}
// The dialect at an index of an editor list; an index outside the list gives none.
constexpr std::optional<MarkupDialect> DialectAtEditorListIndex(int index) {
  switch (index) {
    case 0: return MarkupDialect::Html;
    case 1: return MarkupDialect::Bbs;
    case 2: return MarkupDialect::Brackets;
    default: return std::nullopt;
  }
}
constexpr int ConverterListIndex(std::optional<MarkupDialect> d) {
  return d ? EditorListIndex(*d) + 1 : 0;
}
// The setting at an index of a converter list: none at index 0 (and outside the list).
constexpr std::optional<MarkupDialect> DialectAtConverterListIndex(int index) {
  return DialectAtEditorListIndex(index - 1);
}

// The first "<ruby>" or "[ruby]" (any letter case), or an HTML ruby tag with attributes such as
// <ruby class="x">, decides the dialect; a text with neither is
// in the brackets dialect, also when it holds no brackets at all.
MarkupDialect DetectTagType(std::u16string_view text);

}  // namespace common
