/*
 * Turns the Export dialog's style controls into the style records the generator writes, and resets
 * the controls and options to a dialect's defaults. ReadStyle takes a custom colour before a list
 * entry and leaves empty font and size fields out, so they are never written. ApplyTagType
 * overwrites fonts, sizes, boxes and, for marked dialects, colours; DefaultExportSettings runs it
 * on fresh settings.
 */
#include "editor/core/export_options.h"

namespace orvi {

std::u16string ColourText(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The high nibble picks the first digit and the low nibble the second: orange (255, 128, 64)
  // gives "#ff8040".
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string text = u"#";
  for (std::uint8_t v : {red, green, blue}) {
    text.push_back(kHex[v >> 4]);
    text.push_back(kHex[v & 0xF]);
  }
  return text;
}

StyleRecord ReadStyle(const StyleControls& controls) {
  StyleRecord style;
  // A custom colour wins over any list selection; a missing or out-of-range index leaves the
  // colour absent.
  if (controls.custom_colour) {
    const std::uint32_t rgb = *controls.custom_colour;
    // Each cast keeps the low byte after the shift: 0x12AB34 gives 0x12, 0xAB, 0x34, so "#12ab34".
    style.colour = ColourText(static_cast<std::uint8_t>(rgb >> 16),
                              static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb));
  } else if (controls.colour_index && *controls.colour_index >= 0 &&
             *controls.colour_index < static_cast<int>(kColourList.size())) {
    const ColourEntry& e = kColourList[static_cast<std::size_t>(*controls.colour_index)];
    style.colour = ColourText(e.red, e.green, e.blue);
  }
  if (!controls.font.empty()) style.font = controls.font;
  if (!controls.size.empty()) style.size = controls.size;
  style.bold = controls.bold;
  style.italic = controls.italic;
  return style;
}

void ApplyTagType(ExportSettings& settings, common::MarkupDialect type) {
  using common::MarkupDialect;
  ExportOptions& options = settings.options;
  options.styles_enabled = true;
  options.tag_type = type;

  const bool marked = type == MarkupDialect::Html || type == MarkupDialect::Bbs;
  // Brackets gets empty fields, which ReadStyle turns into absent values.
  settings.kanji.font = marked ? u"MS Gothic" : u"";
  settings.kanji.size.clear();
  settings.kana.font = marked ? u"MS PGothic" : u"";
  // Built first and moved in: GCC 12 at -O3 reports a false -Wrestrict on assigning the
  // one-character literal in place.
  settings.kana.size = std::u16string(marked ? u"1" : u"");
  for (StyleControls* group : {&settings.kanji, &settings.kana}) {
    group->bold = false;
    group->italic = false;
  }
  // Only HTML and BBS reset colours; Brackets keeps whatever colours the user had.
  if (marked) {
    settings.kanji.custom_colour.reset();
    settings.kanji.colour_index = kColourBlack;
    settings.kana.custom_colour.reset();
    settings.kana.colour_index = type == MarkupDialect::Html ? kColourOrange : kColourDarkPurple;
  }
  if (type == MarkupDialect::Html) {
    options.add_br = true;
    options.use_css = false;
    options.black_as_default = true;
  }
}

ExportSettings DefaultExportSettings(common::MarkupDialect type) {
  ExportSettings settings;
  ApplyTagType(settings, type);
  return settings;
}

}  // namespace orvi
