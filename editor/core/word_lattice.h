#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvi {

// The word lattice's lexicon and connection costs, as loaded by LoadWordLattice
// (lattice_reading.h). Every word of the lexicon with its context ids, its word cost and the
// readings of its kanji runs; the unknown-word entries of each character class; and the cost of
// each pair of neighbouring context ids. Left empty, Auto notation walks the reading tables.
struct WordLattice {
  struct Word {
    std::uint32_t surface = 0;   // offset in `pool`
    std::uint32_t readings = 0;  // offset in `pool`: kanji-run readings joined by '|'
    std::uint16_t surface_length = 0;
    std::uint16_t readings_length = 0;
    std::uint16_t left = 0;
    std::uint16_t right = 0;
    std::int16_t cost = 0;
    // The reading's last character when the surface ends in a kanji run and the reading is
    // known, else 0: the kana the text may write again right after the word as okurigana.
    char16_t reading_end = 0;
  };
  struct Unknown {
    std::uint16_t left = 0;
    std::uint16_t right = 0;
    std::int16_t cost = 0;
  };
  // The character classes an unknown word is made of.
  enum Class : std::uint8_t {
    kDefault, kSpace, kKanji, kSymbol, kNumeric, kAlpha, kHiragana, kKatakana, kKanjiNumeric,
    kGreek, kCyrillic, kClassCount
  };
  std::u16string pool;
  std::vector<Word> words;  // sorted by surface
  std::vector<Unknown> unknown[kClassCount];
  std::uint16_t rows = 0;  // right ids of the word before
  std::uint16_t columns = 0;  // left ids of the word after
  // The cost of right id r followed by left id l at [l * rows + r]: the costs one word is
  // weighed with against every word ending before it lie together.
  std::vector<std::int16_t> matrix;
  // The words whose surfaces start with the character c are [first_of[c], first_of[c + 1]);
  // from there the words starting with a longer text are narrowed down character by character
  // (FindWords in lattice_reading.cpp), since sorting keeps each such group together.
  std::vector<std::uint32_t> first_of;
  // Per word, its surface's characters 1, 2 and 3, each plus one (0 past the surface's end),
  // 17 bits each from the lowest: the narrowing steps that most searches end within read these
  // instead of the surfaces.
  std::vector<std::uint64_t> heads;
  static constexpr std::size_t kHeadDepth = 3;

  bool loaded() const { return !words.empty() && !matrix.empty(); }
  int Connection(std::uint16_t right_id, std::uint16_t left_id) const {
    return matrix[static_cast<std::size_t>(left_id) * rows + right_id];
  }
};

}  // namespace orvi
