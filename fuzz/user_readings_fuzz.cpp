// Reads arbitrary bytes as a user reading list and notates arbitrary text with it.
// Byte 0 splits the rest: the first part is the list file's bytes, the second UTF-16LE text.
// Besides the sanitizers, checks that a list that parses writes a text form that parses back to
// the same entries, that the bases found in the text are bases of the list standing where they
// were found, one after the other, and that every annotation notation makes lies in the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "editor/core/notation.h"
#include "editor/core/reading_table.h"
#include "editor/core/ruby_list.h"
#include "editor/core/user_readings.h"

namespace {

const orvi::ReadingDictionary& Dictionary() {
  static orvi::ReadingDictionary* dictionary = [] {
    auto* d = new orvi::ReadingDictionary;
    if (!orvi::LoadReadingTables(*d)) std::abort();
    return d;
  }();
  return *dictionary;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t rest = size - 1;
  const std::size_t split = rest * data[0] / 255;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), split);
  std::u16string text((rest - split) / 2, u'\0');
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::uint8_t* p = data + 1 + split + 2 * k;
    text[k] = static_cast<char16_t>(p[0] | (p[1] << 8));
  }

  orvi::UserReadings list;
  if (!list.Parse(bytes, "fuzz").ok()) {
    if (!list.empty()) std::abort();
    return 0;
  }
  orvi::UserReadings again;
  if (!again.Parse(list.Serialize(), "again").ok() || again.size() != list.size()) std::abort();
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (!(again.entry(k) == list.entry(k))) std::abort();
  }

  std::size_t after = 0;
  for (const orvi::UserBaseMatch& m : list.FindBases(text)) {
    if (m.start < after || m.length == 0 || m.start + m.length > text.size() || !m.entry ||
        m.entry->base != text.substr(m.start, m.length)) {
      std::abort();
    }
    after = m.start + m.length;
  }

  for (orvi::NotationMode mode : {orvi::NotationMode::Auto, orvi::NotationMode::Manual}) {
    orvi::RubyList annotations;
    orvi::NotationRequest request;
    request.mode = mode;
    request.user_readings = &list;
    orvi::SilentNotationView view;
    orvi::Notate(Dictionary(), text, annotations, request, view);
    for (const orvi::RubyEntry* e : annotations.Entries()) {
      if (e->start < 0 || e->end <= e->start ||
          static_cast<std::size_t>(e->end) > text.size()) {
        std::abort();
      }
    }
  }
  return 0;
}
