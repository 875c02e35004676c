// Takes arbitrary UTF-16 text apart as brackets markup, writes it as HTML and reads the HTML
// back: the text and annotations are the same, whatever "<", ">" and "&" the text and the
// readings hold, and written as brackets again they give the input (bracket widths aside).
//
// Byte 0 picks the HTML settings: bit 0 the default styles (font tags around the text and the
// readings), bit 1 Add <br>. The rest is the text as UTF-16LE.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "editor/core/export_generator.h"
#include "editor/core/export_options.h"
#include "editor/core/markup_parser.h"

namespace {

using Entry = std::tuple<std::int32_t, std::int32_t, std::u16string, std::u16string>;

std::vector<Entry> EntriesOf(const orvi::RubyList& list) {
  std::vector<Entry> out;
  for (const orvi::RubyEntry* e : list.Entries()) {
    out.emplace_back(e->start, e->end, e->base, e->reading);
  }
  return out;
}

std::u16string Folded(std::u16string s) {
  for (char16_t& c : s) {
    if (c == u'\uFF08') c = u'(';
    if (c == u'\uFF09') c = u')';
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::u16string input;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    input.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  orvi::RubyList list;
  const std::u16string text = orvi::ParseBrackets(input, list);

  orvi::ExportSettings html = orvi::DefaultExportSettings(common::MarkupDialect::Html);
  html.options.styles_enabled = (data[0] & 1) != 0;
  html.options.add_br = (data[0] & 2) != 0;
  const std::u16string markup = orvi::GenerateExport(html, text, list);

  orvi::RubyList back;
  const auto read = orvi::ParseTags(markup, common::MarkupDialect::Html, back);
  if (markup.empty()) {
    if (!text.empty()) std::abort();
    return 0;
  }
  if (!read || *read != text || EntriesOf(back) != EntriesOf(list)) std::abort();

  const orvi::ExportSettings brackets =
      orvi::DefaultExportSettings(common::MarkupDialect::Brackets);
  if (Folded(orvi::GenerateExport(brackets, *read, back)) != Folded(input)) std::abort();
  return 0;
}
