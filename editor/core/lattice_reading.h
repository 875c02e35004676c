#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/reading_table.h"

namespace orvi {

// Loads the word lattice from its two LZMA-alone streams: the lexicon (UTF-16LE text, a header
// line "lattice UNKNOWN WORDS", then the unknown-word lines "!CLASS\t\tleft\tright\tcost" and
// the word lines "surface\treadings\tleft\tright\tcost", sorted by surface) and the connection
// matrix (uint16 rows, uint16 columns, then rows x columns int16, little endian). On failure the
// lattice is left empty and the status says why.
TableStatus LoadWordLattice(std::span<const unsigned char> words_bytes,
                            std::span<const unsigned char> matrix_bytes, WordLattice& lattice);

// One kanji run of a word on the best path: [start, start + length) of the line, with its
// reading in hiragana (none when the word's reading gives the run none).
struct LatticePiece {
  std::int32_t start = 0;
  std::int32_t length = 0;
  std::optional<std::u16string> reading;
};

// Cuts a line (no line breaks in it) into the cheapest sequence of words, the lexicon's words
// and the unknown words of each character class, and gives the kanji runs of those words in
// order. A kanji no word covers is an unknown word read with the per-kanji table; a numeral
// that the path reads digit by digit is read whole with its counter (三百円: さんびゃくえん).
std::vector<LatticePiece> ReadLineWithLattice(const ReadingDictionary& dictionary,
                                              std::u16string_view line);

// The reading of [start, start + length) when the pieces cover it exactly, each with a
// reading; none otherwise.
std::optional<std::u16string> LatticeRunReading(const std::vector<LatticePiece>& pieces,
                                                std::int32_t start, std::int32_t length);

// The length of the longest stretch [start, start + m), m <= length, that the pieces cover
// exactly, each with a reading (a run longer than the pieces reach, or one whose last word
// runs on past it); 0 when there is none.
std::int32_t LatticeCoveredLength(const std::vector<LatticePiece>& pieces, std::int32_t start,
                                  std::int32_t length);

}  // namespace orvi
