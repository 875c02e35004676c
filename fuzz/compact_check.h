// Shared by the parser fuzz targets: the compact annotations and the generator's streamed
// output must agree exactly with the RubyList path on the same parse.
#pragma once

#include <cstdlib>
#include <string>

#include "editor/core/compact_annotations.h"
#include "editor/core/export_generator.h"
#include "editor/core/markup_parser.h"

namespace fuzz {

// parse(target) parses the text into the target and answers the plain text.
template <typename Parse>
void CheckCompactAgrees(const std::u16string& plain, const orvi::RubyList& list, Parse parse) {
  orvi::CompactAnnotations compact;
  if (parse(compact) != plain) std::abort();
  const auto entries = list.Entries();
  if (entries.size() != compact.entries().size()) std::abort();
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const auto& c = compact.entries()[k];
    if (c.start != entries[k]->start || c.end != entries[k]->end ||
        compact.reading(c) != entries[k]->reading) {
      std::abort();
    }
  }
  // The streamed output, written in small pieces here, joins to the whole output.
  std::u16string streamed;
  const orvi::OutputWriter write = [&streamed](std::u16string_view piece) {
    if (piece.empty()) std::abort();
    streamed.append(piece);
  };
  for (const auto type : {common::MarkupDialect::Html, common::MarkupDialect::Bbs,
                          common::MarkupDialect::Brackets}) {
    const orvi::ExportSettings settings = orvi::DefaultExportSettings(type);
    streamed.clear();
    orvi::GenerateExport(settings, plain, compact, write);
    if (streamed != orvi::GenerateExport(settings, plain, list)) std::abort();
  }
  streamed.clear();
  orvi::MakeVerifyText(plain, compact, write);
  if (streamed != orvi::MakeVerifyText(plain, list)) std::abort();
}

}  // namespace fuzz
