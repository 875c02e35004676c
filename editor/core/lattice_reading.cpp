#include "editor/core/lattice_reading.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>

#include "editor/core/run_reading.h"

namespace orvi {

namespace {

// The characters a word's kanji runs are made of: the ideographs, 々, 〆 and the small ヶ ヵ.
bool IsRunChar(char16_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || c == u'々' || c == u'〆' || c == u'ヶ' || c == u'ヵ';
}

constexpr bool IsNumeralDigit(char16_t c) {
  switch (c) {
    case u'一': case u'二': case u'三': case u'四': case u'五': case u'六': case u'七': case u'八':
    case u'九': case u'十': case u'百': case u'千': case u'万': case u'億': case u'兆':
      return true;
    default:
      return false;
  }
}

// The character class of c, as the unknown words are grouped by.
constexpr WordLattice::Class ClassOf(char16_t c) {
  using C = WordLattice::Class;
  if (c == 0x20 || c == 0x09 || c == 0x0B || c == 0x0A || c == 0xD0 || c == 0x3000) return C::kSpace;
  if (c < 0x80) {
    if (c >= u'0' && c <= u'9') return C::kNumeric;
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return C::kAlpha;
    if (c >= 0x21) return C::kSymbol;
    return C::kDefault;
  }
  if (c >= 0xA1 && c <= 0xBF) return C::kSymbol;
  if (c >= 0xC0 && c <= 0x236) return C::kAlpha;
  if (c >= 0x1E00 && c <= 0x1EF9) return C::kAlpha;
  if (c >= 0x374 && c <= 0x3FB) return C::kGreek;
  if (c >= 0x400 && c <= 0x50F) return C::kCyrillic;
  if (c >= 0x3041 && c <= 0x309F) return C::kHiragana;
  if ((c >= 0x30A1 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F)) {
    return C::kKatakana;
  }
  if (IsNumeralDigit(c)) return C::kKanjiNumeric;
  if ((c >= 0x2E80 && c <= 0x2FD5) || c == 0x3005 || c == 0x3007 || (c >= 0x3400 && c <= 0x4DBF) ||
      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) {
    return C::kKanji;
  }
  if (c >= 0xFF10 && c <= 0xFF19) return C::kNumeric;
  if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A)) return C::kAlpha;
  if ((c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF1F) || (c >= 0xFF3B && c <= 0xFF40) ||
      (c >= 0xFF5B && c <= 0xFF65) || (c >= 0xFFE0 && c <= 0xFFEF)) {
    return C::kSymbol;
  }
  if ((c >= 0x2070 && c <= 0x209F) || (c >= 0x2150 && c <= 0x218F)) return C::kNumeric;
  if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F)) return C::kSymbol;
  return C::kDefault;
}

// Every UTF-16 unit's class, worked out when the program is compiled: the lines' characters
// are looked up, not tested against every range.
constexpr std::array<WordLattice::Class, 0x10000> kClassOf = [] {
  std::array<WordLattice::Class, 0x10000> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = ClassOf(static_cast<char16_t>(c));
  return table;
}();

struct ClassRule {
  const char16_t* name;
  bool invoke;  // unknown words are made even where a lexicon word starts
  bool group;   // one unknown word takes the whole run of the class
  int length;   // and unknown words of 1 .. length characters are made too
};
constexpr ClassRule kRules[WordLattice::kClassCount] = {
    {u"DEFAULT", false, true, 0},  {u"SPACE", false, true, 0},    {u"KANJI", false, false, 2},
    {u"SYMBOL", true, true, 0},    {u"NUMERIC", true, true, 0},   {u"ALPHA", true, true, 0},
    {u"HIRAGANA", false, true, 2}, {u"KATAKANA", true, true, 2},  {u"KANJINUMERIC", true, true, 0},
    {u"GREEK", true, true, 0},     {u"CYRILLIC", true, true, 0}};

}  // namespace

namespace {

struct Node {
  std::int64_t total = 0;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t previous = -1;
  std::int32_t word = -1;  // lexicon word, or -1 for an unknown word
  std::int32_t next_ending = -1;  // the node that ended at `end` before this one
  std::uint16_t right = 0;
  // The last kana of the reading when the word ends in a kanji and the lexicon writes some word
  // as this one's surface followed by that kana (冠 かんむり: 冠り), else 0.
  char16_t tail = 0;
};
// Half a cache line: the walk writes one per word and reads them back through `next_ending`.
static_assert(sizeof(Node) == 32);

// The best way into a word with a given left id from the nodes ending where it starts, valid
// while `stamp` is the position's: one slot read instead of three arrays.
struct BestEntry {
  std::uint32_t stamp = 0;
  std::int32_t previous = -1;
  std::int64_t best = 0;
};

// What a word costs more when it starts with the `tail` of the word before it: that kana is
// then most likely the kanji's okurigana, read twice (冠 かんむり + り, 顕 あらわ + わした).
constexpr std::int64_t kDoubledKanaCost = 3000;

// Appends the pieces of a word of the path: the kanji runs of its surface with the readings of
// the word, one per run.
void AddWordPieces(const WordLattice& lattice, const WordLattice::Word& word, std::int32_t start,
                   std::vector<LatticePiece>& pieces) {
  const std::u16string_view surface(lattice.pool.data() + word.surface, word.surface_length);
  std::u16string_view readings(lattice.pool.data() + word.readings, word.readings_length);
  const bool known = readings != u"?";
  std::size_t k = 0;
  while (k < surface.size()) {
    if (!IsRunChar(surface[k])) {
      ++k;
      continue;
    }
    std::size_t m = k;
    while (m < surface.size() && IsRunChar(surface[m])) ++m;
    LatticePiece piece{start + static_cast<std::int32_t>(k), static_cast<std::int32_t>(m - k), {}};
    if (known) {
      const std::size_t bar = readings.find(u'|');
      const std::u16string_view r = readings.substr(0, bar);
      if (!r.empty()) piece.reading = std::u16string(r);
      readings = bar == std::u16string_view::npos ? std::u16string_view{} : readings.substr(bar + 1);
    }
    pieces.push_back(std::move(piece));
    k = m;
  }
}

// An unknown word of kanji is read kanji by kanji from the per-kanji table.
void AddUnknownPieces(const ReadingDictionary& dictionary, std::u16string_view line,
                      std::int32_t start, std::int32_t end, std::vector<LatticePiece>& pieces) {
  std::int32_t k = start;
  while (k < end) {
    if (!IsRunChar(line[static_cast<std::size_t>(k)])) {
      ++k;
      continue;
    }
    std::int32_t m = k;
    // As many iteration marks as the word right before has kanji repeat that word
    // (一歩々々: いっぽいっぽ).
    std::int32_t marks = 0;
    while (k + marks < end && line[static_cast<std::size_t>(k + marks)] == u'々') ++marks;
    if (marks > 0 && !pieces.empty() && pieces.back().start + pieces.back().length == k &&
        pieces.back().length == marks && pieces.back().reading) {
      pieces.push_back({k, marks, pieces.back().reading});
      k += marks;
      continue;
    }
    std::optional<std::u16string> reading = std::u16string();
    // The reading of the kanji before, which an iteration mark repeats: at the start of the
    // word, that of a one-kanji piece right before it.
    std::optional<std::u16string> before;
    if (!pieces.empty() && pieces.back().length == 1 && pieces.back().start + 1 == k) {
      before = pieces.back().reading;
    }
    while (m < end && IsRunChar(line[static_cast<std::size_t>(m)])) {
      const char16_t left = m > 0 ? line[static_cast<std::size_t>(m) - 1] : 0;
      const char16_t right =
          static_cast<std::size_t>(m) + 1 < line.size() ? line[static_cast<std::size_t>(m) + 1] : 0;
      const char16_t c = line[static_cast<std::size_t>(m)];
      auto r = c == u'々' ? before : KanjiFallbackReading(dictionary, left, right, c);
      if (c == u'々' && !r && m > 0 && IsRunChar(left) && left != u'々') {
        // The kanji before was read as part of a longer word, whose reading does not say
        // which kana are its own: the mark repeats that kanji's own reading.
        const char16_t before_left = m > 1 ? line[static_cast<std::size_t>(m) - 2] : 0;
        r = KanjiFallbackReading(dictionary, before_left, c, left);
      }
      before = r;
      if (reading && r) {
        reading->append(*r);
      } else {
        reading.reset();
      }
      ++m;
    }
    pieces.push_back({k, m - k, std::move(reading)});
    k = m;
  }
}

// The native readings of counts of days (二日: ふつか, not ににち), which no sound change of the
// numeral's own reading gives. 一日 is left out: it is いちにち as often as ついたち.
const char16_t* DayCount(std::u16string_view numeral) {
  static constexpr struct {
    const char16_t* numeral;
    const char16_t* reading;
  } kDays[] = {{u"二", u"ふつか"},   {u"三", u"みっか"},       {u"四", u"よっか"},
               {u"五", u"いつか"},   {u"六", u"むいか"},       {u"七", u"なのか"},
               {u"八", u"ようか"},   {u"九", u"ここのか"},     {u"十", u"とおか"},
               {u"十四", u"じゅうよっか"}, {u"二十", u"はつか"}, {u"二十四", u"にじゅうよっか"}};
  for (const auto& d : kDays) {
    if (numeral == d.numeral) return d.reading;
  }
  return nullptr;
}

// A numeral the path reads in several pieces (三 + 百 + 円) is read whole with its counter.
void JoinNumerals(std::u16string_view line, std::vector<LatticePiece>& pieces) {
  std::size_t p = 0;
  while (p < pieces.size()) {
    const auto a = static_cast<std::size_t>(pieces[p].start);
    std::size_t b = a;
    while (b < line.size() && IsNumeralChar(line[b])) ++b;
    if (b == a) {
      ++p;
      continue;
    }
    const char16_t counter = b < line.size() && IsCounterChar(line[b]) ? line[b] : 0;
    bool joined = false;
    for (int with_counter = counter ? 1 : 0; with_counter >= 0 && !joined; --with_counter) {
      const auto e = static_cast<std::int32_t>(b) + with_counter;
      std::size_t q = p;
      std::int32_t at = pieces[p].start;
      while (q < pieces.size() && pieces[q].start == at && at < e) {
        at += pieces[q].length;
        ++q;
      }
      if (at != e || q - p < 2) continue;
      auto r = ReadNumeral(line.substr(a, b - a), with_counter ? counter : 0);
      if (with_counter && counter == u'日') {
        if (auto day = DayCount(line.substr(a, b - a))) r = std::u16string(day);
      }
      if (!r) continue;
      pieces[p] = {static_cast<std::int32_t>(a), e - static_cast<std::int32_t>(a), *r};
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(p) + 1,
                   pieces.begin() + static_cast<std::ptrdiff_t>(q));
      joined = true;
    }
    ++p;
  }
}

// Reads the iteration marks the path left without a kana reading (the lexicon writes some mark
// words with the mark itself as their reading): as many marks as the piece right before has
// kanji repeat its reading (一歩々々: いっぽいっぽ); a mark after a kanji read as part of a
// longer word repeats that kanji's own reading.
void ReadIterationMarks(const ReadingDictionary& dictionary, std::u16string_view line,
                        std::vector<LatticePiece>& pieces) {
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    LatticePiece& piece = pieces[p];
    const auto a = static_cast<std::size_t>(piece.start);
    const auto len = static_cast<std::size_t>(piece.length);
    if (piece.reading && std::none_of(piece.reading->begin(), piece.reading->end(), IsRunChar)) {
      continue;
    }
    if (line.substr(a, len).find_first_not_of(u'々') != std::u16string_view::npos) {
      // Some other piece whose reading holds a kanji: no reading.
      if (piece.reading) piece.reading.reset();
      continue;
    }
    piece.reading.reset();
    if (p > 0 && pieces[p - 1].start + pieces[p - 1].length == piece.start &&
        pieces[p - 1].length == piece.length && pieces[p - 1].reading) {
      piece.reading = pieces[p - 1].reading;
    } else if (len == 1 && a > 0 && IsRunChar(line[a - 1]) && line[a - 1] != u'々') {
      piece.reading = KanjiFallbackReading(dictionary, a > 1 ? line[a - 2] : 0, u'々', line[a - 1]);
    }
  }
}

// A surface found in the line: the trie node of line[start, end), whose words are those with
// exactly that text as their surface.
// Its words are noted as the walk reads them from the node, so that adding them does not read
// the node again, long after the walk left it.
struct Match {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::uint32_t node = 0;
  std::uint32_t words = 0;  // the node's words: [words, words + word_count)
  std::uint32_t word_count = 0;
};

// How many positions of a line have their trie walks interleaved.
constexpr int kWalks = 32;

// Finds the surfaces starting at every position of the line: `matches` gets them grouped by
// start, shorter first, the group of position i being [first[i], first[i + 1]).
// Following the trie waits on memory at every step, and each position's walk depends only on
// the line; so several positions are walked in turn, one step each, every step fetching ahead
// what that walk reads next. Their cache misses then overlap instead of following one another.
void FindSurfaces(const WordLattice& lattice, std::u16string_view line,
                  std::vector<Match>& matches, std::vector<std::uint32_t>& first) {
  const auto n = static_cast<std::int32_t>(line.size());
  thread_local std::vector<Match> found;
  found.clear();
  // The walks go in rounds of two steps, each step taken by all of them in turn: read the
  // node, then find its child; so every walk of a step does the same work, and its branches
  // are foreseeable.
  struct Walk {
    std::int32_t start;
    std::int32_t k;       // the node's prefix is line[start, k]
    std::uint32_t node;
  };
  Walk walks[kWalks];
  int active = 0;
  std::int32_t next_start = 0;
  const std::size_t mask = lattice.trie_edges.empty() ? 0 : lattice.trie_edges.size() - 1;
  auto begin = [&](Walk& w) {
    while (next_start < n) {
      const std::int32_t s = next_start++;
      const std::uint32_t node = lattice.trie_root[line[static_cast<std::size_t>(s)]];
      if (node == 0) continue;
      __builtin_prefetch(lattice.trie.data() + node);
      w = {s, s, node};
      return true;
    }
    return false;
  };
  while (active < kWalks && begin(walks[active])) ++active;
  while (active > 0) {
    // Read each walk's node: note its words, and fetch what the search for its child reads.
    int kept = 0;
    for (int a = 0; a < active; ++a) {
      const Walk w = walks[a];
      const WordLattice::TrieNode& t = lattice.trie[w.node];
      if (t.word_count != 0) {
        __builtin_prefetch(lattice.tokens.data() + t.words);
        found.push_back({w.start, w.k + 1, w.node, t.words, t.word_count});
      }
      if (w.k + 1 == n || t.child_count == 0) continue;
      const char16_t c = line[static_cast<std::size_t>(w.k) + 1];
      if (t.child_count > WordLattice::kNarrowNode) {
        __builtin_prefetch(lattice.trie_edges.data() + (WordLattice::EdgeSlot(w.node, c) & mask));
      } else {
        __builtin_prefetch(lattice.trie.data() + t.children);
      }
      walks[kept++] = w;
    }
    active = kept;
    // Find each walk's child, and fetch it.
    kept = 0;
    for (int a = 0; a < active; ++a) {
      Walk w = walks[a];
      ++w.k;
      w.node = lattice.Child(w.node, line[static_cast<std::size_t>(w.k)]);
      if (w.node == 0) continue;
      __builtin_prefetch(lattice.trie.data() + w.node);
      walks[kept++] = w;
    }
    active = kept;
    while (active < kWalks && begin(walks[active])) ++active;
  }
  // Group by start, keeping each walk's order (shorter first).
  first.assign(line.size() + 1, 0);
  for (const Match& m : found) ++first[static_cast<std::size_t>(m.start) + 1];
  for (std::size_t i = 1; i <= line.size(); ++i) first[i] += first[i - 1];
  matches.resize(found.size());
  thread_local std::vector<std::uint32_t> fill;
  fill.assign(first.begin(), first.end() - 1);
  for (const Match& m : found) matches[fill[static_cast<std::size_t>(m.start)]++] = m;
}

}  // namespace

std::vector<LatticePiece> ReadLineWithLattice(const ReadingDictionary& dictionary,
                                              std::u16string_view line) {
  const WordLattice& lattice = dictionary.lattice;
  std::vector<LatticePiece> pieces;
  if (!lattice.loaded() || line.empty()) return pieces;
  const auto n = static_cast<std::int32_t>(line.size());
  // The nodes of the line and, per position, the last node ending there (each node links to
  // the one that ended there before it); kept between lines so that a line allocates nothing.
  thread_local std::vector<Node> nodes;
  thread_local std::vector<std::int32_t> last_ending;
  nodes.clear();
  last_ending.assign(line.size() + 1, -1);
  nodes.push_back({});  // the start of the line: context id 0
  last_ending[0] = 0;
  // The best way into a word depends only on where it starts and on its left id: the words
  // starting at one position share the nodes before them and their first character. So each
  // left id's best predecessor is sought once per position, and the words and unknown words
  // sharing that id (most of them) take it from here. An entry is valid while its stamp is the
  // position's.
  thread_local std::vector<BestEntry> seen;
  thread_local std::uint32_t stamp = 0;
  if (seen.size() != lattice.columns) {
    seen.assign(lattice.columns, BestEntry{});
    stamp = 0;
  }
  // The nodes ending where the words being added start, latest first, laid out for the search
  // for the best of them: their totals (with what reading their tail twice costs the words
  // here, which all start with the same character), right ids and node numbers.
  thread_local std::vector<std::int64_t> entering_total;
  thread_local std::vector<std::uint16_t> entering_right;
  thread_local std::vector<std::int32_t> entering_node;
  // The best way into a word with left id `left` from the nodes entering the position. Its
  // costs are not fetched ahead: the columns the lines read mostly stay in the caches, and
  // going over the words once more to fetch them cost more time than it saved.
  auto best_into = [&](std::uint16_t left, BestEntry& entry) {
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    std::int32_t previous = -1;
    const std::int16_t* costs = lattice.matrix.data() + static_cast<std::size_t>(left) * lattice.rows;
    const std::size_t count = entering_right.size();
    for (std::size_t j = 0; j < count; ++j) {
      const std::int64_t total = entering_total[j] + costs[entering_right[j]];
      if (total <= best) {  // on a tie the node that ended there first
        best = total;
        previous = static_cast<std::int32_t>(j);
      }
    }
    if (previous >= 0) previous = entering_node[static_cast<std::size_t>(previous)];
    entry = {stamp, previous, best};
  };
  auto add = [&](std::int32_t start, std::int32_t end, std::uint16_t left, std::uint16_t right,
                 std::int32_t cost, std::int32_t word, char16_t reading_end,
                 std::uint32_t trie_node) {
    BestEntry& entry = seen[left];
    if (entry.stamp != stamp) best_into(left, entry);
    // Written in place, field by field: a node put together on the stack and copied would be
    // read back as wider words than it was written in, which the processor cannot forward.
    const auto at = static_cast<std::int32_t>(nodes.size());
    Node& node = nodes.emplace_back();
    node.total = entry.best + cost;
    node.start = start;
    node.end = end;
    node.previous = entry.previous;
    node.word = word;
    node.next_ending = last_ending[static_cast<std::size_t>(end)];
    node.right = right;
    node.tail = 0;
    if (reading_end != 0 && end < n && reading_end == line[static_cast<std::size_t>(end)]) {
      // Does a word start with this one's surface followed by `reading_end`?
      if (lattice.Child(trie_node, reading_end) != 0) node.tail = reading_end;
    }
    last_ending[static_cast<std::size_t>(end)] = at;
  };

  thread_local std::vector<Match> matches;
  thread_local std::vector<std::uint32_t> first_match;
  FindSurfaces(lattice, line, matches, first_match);
  // The character class of each position and how long the run of that class is from there,
  // found once from the line's end: the unknown words of a position need its run, and finding
  // it afresh at every position of a long run would go over that run again and again.
  thread_local std::vector<WordLattice::Class> classes;
  thread_local std::vector<std::int32_t> class_run;
  classes.resize(line.size());
  class_run.resize(line.size());
  for (std::size_t k = line.size(); k-- > 0;) {
    classes[k] = kClassOf[line[k]];
    class_run[k] = k + 1 < line.size() && classes[k + 1] == classes[k] ? class_run[k + 1] + 1 : 1;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    if (last_ending[static_cast<std::size_t>(i)] < 0) continue;
    const std::span<const Match> here(matches.data() + first_match[static_cast<std::size_t>(i)],
                                      matches.data() + first_match[static_cast<std::size_t>(i) + 1]);
    if (++stamp == 0) {  // the stamps wrapped: forget every entry
      std::fill(seen.begin(), seen.end(), BestEntry{});
      stamp = 1;
    }
    entering_total.clear();
    entering_right.clear();
    entering_node.clear();
    const char16_t first = line[static_cast<std::size_t>(i)];
    for (std::int32_t k = last_ending[static_cast<std::size_t>(i)]; k >= 0;
         k = nodes[static_cast<std::size_t>(k)].next_ending) {
      const Node& before = nodes[static_cast<std::size_t>(k)];
      entering_total.push_back(before.total + (before.tail == first ? kDoubledKanaCost : 0));
      entering_right.push_back(before.right);
      entering_node.push_back(k);
    }
    bool found = false;
    for (const Match& m : here) {
      for (std::uint32_t w = m.words; w < m.words + m.word_count; ++w) {
        const WordLattice::Token& token = lattice.tokens[w];
        add(i, m.end, token.left, token.right, token.cost, static_cast<std::int32_t>(w),
            token.reading_end, m.node);
        found = true;
      }
    }
    const WordLattice::Class c = classes[static_cast<std::size_t>(i)];
    const ClassRule& rule = kRules[c];
    if (found && !rule.invoke) continue;
    const auto& entries = lattice.unknown[c].empty() ? lattice.unknown[WordLattice::kDefault]
                                                     : lattice.unknown[c];
    const std::int32_t run = class_run[static_cast<std::size_t>(i)];
    std::int32_t lengths[4];
    int count = 0;
    if (rule.group) lengths[count++] = run;
    for (std::int32_t len = 1; len <= rule.length && len <= run; ++len) {
      if (!(rule.group && len == run)) lengths[count++] = len;
    }
    if (count == 0) lengths[count++] = 1;
    for (int l = 0; l < count; ++l) {
      for (const auto& u : entries) add(i, i + lengths[l], u.left, u.right, u.cost, -1, 0, 0);
    }
  }

  // The end of the line: context id 0.
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  std::int32_t last = -1;
  for (std::int32_t k = last_ending[line.size()]; k >= 0;
       k = nodes[static_cast<std::size_t>(k)].next_ending) {
    const Node& before = nodes[static_cast<std::size_t>(k)];
    const std::int64_t total = before.total + lattice.Connection(before.right, 0);
    if (total <= best) {  // on a tie the node that ended there first
      best = total;
      last = k;
    }
  }
  thread_local std::vector<std::int32_t> path;
  path.clear();
  for (std::int32_t k = last; k > 0; k = nodes[static_cast<std::size_t>(k)].previous) path.push_back(k);
  std::reverse(path.begin(), path.end());
  // The path's words are read off below, each from its record and the pool: fetch the records,
  // then their texts, ahead, so that these misses overlap too.
  for (const std::int32_t k : path) {
    const std::int32_t word = nodes[static_cast<std::size_t>(k)].word;
    if (word >= 0) __builtin_prefetch(lattice.words.data() + word);
  }
  for (const std::int32_t k : path) {
    const std::int32_t word = nodes[static_cast<std::size_t>(k)].word;
    if (word < 0) continue;
    const WordLattice::Word& w = lattice.words[static_cast<std::size_t>(word)];
    __builtin_prefetch(lattice.pool.data() + w.surface);
    __builtin_prefetch(lattice.pool.data() + w.readings);
  }
  // Most words give one piece: room for them is made at once, not by growing.
  pieces.reserve(path.size() + path.size() / 2);
  for (const std::int32_t k : path) {
    const Node& node = nodes[static_cast<std::size_t>(k)];
    if (node.word >= 0) {
      AddWordPieces(lattice, lattice.words[static_cast<std::size_t>(node.word)], node.start, pieces);
    } else {
      AddUnknownPieces(dictionary, line, node.start, node.end, pieces);
    }
  }
  JoinNumerals(line, pieces);
  ReadIterationMarks(dictionary, line, pieces);
  return pieces;
}

std::optional<std::u16string> LatticeRunReading(const std::vector<LatticePiece>& pieces,
                                                std::int32_t start, std::int32_t length) {
  auto it = std::lower_bound(pieces.begin(), pieces.end(), start,
                             [](const LatticePiece& p, std::int32_t s) { return p.start < s; });
  std::u16string out;
  std::int32_t at = start;
  while (at < start + length) {
    if (it == pieces.end() || it->start != at || !it->reading) return std::nullopt;
    out += *it->reading;
    at += it->length;
    ++it;
  }
  if (at != start + length) return std::nullopt;
  return out;
}

std::int32_t LatticeCoveredLength(const std::vector<LatticePiece>& pieces, std::int32_t start,
                                  std::int32_t length) {
  auto it = std::lower_bound(pieces.begin(), pieces.end(), start,
                             [](const LatticePiece& p, std::int32_t s) { return p.start < s; });
  std::int32_t at = start;
  while (it != pieces.end() && it->start == at && it->reading && at + it->length <= start + length) {
    at += it->length;
    ++it;
  }
  return at - start;
}

}  // namespace orvi
