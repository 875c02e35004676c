#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvi {

// The word lattice's lexicon and connection costs: every word of the lexicon with its context
// ids, its word cost and the readings of its kanji runs; the unknown-word entries of each
// character class; and the cost of each pair of neighbouring context ids. Left empty, Auto
// notation walks the reading tables.
//
// The arrays are views: over the compiled tables mapped from disk (read in place, nothing
// copied), or over `owned`, which LoadWordLattice fills from the packed sources. Copying a
// lattice copies the views and shares what they look at.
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
  std::u16string_view pool;
  std::span<const Word> words;  // sorted by surface
  // What the walk over a line reads of each word, at the same index as `words`, packed so that
  // more of them stay in the processor's caches.
  struct Token {
    std::uint16_t left = 0;
    std::uint16_t right = 0;
    std::int16_t cost = 0;
    char16_t reading_end = 0;
  };
  std::span<const Token> tokens;
  std::span<const Unknown> unknown[kClassCount];
  std::uint16_t rows = 0;  // right ids of the word before
  std::uint16_t columns = 0;  // left ids of the word after
  // The cost of right id r followed by left id l at [l * rows + r]: the costs one word is
  // weighed with against every word ending before it lie together.
  std::span<const std::int16_t> matrix;
  // The words whose surfaces start with the character c are [first_of[c], first_of[c + 1]);
  // from there the words starting with a longer text are narrowed down character by character
  // (FindWords), since sorting keeps each such group together. The walk over a line follows
  // the trie below instead.
  std::span<const std::uint32_t> first_of;
  // The surfaces as a trie, which the walk over a line follows one character per step. Node 0
  // is the root (the empty prefix); the children of a node are consecutive nodes sorted by
  // their last character (`label`), so that the search for one reads the nodes it may go on to;
  // `trie_root[c]` is the root's child for c, or 0.
  struct TrieNode {
    std::uint32_t children = 0;     // the first child
    std::uint32_t words = 0;        // the words whose surface is the node's prefix:
    std::uint16_t word_count = 0;   // [words, words + word_count) of `words`
    std::uint16_t child_count = 0;  // (the root's are in trie_root)
    char16_t label = 0;             // the prefix's last character
    std::uint16_t unused = 0;
  };
  std::span<const TrieNode> trie;
  // The children of the nodes with more than kNarrowNode of them (most follow a first kanji),
  // hashed by parent and character, so that finding one reads one slot instead of searching
  // many nodes: open addressing, a power of two slots, parent 0 marking an empty slot.
  struct TrieEdge {
    std::uint32_t parent = 0;
    std::uint32_t child = 0;
    char16_t label = 0;
    std::uint16_t unused = 0;
  };
  std::span<const TrieEdge> trie_edges;
  static constexpr std::uint32_t kNarrowNode = 8;
  static std::uint32_t EdgeSlot(std::uint32_t parent, char16_t c) {
    std::uint64_t h = (std::uint64_t{parent} << 16 | c) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::uint32_t>(h >> 32);
  }
  std::span<const std::uint32_t> trie_root;

  // The arrays of a lattice built in memory (LoadWordLattice); empty for a mapped one.
  struct Storage {
    std::u16string pool;
    std::vector<Word> words;
    std::vector<Token> tokens;
    std::vector<Unknown> unknown[kClassCount];
    std::vector<std::int16_t> matrix;
    std::vector<std::uint32_t> first_of;
    std::vector<TrieNode> trie;
    std::vector<TrieEdge> trie_edges;
    std::vector<std::uint32_t> trie_root;
  };
  std::shared_ptr<const Storage> owned;

  bool loaded() const {
    return !words.empty() && !matrix.empty() && !trie.empty() && tokens.size() == words.size();
  }
  int Connection(std::uint16_t right_id, std::uint16_t left_id) const {
    return matrix[static_cast<std::size_t>(left_id) * rows + right_id];
  }
  // The child of trie node `node` for the character c, or 0 when no surface goes on so.
  std::uint32_t Child(std::uint32_t node, char16_t c) const {
    if (node == 0) return trie_root[c];
    const TrieNode& t = trie[node];
    if (t.child_count > kNarrowNode) {
      const std::size_t mask = trie_edges.size() - 1;
      for (std::size_t k = EdgeSlot(node, c) & mask; trie_edges[k].parent != 0; k = (k + 1) & mask) {
        if (trie_edges[k].parent == node && trie_edges[k].label == c) return trie_edges[k].child;
      }
      return 0;
    }
    const TrieNode* children = trie.data() + t.children;
    for (std::uint32_t k = 0; k < t.child_count; ++k) {
      if (children[k].label >= c) return children[k].label == c ? t.children + k : 0;
    }
    return 0;
  }
  // Points the views at `storage` and keeps it.
  void Adopt(std::shared_ptr<const Storage> storage);
};

// Narrows [lo, hi), words whose surfaces all start with the same `depth` characters, to those
// whose next character is c. In such a range the surfaces exactly `depth` long sort first and
// the rest by that next character, so two binary searches find the group.
inline void FindWords(const WordLattice& lattice, std::size_t depth, char16_t c,
                      std::uint32_t& lo, std::uint32_t& hi) {
  // 0 for a surface that ends at `depth`, else its next character plus one.
  auto key = [&](std::uint32_t w) -> std::uint32_t {
    const auto& word = lattice.words[w];
    return word.surface_length > depth ? lattice.pool[word.surface + depth] + 1u : 0u;
  };
  const std::uint32_t want = c + 1u;
  std::uint32_t a = lo;
  std::uint32_t b = hi;
  while (a < b) {  // first word whose key is not below want
    const std::uint32_t m = a + (b - a) / 2;
    if (key(m) < want) a = m + 1; else b = m;
  }
  std::uint32_t e = hi;
  b = a;
  while (b < e) {  // first word whose key is above want
    const std::uint32_t m = b + (e - b) / 2;
    if (key(m) <= want) b = m + 1; else e = m;
  }
  lo = a;
  hi = b;
}

}  // namespace orvi
