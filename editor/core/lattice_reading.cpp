#include "editor/core/lattice_reading.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "editor/core/run_reading.h"

namespace orvi {

namespace {

// The characters a word's kanji runs are made of: the ideographs, 々, 〆 and the small ヶ ヵ.
bool IsRunChar(char16_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || c == u'々' || c == u'〆' || c == u'ヶ' || c == u'ヵ';
}

bool IsNumeralDigit(char16_t c) {
  return std::u16string_view(u"一二三四五六七八九十百千万億兆").find(c) != std::u16string_view::npos;
}

// The character class of c, as the unknown words are grouped by.
WordLattice::Class ClassOf(char16_t c) {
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

TableStatus IndexFirstCharacters(WordLattice& lattice) {
  lattice.first_of.assign(0x10001, 0);
  lattice.heads.resize(lattice.words.size());
  for (std::size_t k = 0; k < lattice.words.size(); ++k) {
    const auto& w = lattice.words[k];
    ++lattice.first_of[lattice.pool[w.surface] + 1u];
    std::uint64_t head = 0;
    for (std::size_t d = 1; d <= WordLattice::kHeadDepth && d < w.surface_length; ++d) {
      head |= std::uint64_t{lattice.pool[w.surface + d] + 1u} << (17 * (d - 1));
    }
    lattice.heads[k] = head;
  }
  for (std::size_t c = 1; c < lattice.first_of.size(); ++c) {
    lattice.first_of[c] += lattice.first_of[c - 1];
  }
  return TableStatus::Ok();
}

TableStatus Fail(WordLattice& lattice, std::string message) {
  lattice = WordLattice{};
  return TableStatus::Error(std::move(message));
}

}  // namespace

TableStatus LoadWordLattice(std::span<const unsigned char> words_bytes,
                            std::span<const unsigned char> matrix_bytes, WordLattice& lattice) {
  lattice = WordLattice{};
  {
    std::vector<std::uint8_t> bytes;
    if (auto s = UnpackLzmaAlone(matrix_bytes, bytes); !s) return Fail(lattice, "matrix: " + s.message);
    if (bytes.size() < 4) return Fail(lattice, "matrix: shorter than its header");
    lattice.rows = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    lattice.columns = static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
    const std::size_t rows = lattice.rows;
    const std::size_t columns = lattice.columns;
    if (rows * columns == 0 || bytes.size() != 4 + rows * columns * 2) {
      return Fail(lattice, "matrix: size does not match");
    }
    // Stored row by row (right id of the word before); kept column by column.
    lattice.matrix.resize(rows * columns);
    const std::uint8_t* cell = bytes.data() + 4;
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < columns; ++c, cell += 2) {
        lattice.matrix[c * rows + r] =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(cell[0] | (cell[1] << 8)));
      }
    }
  }

  std::u16string text;
  if (auto s = UnpackLzmaAlone(words_bytes, text); !s) return Fail(lattice, "words: " + s.message);
  std::u16string_view rest = text;
  if (rest.empty() || rest[0] != 0xFEFF) return Fail(lattice, "words: no byte-order mark");
  rest.remove_prefix(1);
  auto next_line = [&rest](std::u16string_view& line) {
    const std::size_t lf = rest.find(u'\n');
    if (lf == std::u16string_view::npos) return false;
    line = rest.substr(0, lf);
    rest.remove_prefix(lf + 1);
    return true;
  };
  std::u16string_view line;
  if (!next_line(line) || !line.starts_with(u"lattice ")) return Fail(lattice, "words: no header");
  line.remove_prefix(8);
  const std::size_t blank = line.find(u' ');
  long unknown_count = 0;
  long word_count = 0;
  if (blank == std::u16string_view::npos || !ParseInt(line.substr(0, blank), unknown_count) ||
      !ParseInt(line.substr(blank + 1), word_count) || unknown_count < 0 || word_count <= 0) {
    return Fail(lattice, "words: bad header");
  }
  lattice.pool.reserve(text.size() / 2);
  lattice.words.reserve(static_cast<std::size_t>(word_count));
  for (long k = 0; k < unknown_count + word_count; ++k) {
    std::u16string_view f[5];
    long left = 0, right = 0, cost = 0;
    if (!next_line(line) || !SplitFields(line, f, 5) || !ParseInt(f[2], left) ||
        !ParseInt(f[3], right) || !ParseInt(f[4], cost) || f[0].empty() ||
        f[0].size() > 0xFFFF || f[1].size() > 0xFFFF || left < 0 || left >= lattice.columns ||
        right < 0 || right >= lattice.rows || cost < -32768 || cost > 32767) {
      return Fail(lattice, "words: bad line " + std::to_string(k + 2));
    }
    if (k < unknown_count) {
      if (f[0][0] != u'!') return Fail(lattice, "words: bad unknown-word line");
      for (int c = 0; c < WordLattice::kClassCount; ++c) {
        if (f[0].substr(1) == kRules[c].name) {
          lattice.unknown[c].push_back({static_cast<std::uint16_t>(left),
                                        static_cast<std::uint16_t>(right),
                                        static_cast<std::int16_t>(cost)});
        }
      }
      continue;
    }
    WordLattice::Word w;
    w.surface = static_cast<std::uint32_t>(lattice.pool.size());
    w.surface_length = static_cast<std::uint16_t>(f[0].size());
    lattice.pool.append(f[0]);
    w.readings = static_cast<std::uint32_t>(lattice.pool.size());
    w.readings_length = static_cast<std::uint16_t>(f[1].size());
    lattice.pool.append(f[1]);
    w.left = static_cast<std::uint16_t>(left);
    w.right = static_cast<std::uint16_t>(right);
    w.cost = static_cast<std::int16_t>(cost);
    if (!f[1].empty() && f[1].back() != u'?' && IsRunChar(f[0].back())) {
      w.reading_end = f[1].back();
    }
    if (!lattice.words.empty()) {
      const auto& before = lattice.words.back();
      if (std::u16string_view(lattice.pool.data() + before.surface, before.surface_length) >
          f[0]) {
        return Fail(lattice, "words: not sorted at line " + std::to_string(k + 2));
      }
    }
    lattice.words.push_back(w);
  }
  if (lattice.unknown[WordLattice::kDefault].empty()) return Fail(lattice, "words: no unknown-word entry for DEFAULT");
  return IndexFirstCharacters(lattice);
}

const TableStatus& ReadingDictionary::EnsureLattice() const {
  if (!lattice_tried) {
    lattice_tried = true;
    if (!lattice_words_bytes.empty() || !lattice_matrix_bytes.empty()) {
      if (auto s = LoadWordLattice(lattice_words_bytes, lattice_matrix_bytes, lattice); !s) {
        lattice_status = TableStatus::Error("word lattice: " + s.message);
      }
    }
  }
  return lattice_status;
}

namespace {

struct Node {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::uint16_t left = 0;
  std::uint16_t right = 0;
  std::int32_t cost = 0;
  std::int64_t total = 0;
  std::int32_t previous = -1;
  std::int32_t word = -1;  // lexicon word, or -1 for an unknown word
  std::int32_t next_ending = -1;  // the node that ended at `end` before this one
  // The last kana of the reading when the word ends in a kanji and the lexicon writes some word
  // as this one's surface followed by that kana (冠 かんむり: 冠り), else 0.
  char16_t tail = 0;
};

// What a word costs more when it starts with the `tail` of the word before it: that kana is
// then most likely the kanji's okurigana, read twice (冠 かんむり + り, 顕 あらわ + わした).
constexpr std::int64_t kDoubledKanaCost = 3000;

// Narrows [lo, hi), words whose surfaces all start with the same `depth` characters, to those
// whose next character is c. In such a range the surfaces exactly `depth` long sort first and
// the rest by that next character, so two binary searches find the group.
void Narrow(const WordLattice& lattice, std::size_t depth, char16_t c, std::uint32_t& lo,
            std::uint32_t& hi) {
  // 0 for a surface that ends at `depth`, else its next character plus one.
  auto key = [&](std::uint32_t w) -> std::uint32_t {
    if (depth <= WordLattice::kHeadDepth) {
      return static_cast<std::uint32_t>(lattice.heads[w] >> (17 * (depth - 1))) & 0x1FFFFu;
    }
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
  auto add = [&](std::int32_t start, std::int32_t end, std::uint16_t left, std::uint16_t right,
                 std::int32_t cost, std::int32_t word, std::uint32_t lo, std::uint32_t hi) {
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    std::int32_t previous = -1;
    const char16_t first = line[static_cast<std::size_t>(start)];
    for (std::int32_t k = last_ending[static_cast<std::size_t>(start)]; k >= 0;
         k = nodes[static_cast<std::size_t>(k)].next_ending) {
      const Node& before = nodes[static_cast<std::size_t>(k)];
      std::int64_t total = before.total + lattice.Connection(before.right, left);
      if (before.tail == first) total += kDoubledKanaCost;
      if (total <= best) {  // on a tie the node that ended there first
        best = total;
        previous = k;
      }
    }
    Node node{start, end, left, right, cost, best + cost, previous, word,
              last_ending[static_cast<std::size_t>(end)], 0};
    if (word >= 0 && end < n) {
      const auto& w = lattice.words[static_cast<std::size_t>(word)];
      const char16_t last = w.reading_end;
      if (last != 0 && last == line[static_cast<std::size_t>(end)]) {
        // [lo, hi) are the words starting with this one's surface: does one go on with `last`?
        Narrow(lattice, w.surface_length, last, lo, hi);
        if (lo < hi) node.tail = last;
      }
    }
    last_ending[static_cast<std::size_t>(end)] = static_cast<std::int32_t>(nodes.size());
    nodes.push_back(node);
  };

  for (std::int32_t i = 0; i < n; ++i) {
    if (last_ending[static_cast<std::size_t>(i)] < 0) continue;
    bool found = false;
    // [lo, hi): the words whose surfaces start with line[i, k]; those exactly that long first.
    const char16_t head = line[static_cast<std::size_t>(i)];
    std::uint32_t lo = lattice.first_of[head];
    std::uint32_t hi = lattice.first_of[head + 1u];
    for (std::int32_t k = i; lo < hi;) {
      const auto length = static_cast<std::size_t>(k - i + 1);
      std::uint32_t w = lo;
      for (; w < hi && lattice.words[w].surface_length == length; ++w) {
        const auto& word = lattice.words[w];
        add(i, k + 1, word.left, word.right, word.cost, static_cast<std::int32_t>(w), lo, hi);
        found = true;
      }
      if (++k == n) break;
      Narrow(lattice, length, line[static_cast<std::size_t>(k)], lo, hi);
    }
    const WordLattice::Class c = ClassOf(line[static_cast<std::size_t>(i)]);
    const ClassRule& rule = kRules[c];
    if (found && !rule.invoke) continue;
    const auto& entries = lattice.unknown[c].empty() ? lattice.unknown[WordLattice::kDefault]
                                                     : lattice.unknown[c];
    std::int32_t run = 1;
    while (i + run < n && ClassOf(line[static_cast<std::size_t>(i + run)]) == c) ++run;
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
  std::vector<std::int32_t> path;
  for (std::int32_t k = last; k > 0; k = nodes[static_cast<std::size_t>(k)].previous) path.push_back(k);
  std::reverse(path.begin(), path.end());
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
