#pragma once

#include <cstddef>

namespace orvi {

// The bytes of a packed table source embedded at build time (in the tests and benchmarks; the
// programs read the compiled tables instead).
struct EmbeddedBlob {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

// The small and large reading tables: LZMA-alone streams of UTF-16LE text.
EmbeddedBlob SmallReadingTableBlob();
EmbeddedBlob LargeReadingTableBlob();
// The per-kanji table (on readings in katakana, kun readings in hiragana), same format.
EmbeddedBlob KanjiReadingTableBlob();
// The one-kanji suffixes (者, 中, 町) with their readings at the end of a compound.
EmbeddedBlob SuffixReadingTableBlob();
// The conjugation table: UTF-16LE text with byte-order mark and CR LF line ends.
EmbeddedBlob ConjugationTableBlob();
// The word lattice: its lexicon (UTF-16LE text) and its connection matrix, LZMA-alone streams.
EmbeddedBlob LatticeWordsBlob();
EmbeddedBlob LatticeMatrixBlob();

}  // namespace orvi
