#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/word_lattice.h"

namespace orvi {

// Outcome of loading a table: ok, or a message saying what was wrong with its bytes.
struct TableStatus {
  bool ok = true;
  std::string message;

  static TableStatus Ok() { return {}; }
  static TableStatus Error(std::string text) { return {false, std::move(text)}; }
  explicit operator bool() const { return ok; }
};

// Hash of a word as the tables' word index takes it.
std::uint64_t HashWord(std::u16string_view word);

// One reading table, decoded and indexed in place.
//
// The unpacked text (UTF-16, after its count line) stays in one buffer. In each counted line the
// first ':' and the terminating LF are overwritten with U+0000, so entry k is two consecutive
// zero-terminated strings: the word, then its readings string. `index` holds the offset of each
// word in `text`, in table order.
//
// The text and the arrays are views: over the compiled tables mapped from disk, or over
// `buffer` and `owned`, which LoadReadingTable and IndexReadingTable fill.
struct ReadingTable {
  std::int32_t count = 0;
  std::unique_ptr<char16_t[]> buffer;  // the whole decoded stream, when decoded here
  const char16_t* text = nullptr;      // start of the first entry line
  std::size_t text_size = 0;           // code units from `text` to the end of the table text
  // Each word's offset in `text`, in table order.
  struct IndexEntry {
    std::uint32_t offset = 0;
  };
  std::span<const IndexEntry> index;
  // Open-addressed hash of the words. A slot holds an entry number plus one (0: empty), the
  // word's offset in `text`, its length (kLongWord for one that long or longer) and its first
  // kHeadUnits code units, so that a search compares most words without touching the text and
  // reaches the readings without the index. The number of slots is a power of two, at least
  // one and a half times the count.
  static constexpr std::size_t kHeadUnits = 3;
  static constexpr std::uint16_t kLongWord = 0xFFFF;
  struct HashSlot {
    std::uint32_t entry_plus_one = 0;
    std::uint32_t offset = 0;
    std::uint16_t length = 0;
    char16_t head[kHeadUnits] = {};
  };
  std::span<const HashSlot> hash_slots;
  // One bit per hash value (its high half, modulo the bit count, a power of two at least eight
  // times the count), set for each word: a word whose bit is clear is not in the table, which
  // the small bit array answers without reaching into the larger slots.
  std::span<const std::uint64_t> filter;

  // The arrays of a table indexed in memory; empty for a mapped one.
  struct Storage {
    std::vector<IndexEntry> index;
    std::vector<HashSlot> hash_slots;
    std::vector<std::uint64_t> filter;
  };
  Storage owned;

  bool loaded() const { return text != nullptr; }
  const char16_t* WordAt(std::int32_t k) const {
    return text + index[static_cast<std::size_t>(k)].offset;
  }
  std::u16string_view Word(std::int32_t k) const { return WordAt(k); }
  // The readings string of entry k: it starts one code unit after the end of the word.
  const char16_t* ReadingsAt(std::int32_t k) const;
};

// The okurigana ending rows and the irregular row of the kanji 来.
struct ConjugationRow {
  char16_t ending = u'_';
  char16_t inflected[6] = {u'_', u'_', u'_', u'_', u'_', u'_'};
};
struct IrregularPair {
  char16_t reading = u'_';
  char16_t next = u'_';
};
struct ConjugationTable {
  static constexpr int kRows = 11;
  static constexpr int kPairs = 7;
  ConjugationRow rows[kRows];
  char16_t irregular_key = 0;  // 0 until loaded: then no word is irregular
  IrregularPair pairs[kPairs];
  // Filled from the rows when the table is loaded: for each kana from kFirstKana to kLastKana,
  // bit r is set when rows[r] inflects to that kana. Lets a lookup gather the rows that
  // inflect to the text's next character without reading every row.
  static constexpr char16_t kFirstKana = 0x3041;
  static constexpr char16_t kLastKana = 0x30FF;
  std::uint16_t inflecting_rows[kLastKana - kFirstKana + 1] = {};
};

// The small and large reading tables, the conjugation table, and two tables in the reading
// tables' format that only the walk over unknown runs consults (left empty they change
// nothing): the per-kanji table, one entry per kanji with its on readings in katakana and its
// kun readings in hiragana, read only for kanji that no word of the two reading tables covers;
// and the suffix table, the kanji that end compounds (者, 中, 町) with their readings there.
struct ReadingDictionary {
  ReadingTable small;
  ReadingTable large;
  ConjugationTable conjugation;
  ReadingTable kanji;
  ReadingTable suffix;
  // The word lattice Auto notation reads whole lines with; empty until the first EnsureLattice
  // (Auto notation), so that lookups, Manual and Semi-auto notation never consult it.
  mutable WordLattice lattice;
  // The lattice of the compiled tables, taken into `lattice` by the first EnsureLattice; or the
  // packed sources to load it from.
  WordLattice lattice_image;
  std::span<const unsigned char> lattice_words_bytes;
  std::span<const unsigned char> lattice_matrix_bytes;
  mutable bool lattice_tried = false;
  mutable TableStatus lattice_status;

  // Takes the compiled lattice, or loads it from the noted bytes, on the first call and gives
  // that load's status on every call ("word lattice: ..." on failure, the lattice then left
  // empty); ok when there is neither. The programs read the dictionary from one thread only.
  const TableStatus& EnsureLattice() const;
};

// Decodes one LZMA-alone stream of UTF-16LE table text and indexes its entries. On failure the
// table is left empty (count 0, nothing found) and the status says why.
TableStatus LoadReadingTable(std::span<const unsigned char> bytes, ReadingTable& table);

// Indexes an already unpacked table text (UTF-16 code units, byte-order mark first). Takes over
// the buffer.
TableStatus IndexReadingTable(std::unique_ptr<char16_t[]> buffer, std::size_t size,
                              ReadingTable& table);

// Unpacks an LZMA-alone stream (its size recorded or left open) into `out`.
TableStatus UnpackLzmaAlone(std::span<const unsigned char> bytes, std::vector<std::uint8_t>& out);
// Unpacks an LZMA-alone stream of UTF-16LE text straight into `out`; an odd number of bytes is
// "not UTF-16 text".
TableStatus UnpackLzmaAlone(std::span<const unsigned char> bytes, std::u16string& out);

// Reads the conjugation table (UTF-16LE, byte-order mark, CR LF line ends) by position.
TableStatus LoadConjugationTable(std::span<const unsigned char> bytes, ConjugationTable& table);

// Loads the three tables from the given bytes in order (small, large, conjugation). Stops at and
// reports the first failure, naming the table.
TableStatus LoadReadingDictionary(std::span<const unsigned char> small_bytes,
                                  std::span<const unsigned char> large_bytes,
                                  std::span<const unsigned char> conjugation_bytes,
                                  ReadingDictionary& dictionary);

// Loads the compiled tables shipped with the program (dictionary_image.h): maps them and checks
// their header; nothing is unpacked or indexed.
TableStatus LoadReadingTables(ReadingDictionary& dictionary);

}  // namespace orvi
