/*
 * Builds a WordLattice in memory from its two packed sources. The first is the connection matrix:
 * a four-byte header of row and column counts, then little-endian 16-bit costs row by row. The
 * second is the lexicon text: UTF-16 with a byte-order mark, a "lattice U W" header, then U
 * unknown-word lines and W word lines of five tab-separated fields. LoadWordLattice fills a
 * Storage, indexes it by first character, packs the tokens and builds the trie, and only then lets
 * Adopt point the views at it; any failure leaves the lattice empty. EnsureLattice makes this
 * attempt once per dictionary and prefers an image already loaded.
 */
#include "editor/core/word_lattice.h"

#include <algorithm>
#include <string_view>

#include "editor/core/lattice_reading.h"
#include "editor/core/reading_table.h"

namespace orvi {

namespace {

// The characters a word's kanji runs are made of: the ideographs, 々, 〆 and the small ヶ ヵ.
bool IsRunChar(char16_t c) {
  // The first three ranges are the CJK Unified Ideographs Extension A, CJK Unified Ideographs and
  // CJK Compatibility Ideographs blocks.
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || c == u'々' || c == u'〆' || c == u'ヶ' || c == u'ヵ';
}

// The names of the character classes in the lexicon's unknown-word lines, in Class order.
constexpr std::u16string_view kClassNames[WordLattice::kClassCount] = {
    u"DEFAULT", u"SPACE",    u"KANJI",        u"SYMBOL", u"NUMERIC",  u"ALPHA",
    u"HIRAGANA", u"KATAKANA", u"KANJINUMERIC", u"GREEK",  u"CYRILLIC"};

// Accepts an optional '-' and then decimal digits only; empty text or a lone '-' fails. The check
// before each digit keeps v at most about 10^9, so it cannot overflow a long.
bool ParseInt(std::u16string_view s, long& out) {
  if (s.empty()) return false;
  bool negative = s[0] == u'-';
  std::size_t k = negative ? 1 : 0;
  if (k == s.size()) return false;
  long v = 0;
  for (; k < s.size(); ++k) {
    if (s[k] < u'0' || s[k] > u'9' || v > 100000000) return false;
    v = v * 10 + (s[k] - u'0');
  }
  out = negative ? -v : v;
  return true;
}

// Splits a line at tabs into exactly n fields.
bool SplitFields(std::u16string_view line, std::u16string_view* fields, int n) {
  // Fails on more than n-1 tabs as well as on fewer: with n = 5, "a\tb" yields k = 2 and false.
  int k = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == u'\t') {
      if (k == n) return false;
      fields[k++] = line.substr(start, i - start);
      start = i + 1;
    }
  }
  return k == n;
}

void IndexFirstCharacters(WordLattice::Storage& s) {
  // Counts each word at index first character + 1, then sums, so first_of[c] is the first word
  // starting with c. The extra entry lets first_of[c + 1] exist for c = 0xFFFF. Example: words あ,
  // あい, か give first_of[あ] = 0, first_of[か] = 2 and first_of[か + 1] = 3. This relies on the words
  // being sorted and every surface being non-empty.
  s.first_of.assign(0x10001, 0);
  for (const auto& w : s.words) ++s.first_of[s.pool[w.surface] + 1u];
  for (std::size_t c = 1; c < s.first_of.size(); ++c) s.first_of[c] += s.first_of[c - 1];
}

// Builds the trie of the sorted surfaces breadth first, so that the children of each node,
// made when it is reached, lie together in the order of their characters. A node's words are
// a range of the sorted lexicon: those exactly as long as its prefix come first, the rest
// follow grouped by their next character. Fails on a surface with more entries, or a prefix
// with more continuations, than a node counts.
bool BuildTrie(WordLattice::Storage& s) {
  struct Range {
    std::uint32_t lo, hi, depth;
  };
  std::vector<Range> ranges;
  // ranges[x] holds node x's word range and depth; the loop appends nodes as it visits them, so it
  // runs breadth first.
  s.trie.assign(1, {});
  ranges.push_back({0, static_cast<std::uint32_t>(s.words.size()), 0});
  for (std::size_t x = 0; x < s.trie.size(); ++x) {
    const Range r = ranges[x];
    std::uint32_t e = r.lo;
    while (e < r.hi && s.words[e].surface_length == r.depth) ++e;
    // word_count is 16 bits.
    if (e - r.lo > 0xFFFF) return false;
    const std::uint32_t exact = e;
    const auto children = static_cast<std::uint32_t>(s.trie.size());
    while (e < r.hi) {
      const char16_t c = s.pool[s.words[e].surface + r.depth];
      std::uint32_t g = e + 1;
      while (g < r.hi && s.pool[s.words[g].surface + r.depth] == c) ++g;
      WordLattice::TrieNode child;
      child.label = c;
      s.trie.push_back(child);
      ranges.push_back({e, g, r.depth + 1});
      e = g;
    }
    const std::size_t count = s.trie.size() - children;
    // The root's children are not counted, since they are found through trie_root.
    if (x != 0 && count > 0xFFFF) return false;
    WordLattice::TrieNode& node = s.trie[x];
    node.children = children;
    node.words = r.lo;
    node.word_count = static_cast<std::uint16_t>(exact - r.lo);
    node.child_count = static_cast<std::uint16_t>(x == 0 ? 0 : count);
    if (x == 0) {
      s.trie_root.assign(0x10000, 0);
      for (std::uint32_t k = children; k < s.trie.size(); ++k) s.trie_root[s.trie[k].label] = k;
    }
  }
  // The children of the wide nodes, hashed; at most half the slots are taken.
  std::size_t wide = 0;
  for (std::size_t x = 1; x < s.trie.size(); ++x) {
    if (s.trie[x].child_count > WordLattice::kNarrowNode) wide += s.trie[x].child_count;
  }
  // At least twice the wide children, as a power of two for the mask, so at least half the slots
  // stay empty and every probe in Child reaches a free slot.
  std::size_t slots = 16;
  while (slots < 2 * wide) slots *= 2;
  s.trie_edges.assign(slots, {});
  const std::size_t mask = slots - 1;
  for (std::uint32_t x = 1; x < s.trie.size(); ++x) {
    const WordLattice::TrieNode& node = s.trie[x];
    if (node.child_count <= WordLattice::kNarrowNode) continue;
    for (std::uint32_t c = node.children; c < node.children + node.child_count; ++c) {
      std::size_t k = WordLattice::EdgeSlot(x, s.trie[c].label) & mask;
      while (s.trie_edges[k].parent != 0) k = (k + 1) & mask;
      s.trie_edges[k].parent = x;
      s.trie_edges[k].child = c;
      s.trie_edges[k].label = s.trie[c].label;
    }
  }
  return true;
}

TableStatus Fail(WordLattice& lattice, std::string message) {
  // Clears whatever the load had already set, such as rows and columns.
  lattice = WordLattice{};
  return TableStatus::Error(std::move(message));
}

}  // namespace

void WordLattice::Adopt(std::shared_ptr<const Storage> storage) {
  pool = storage->pool;
  words = storage->words;
  tokens = storage->tokens;
  for (int c = 0; c < kClassCount; ++c) unknown[c] = storage->unknown[c];
  matrix = storage->matrix;
  first_of = storage->first_of;
  trie = storage->trie;
  trie_root = storage->trie_root;
  trie_edges = storage->trie_edges;
  owned = std::move(storage);
}

TableStatus LoadWordLattice(std::span<const unsigned char> words_bytes,
                            std::span<const unsigned char> matrix_bytes, WordLattice& lattice) {
  lattice = WordLattice{};
  auto storage = std::make_shared<WordLattice::Storage>();
  WordLattice::Storage& s = *storage;
  {
    std::vector<std::uint8_t> bytes;
    if (auto st = UnpackLzmaAlone(matrix_bytes, bytes); !st) return Fail(lattice, "matrix: " + st.message);
    if (bytes.size() < 4) return Fail(lattice, "matrix: shorter than its header");
    // Both counts are little-endian 16-bit.
    lattice.rows = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    lattice.columns = static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
    const std::size_t rows = lattice.rows;
    const std::size_t columns = lattice.columns;
    // For example, 2 rows and 3 columns need exactly 4 + 2·3·2 = 16 bytes.
    if (rows * columns == 0 || bytes.size() != 4 + rows * columns * 2) {
      return Fail(lattice, "matrix: size does not match");
    }
    // Stored row by row (right id of the word before); kept column by column.
    s.matrix.resize(rows * columns);
    const std::uint8_t* cell = bytes.data() + 4;
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < columns; ++c, cell += 2) {
        // The cell at row r, column c is stored at c * rows + r, the index that Connection reads
        // as left_id * rows + right_id.
        s.matrix[c * rows + r] =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(cell[0] | (cell[1] << 8)));
      }
    }
  }

  std::u16string text;
  if (auto st = UnpackLzmaAlone(words_bytes, text); !st) return Fail(lattice, "words: " + st.message);
  std::u16string_view rest = text;
  if (rest.empty() || rest[0] != 0xFEFF) return Fail(lattice, "words: no byte-order mark");
  rest.remove_prefix(1);
  // Only LF-ended lines are read, so a final line without LF does not count toward the header's
  // totals.
  auto next_line = [&rest](std::u16string_view& line) {
    const std::size_t lf = rest.find(u'\n');
    if (lf == std::u16string_view::npos) return false;
    line = rest.substr(0, lf);
    rest.remove_prefix(lf + 1);
    return true;
  };
  std::u16string_view line;
  if (!next_line(line) || !line.starts_with(u"lattice ")) return Fail(lattice, "words: no header");
  // Drops the eight characters of "lattice ".
  line.remove_prefix(8);
  const std::size_t blank = line.find(u' ');
  long unknown_count = 0;
  long word_count = 0;
  if (blank == std::u16string_view::npos || !ParseInt(line.substr(0, blank), unknown_count) ||
      !ParseInt(line.substr(blank + 1), word_count) || unknown_count < 0 || word_count <= 0) {
    return Fail(lattice, "words: bad header");
  }
  s.pool.reserve(text.size() / 2);
  s.words.reserve(static_cast<std::size_t>(word_count));
  for (long k = 0; k < unknown_count + word_count; ++k) {
    std::u16string_view f[5];
    long left = 0, right = 0, cost = 0;
    // A left id must be below columns and a right id below rows; lengths must fit 16 bits and the
    // cost must fit int16.
    if (!next_line(line) || !SplitFields(line, f, 5) || !ParseInt(f[2], left) ||
        !ParseInt(f[3], right) || !ParseInt(f[4], cost) || f[0].empty() ||
        f[0].size() > 0xFFFF || f[1].size() > 0xFFFF || left < 0 || left >= lattice.columns ||
        right < 0 || right >= lattice.rows || cost < -32768 || cost > 32767) {
      return Fail(lattice, "words: bad line " + std::to_string(k + 2));
    }
    if (k < unknown_count) {
      if (f[0][0] != u'!') return Fail(lattice, "words: bad unknown-word line");
      // A name that matches no class adds nothing, and a class may collect several entries.
      for (int c = 0; c < WordLattice::kClassCount; ++c) {
        if (f[0].substr(1) == kClassNames[c]) {
          s.unknown[c].push_back({static_cast<std::uint16_t>(left),
                                  static_cast<std::uint16_t>(right),
                                  static_cast<std::int16_t>(cost)});
        }
      }
      continue;
    }
    WordLattice::Word w;
    w.surface = static_cast<std::uint32_t>(s.pool.size());
    w.surface_length = static_cast<std::uint16_t>(f[0].size());
    s.pool.append(f[0]);
    w.readings = static_cast<std::uint32_t>(s.pool.size());
    w.readings_length = static_cast<std::uint16_t>(f[1].size());
    s.pool.append(f[1]);
    w.left = static_cast<std::uint16_t>(left);
    w.right = static_cast<std::uint16_t>(right);
    w.cost = static_cast<std::int16_t>(cost);
    // A reading ending in '?' counts as unknown, so such a word gets no reading_end.
    if (!f[1].empty() && f[1].back() != u'?' && IsRunChar(f[0].back())) {
      w.reading_end = f[1].back();
    }
    if (!s.words.empty()) {
      const auto& before = s.words.back();
      // Equal neighbours pass. The order is required by first_of, BuildTrie and FindWords.
      if (std::u16string_view(s.pool.data() + before.surface, before.surface_length) > f[0]) {
        return Fail(lattice, "words: not sorted at line " + std::to_string(k + 2));
      }
    }
    s.words.push_back(w);
  }
  // DEFAULT is the one class the file must give.
  if (s.unknown[WordLattice::kDefault].empty()) {
    return Fail(lattice, "words: no unknown-word entry for DEFAULT");
  }
  IndexFirstCharacters(s);
  s.tokens.reserve(s.words.size());
  // Each token sits at the same index as its word.
  for (const WordLattice::Word& w : s.words) s.tokens.push_back({w.left, w.right, w.cost, w.reading_end});
  if (!BuildTrie(s)) return Fail(lattice, "words: too many entries share one surface");
  lattice.Adopt(std::move(storage));
  return TableStatus::Ok();
}

const TableStatus& ReadingDictionary::EnsureLattice() const {
  // lattice_tried is set before loading, so a failed load is not retried; later calls return the
  // same status.
  if (!lattice_tried) {
    lattice_tried = true;
    if (lattice_image.loaded()) {
      // The copy shares the image's views and owned storage.
      lattice = lattice_image;
    } else if (!lattice_words_bytes.empty() || !lattice_matrix_bytes.empty()) {
      if (auto s = LoadWordLattice(lattice_words_bytes, lattice_matrix_bytes, lattice); !s) {
        lattice_status = TableStatus::Error("word lattice: " + s.message);
      }
    }
  }
  return lattice_status;
}

}  // namespace orvi
