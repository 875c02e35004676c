#include "editor/core/dictionary_data.h"
#include "editor/core/reading_table.h"

namespace orvi {

namespace {

std::span<const unsigned char> BytesOf(EmbeddedBlob blob) {
  if (!blob.data) return {};
  return {blob.data, blob.size};
}

}  // namespace

TableStatus LoadReadingTables(ReadingDictionary& dictionary) {
  if (auto s = LoadReadingDictionary(BytesOf(SmallReadingTableBlob()),
                                     BytesOf(LargeReadingTableBlob()),
                                     BytesOf(ConjugationTableBlob()), dictionary);
      !s) {
    return s;
  }
  if (auto s = LoadReadingTable(BytesOf(KanjiReadingTableBlob()), dictionary.kanji); !s) {
    return TableStatus::Error("per-kanji reading table: " + s.message);
  }
  if (auto s = LoadReadingTable(BytesOf(SuffixReadingTableBlob()), dictionary.suffix); !s) {
    return TableStatus::Error("suffix reading table: " + s.message);
  }
  // The word lattice is loaded on its first use (ReadingDictionary::EnsureLattice).
  dictionary.lattice_words_bytes = BytesOf(LatticeWordsBlob());
  dictionary.lattice_matrix_bytes = BytesOf(LatticeMatrixBlob());
  return TableStatus::Ok();
}

}  // namespace orvi
