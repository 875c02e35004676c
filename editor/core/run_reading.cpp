/*
 * Turns runs of kanji into kana readings from a reading dictionary, with rules of their own for
 * numerals and the counters after them. ParseNumeral breaks a kanji numeral into spoken pieces,
 * and ReadNumeralParts then changes the last piece and the counter's reading by gemination,
 * voicing and digit shifts; CounterAfterDigits rewrites Arabic digits as a kanji numeral so that
 * the same rules give the counter's reading. FirstPieceOfRun picks the cheapest split of a run
 * into numeral pieces, dictionary words and single characters, and ReadRunWhole keeps taking first
 * pieces and reads each through PieceReading. PieceReading tries a suffix reading, a compound
 * on-reading, the best dictionary reading and the kanji table, in that order. SmallKeRunReading
 * splits a run at small ke marks and reads the parts whole.
 */
#include "editor/core/run_reading.h"

#include <array>
#include <vector>

#include "common/kanji.h"

namespace orvi {

namespace {

// --- numerals -----------------------------------------------------------------------------

int DigitValue(char16_t c) {
  // Answers -1 for anything but a kanji digit; ParseNumeral and IsNumeralChar test the answer with
  // >= 0.
  switch (c) {
    case u'〇': return 0;
    case u'一': return 1;
    case u'二': return 2;
    case u'三': return 3;
    case u'四': return 4;
    case u'五': return 5;
    case u'六': return 6;
    case u'七': return 7;
    case u'八': return 8;
    case u'九': return 9;
    default: return -1;
  }
}

// 十 百 千 rank 1 to 3, 万 億 兆 rank 1 to 3 among the large units; 0 for anything else.
int SmallUnitRank(char16_t c) { return c == u'十' ? 1 : c == u'百' ? 2 : c == u'千' ? 3 : 0; }
int LargeUnitRank(char16_t c) { return c == u'万' ? 1 : c == u'億' ? 2 : c == u'兆' ? 3 : 0; }

// Indexed by digit value. ParseNumeral indexes it only with 1 to 9, because a pending 0 is refused
// or left unspoken before any lookup.
const char16_t* const kDigitReadings[] = {u"ぜろ", u"いち", u"に", u"さん", u"よん",
                                          u"ご",   u"ろく", u"なな", u"はち", u"きゅう"};

// A numeral's reading as pieces, so that a counter can change the last one. `last` tells what
// the last piece stands for: a digit 1 to 9, or 10, 100, 1000, 10^4, 10^8, 10^12.
struct NumeralPieces {
  // Concatenated by Joined; ReadNumeralParts may rewrite only the last piece.
  std::vector<std::u16string> pieces;
  // ReadNumeralParts tests this, not the text, to pick the counter rule: 三百 gives 100 and 十四 gives
  // 4.
  long long last = 0;
  // True only for one digit with no unit, such as 三; 三十 and 十 are false.
  bool single_digit = false;
};

// いち -> いっ, はち -> はっ, じゅう -> じゅっ, ろく -> ろっ, ひゃく -> ひゃっ: the forms
// before a voiceless consonant. False when the piece has no such form.
bool Geminate(std::u16string& piece) {
  if (piece == u"いち" || piece == u"はち" || piece == u"ろく" || piece == u"ひゃく") {
    piece.back() = u'っ';
    return true;
  }
  if (piece == u"じゅう") {
    piece = u"じゅっ";
    return true;
  }
  return false;
}

// Reads left to right. `pending` holds a digit waiting for its unit, -1 for none. `last_small` and
// `last_large` start at 4, above every rank, so units must fall strictly within a section and
// sections must fall from 兆 to 万. `section` records whether the current section has any spoken
// content. Trace of 二千六: に, then せん with last 1000, then 六 is pending and flushed at the end as ろく
// with last 6.
std::optional<NumeralPieces> ParseNumeral(std::u16string_view numeral) {
  NumeralPieces out;
  int last_large = 4;
  int last_small = 4;
  int pending = -1;
  bool section = false;
  bool any_unit = false;
  int digits = 0;
  // Speaks a pending digit 1 to 9 and answers true. It answers true with no piece when nothing is
  // pending, and false only for a pending 〇, which therefore can never end a numeral or stand
  // before a large unit.
  auto emit_units = [&]() {
    if (pending <= 0) return pending != 0;
    out.pieces.emplace_back(kDigitReadings[pending]);
    out.last = pending;
    section = true;
    pending = -1;
    return true;
  };
  for (char16_t c : numeral) {
    if (const int d = DigitValue(c); d >= 0) {
      if (pending != -1) return std::nullopt;  // two digits in a row: not a counted numeral
      if (last_small == 0) return std::nullopt;
      pending = d;
      ++digits;
    } else if (const int r = SmallUnitRank(c); r > 0) {
      // Refuses a unit not below the previous one in its section (十百, 百百) and a unit after 〇 (〇十).
      if (r >= last_small || pending == 0) return std::nullopt;
      // A bare unit counts as one but the one is not spoken: 十 is じゅう, not いちじゅう.
      const int d = pending < 0 ? 1 : pending;
      pending = -1;
      if (r == 1) {
        if (d != 1) out.pieces.emplace_back(kDigitReadings[d]);
        out.pieces.emplace_back(u"じゅう");
        out.last = 10;
      } else if (r == 2) {
        if (d == 3) {
          out.pieces.insert(out.pieces.end(), {u"さん", u"びゃく"});
        } else if (d == 6) {
          out.pieces.insert(out.pieces.end(), {u"ろっ", u"ぴゃく"});
        } else if (d == 8) {
          out.pieces.insert(out.pieces.end(), {u"はっ", u"ぴゃく"});
        } else {
          if (d != 1) out.pieces.emplace_back(kDigitReadings[d]);
          out.pieces.emplace_back(u"ひゃく");
        }
        out.last = 100;
      } else {
        if (d == 3) {
          out.pieces.insert(out.pieces.end(), {u"さん", u"ぜん"});
        } else if (d == 8) {
          out.pieces.insert(out.pieces.end(), {u"はっ", u"せん"});
        } else {
          if (d != 1) out.pieces.emplace_back(kDigitReadings[d]);
          out.pieces.emplace_back(u"せん");
        }
        out.last = 1000;
      }
      // Lowers the ceiling so that the next small unit in this section must be smaller.
      last_small = r;
      section = true;
      any_unit = true;
    } else if (const int big = LargeUnitRank(c); big > 0) {
      // Refuses large units out of descending order, such as 万億 or 万万.
      if (big >= last_large) return std::nullopt;
      // Flushes a trailing digit first (三万: さん, まん). Refuses a large unit with nothing before it
      // in its section, such as a leading 万 or the 万 of 億万.
      if (!emit_units() || !section) return std::nullopt;
      if (big == 3) {
        // Before ちょう the previous piece takes its geminate form when it has one: 一兆 いっちょう, 十兆
        // じゅっちょう.
        Geminate(out.pieces.back());
        out.pieces.emplace_back(u"ちょう");
      } else {
        out.pieces.emplace_back(big == 1 ? u"まん" : u"おく");
      }
      out.last = big == 1 ? 10000LL : big == 2 ? 100000000LL : 1000000000000LL;
      last_large = big;
      // A new section may start again from 千.
      last_small = 4;
      section = false;
      any_unit = true;
    } else {
      return std::nullopt;
    }
  }
  // Speaks a trailing digit; a trailing 〇 fails here.
  if (!emit_units()) return std::nullopt;
  // Reached with no pieces only for an empty numeral.
  if (out.pieces.empty()) return std::nullopt;
  out.single_digit = !any_unit && digits == 1;
  return out;
}

// How a counter changes after a numeral.
enum class CounterRow : unsigned char {
  Plain,  // no change (円, 枚, 年)
  Hard,   // k, s, t rows: the numeral geminates after 1, 8, 10, 100 (いっかい, じゅっさい)
  Soft,   // h row: the numeral geminates and the counter takes p (いっぽん, じゅっぷん)
};

// six_geminates is consulted only for the Hard row. after_n applies when the numeral's last piece
// ends in ん, as さん, せん and まん do.
struct Counter {
  char16_t kanji;
  const char16_t* reading;
  CounterRow row;
  bool six_geminates;  // ろっかい, ろっこ (k row)
  char16_t after_n;    // after さん, せん, まん: 'b' voiced, 'p' half-voiced, 0 unchanged
  char16_t after_yon;  // after よん: 'p' half-voiced, 0 unchanged
};

// FindCounter scans this table in order and answers the first match.
constexpr Counter kCounters[] = {
    {u'円', u"えん", CounterRow::Plain, false, 0, 0},
    {u'枚', u"まい", CounterRow::Plain, false, 0, 0},
    {u'台', u"だい", CounterRow::Plain, false, 0, 0},
    {u'人', u"にん", CounterRow::Plain, false, 0, 0},
    {u'年', u"ねん", CounterRow::Plain, false, 0, 0},
    {u'月', u"がつ", CounterRow::Plain, false, 0, 0},
    {u'時', u"じ", CounterRow::Plain, false, 0, 0},
    {u'日', u"にち", CounterRow::Plain, false, 0, 0},
    {u'度', u"ど", CounterRow::Plain, false, 0, 0},
    {u'番', u"ばん", CounterRow::Plain, false, 0, 0},
    {u'名', u"めい", CounterRow::Plain, false, 0, 0},
    {u'倍', u"ばい", CounterRow::Plain, false, 0, 0},
    {u'秒', u"びょう", CounterRow::Plain, false, 0, 0},
    {u'代', u"だい", CounterRow::Plain, false, 0, 0},
    {u'位', u"い", CounterRow::Plain, false, 0, 0},
    {u'部', u"ぶ", CounterRow::Plain, false, 0, 0},
    {u'号', u"ごう", CounterRow::Plain, false, 0, 0},
    {u'段', u"だん", CounterRow::Plain, false, 0, 0},
    {u'問', u"もん", CounterRow::Plain, false, 0, 0},
    {u'回', u"かい", CounterRow::Hard, true, 0, 0},
    {u'個', u"こ", CounterRow::Hard, true, 0, 0},
    {u'階', u"かい", CounterRow::Hard, true, 'b', 0},
    {u'曲', u"きょく", CounterRow::Hard, true, 0, 0},
    {u'軒', u"けん", CounterRow::Hard, true, 'b', 0},
    {u'件', u"けん", CounterRow::Hard, true, 0, 0},
    {u'巻', u"かん", CounterRow::Hard, true, 0, 0},
    {u'歳', u"さい", CounterRow::Hard, false, 0, 0},
    {u'才', u"さい", CounterRow::Hard, false, 0, 0},
    {u'冊', u"さつ", CounterRow::Hard, false, 0, 0},
    {u'着', u"ちゃく", CounterRow::Hard, false, 0, 0},
    {u'通', u"つう", CounterRow::Hard, false, 0, 0},
    {u'頭', u"とう", CounterRow::Hard, false, 0, 0},
    {u'週', u"しゅう", CounterRow::Hard, false, 0, 0},
    {u'足', u"そく", CounterRow::Hard, false, 'b', 0},
    {u'点', u"てん", CounterRow::Hard, false, 0, 0},
    {u'種', u"しゅ", CounterRow::Hard, false, 0, 0},
    {u'社', u"しゃ", CounterRow::Hard, false, 0, 0},
    {u'席', u"せき", CounterRow::Hard, false, 0, 0},
    {u'本', u"ほん", CounterRow::Soft, false, 'b', 0},
    {u'匹', u"ひき", CounterRow::Soft, false, 'b', 0},
    {u'杯', u"はい", CounterRow::Soft, false, 'b', 0},
    {u'分', u"ふん", CounterRow::Soft, false, 'p', 'p'},
    {u'発', u"はつ", CounterRow::Soft, false, 'p', 'p'},
    {u'泊', u"はく", CounterRow::Soft, false, 'p', 'p'},
    {u'歩', u"ほ", CounterRow::Soft, false, 'p', 0},
};

const Counter* FindCounter(char16_t c) {
  for (const Counter& k : kCounters) {
    if (k.kanji == c) return &k;
  }
  return nullptr;
}

// は ひ ふ へ ほ and か … と rows: +1 is the voiced kana, +2 the half-voiced one (h row).
std::u16string Voice(std::u16string reading, char16_t how) {
  // Assumes a non-empty reading, which every reading in kCounters is. Example: ほん with 'b' gives
  // ぼん, ふん with 'p' gives ぷん.
  if (how == 'b') reading[0] = static_cast<char16_t>(reading[0] + 1);
  if (how == 'p') reading[0] = static_cast<char16_t>(reading[0] + 2);
  return reading;
}

bool EndsInN(const std::u16string& piece) { return !piece.empty() && piece.back() == u'ん'; }

// Digits whose reading changes before some counters: よ (四円, 四年, 四時, 四人), し (四月),
// しち (七月), く (九時, 九月).
void ShiftDigit(std::u16string& piece, long long digit, char16_t counter) {
  // Called only when the last piece is a single digit, so it also applies after larger numerals:
  // 百四円 becomes ひゃくよえん.
  if (digit == 4 && (counter == u'円' || counter == u'年' || counter == u'時' || counter == u'人')) {
    piece = u"よ";
  } else if (digit == 4 && counter == u'月') {
    piece = u"し";
  } else if (digit == 7 && counter == u'月') {
    piece = u"しち";
  } else if (digit == 9 && (counter == u'時' || counter == u'月')) {
    piece = u"く";
  }
}

// --- the split of a run -------------------------------------------------------------------

struct Cost {
  // Compared field by field: fewer pieces win, then fewer single characters the dictionary lacks,
  // then fewer single characters.
  int pieces = 0;
  int unknown_singles = 0;
  int singles = 0;
  bool operator<(const Cost& o) const {
    if (pieces != o.pieces) return pieces < o.pieces;
    if (unknown_singles != o.unknown_singles) return unknown_singles < o.unknown_singles;
    return singles < o.singles;
  }
  Cost operator+(const Cost& o) const {
    return {pieces + o.pieces, unknown_singles + o.unknown_singles, singles + o.singles};
  }
};

// Shifts katakana ァ through ヶ down 0x60 into the hiragana block and leaves every other unit
// unchanged.
std::u16string ToHiragana(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= 0x30A1 && c <= 0x30F6) c = static_cast<char16_t>(c - 0x60);
  }
  return out;
}

// Kana that start the particles after a noun (の, は, が, を, に, へ, と, で, も, や, か, こそ):
// before them a kanji is a noun, not the stem of an inflected word.
bool IsParticleStart(char16_t c) {
  // こ stands for こそ.
  return std::u16string_view(u"のはがをにへとでもやかこ").find(c) != std::u16string_view::npos;
}

// Kana that start the forms of する after a noun (す, さ, し, せ).
bool IsSuruStart(char16_t c) { return c == u'す' || c == u'さ' || c == u'し' || c == u'せ'; }

}  // namespace

bool IsNumeralChar(char16_t c) {
  return DigitValue(c) >= 0 || SmallUnitRank(c) > 0 || LargeUnitRank(c) > 0;
}

bool IsCounterChar(char16_t c) { return FindCounter(c) != nullptr; }

namespace {

// A numeral's reading and the reading of the counter after it, which the numeral may change
// (一 + 本 -> いっ + ぽん); for 一人 and 二人 the whole reading is the counter's.
struct NumeralReading {
  std::u16string numeral;
  std::u16string counter;
};

std::u16string Joined(const std::vector<std::u16string>& pieces) {
  std::u16string out;
  for (const auto& p : pieces) out += p;
  return out;
}

// A counter of 0 means a bare numeral, and a bare single digit such as 三 gets no reading here.
std::optional<NumeralReading> ReadNumeralParts(std::u16string_view numeral, char16_t counter) {
  std::optional<NumeralPieces> parsed = ParseNumeral(numeral);
  if (!parsed) return std::nullopt;
  NumeralPieces& n = *parsed;
  std::u16string tail;
  if (counter == 0) {
    if (n.single_digit) return std::nullopt;
  } else {
    const Counter* k = FindCounter(counter);
    if (!k) return std::nullopt;
    std::u16string& last = n.pieces.back();
    // Only a one-piece numeral reaches this, so 一人 gives ひとり while 十一人 goes on to the plain rule
    // and gives じゅういちにん.
    if (counter == u'人' && n.pieces.size() == 1 && (n.last == 1 || n.last == 2)) {
      return NumeralReading{u"", n.last == 1 ? u"ひとり" : u"ふたり"};
    }
    if (counter == u'日') {
      // 一日 to 十日 and 二十日 have readings of their own; the tables hold them.
      if (n.single_digit || numeral == u"十" || numeral == u"二十") return std::nullopt;
      // Reached only by numerals with more than one piece ending in 4: 十四日 gives じゅうよっか.
      if (n.last == 4) {
        last = u"よっ";
        tail = u"か";
        return NumeralReading{Joined(n.pieces), tail};
      }
    }
    if (n.last < 10) ShiftDigit(last, n.last, counter);
    tail = k->reading;
    switch (k->row) {
      case CounterRow::Plain:
        break;
      case CounterRow::Hard:
        // Six geminates only before counters marked so: 六回 ろっかい, but 六歳 ろくさい.
        if (n.last == 6 && !k->six_geminates) break;
        // After 1, 6, 8, 10 or 100 the last piece geminates when it has such a form (一回 いっかい, 十歳
        // じゅっさい); only otherwise does ん voice the counter (三階 さんがい), and never after よん.
        if (n.last == 1 || n.last == 6 || n.last == 8 || n.last == 10 || n.last == 100) {
          Geminate(last);
        } else if (k->after_n && EndsInN(last) && n.last != 4) {
          tail = Voice(tail, k->after_n);
        }
        break;
      case CounterRow::Soft:
        // 一本 gives いっぽん and 十分 gives じゅっぷん. Four uses after_yon (四分 よんぷん, 四本 よんほん), and ん uses
        // after_n (三本 さんぼん, 三分 さんぷん).
        if (n.last == 1 || n.last == 6 || n.last == 8 || n.last == 10 || n.last == 100) {
          Geminate(last);
          tail = Voice(tail, 'p');
        } else if (n.last == 4) {
          if (k->after_yon) tail = Voice(tail, k->after_yon);
        } else if (k->after_n && EndsInN(last)) {
          tail = Voice(tail, k->after_n);
        }
        break;
    }
  }
  return NumeralReading{Joined(n.pieces), tail};
}

}  // namespace

std::optional<std::u16string> ReadNumeral(std::u16string_view numeral, char16_t counter) {
  std::optional<NumeralReading> r = ReadNumeralParts(numeral, counter);
  if (!r) return std::nullopt;
  return r->numeral + r->counter;
}

bool IsDigitChar(char16_t c) {
  // Accepts ASCII and full-width digits.
  return (c >= u'0' && c <= u'9') || (c >= u'\uFF10' && c <= u'\uFF19');
}

// Answers only the counter's reading after Arabic digits, worked out by the kanji numeral rules.
std::optional<std::u16string> CounterAfterDigits(std::u16string_view digits, char16_t counter) {
  // Only the last 16 digits count: the kanji numerals reach 兆.
  if (digits.size() > 16) digits = digits.substr(digits.size() - 16);
  long long value = 0;
  for (char16_t c : digits) {
    if (!IsDigitChar(c)) return std::nullopt;
    value = value * 10 + (c >= u'\uFF10' ? c - u'\uFF10' : c - u'0');
  }
  // The value as a kanji numeral (2006 -> 二千六), which the numeral rules read.
  static const char16_t kDigits[] = u"〇一二三四五六七八九";
  static const char16_t kSmall[] = {u'千', u'百', u'十', 0};
  static const char16_t kLarge[] = {u'兆', u'億', u'万', 0};
  std::u16string numeral;
  // Takes the value in groups of four digits from the 兆 group down; `unit` is 10000 to the power
  // of group.
  for (int group = 3; group >= 0; --group) {
    long long unit = 1;
    for (int k = 0; k < group; ++k) unit *= 10000;
    const int part = static_cast<int>(value / unit % 10000);
    if (part == 0) continue;
    int place = 1000;
    for (int k = 0; k < 4; ++k, place /= 10) {
      const int d = part / place % 10;
      if (d == 0) continue;
      // A 1 before 千, 百 or 十 is dropped, as ParseNumeral reads a bare unit as one, but kept in the
      // units place: 1001 gives 千一, and a group of 1 gives 一万.
      if (d > 1 || k == 3) numeral += kDigits[d];
      if (k < 3) numeral += kSmall[k];
    }
    // Group 3 takes 兆, 2 takes 億 and 1 takes 万.
    if (group > 0) numeral += kLarge[3 - group];
  }
  // Empty input and all-zero digits end here.
  if (numeral.empty()) return std::nullopt;  // zero
  std::optional<NumeralReading> r = ReadNumeralParts(numeral, counter);
  // For 2006 and 本 the numeral 二千六 ends in 6, so the answer is ぽん.
  if (r) return r->counter;
  // 一日 to 十日 and 二十日 are read as wholes with the numeral; the counter alone is にち.
  if (counter == u'日') return std::u16string(u"にち");
  return std::nullopt;
}

// Looks in the small table first, then in the large one.
bool KnowsWord(const ReadingDictionary& dictionary, std::u16string_view word) {
  return FindWord(dictionary.small, word) >= 0 || FindWord(dictionary.large, word) >= 0;
}

// `before` stands for the character ahead of the word. A mark copies the kanji before it, and
// since copies are written in place, 人々々 becomes 人人人; a mark after a non-kanji is left as it is.
std::u16string ExpandIterationMarks(std::u16string_view word, char16_t before) {
  std::u16string out(word);
  for (std::size_t k = 0; k < out.size(); ++k) {
    const char16_t prev = k > 0 ? out[k - 1] : before;
    if (out[k] == u'々' && prev != u'々' && common::IsKanji(prev)) out[k] = prev;
  }
  return out;
}

// Looks only at the first kMaxSplitUnits characters. For each start it lists candidate pieces
// (numeral pieces, dictionary words written or with marks expanded, and any single character),
// then finds the cheapest split from right to left. It answers the first piece's length and, for
// numeral and mark-expanded pieces, their reading; otherwise the reading is left for the caller to
// look up.
RunPiece FirstPieceOfRun(const ReadingDictionary& dictionary, std::u16string_view run,
                         char16_t before) {
  const std::int32_t n =
      static_cast<std::int32_t>(run.size() < kMaxSplitUnits ? run.size() : kMaxSplitUnits);
  RunPiece first;
  // An empty or one-character run is its own piece, with no reading.
  if (n <= 1) {
    first.length = n;
    return first;
  }
  const std::u16string expanded = ExpandIterationMarks(run.substr(0, n), before);
  // True only when expansion changed some character.
  const bool has_mark = expanded != run.substr(0, n);

  struct Edge {
    std::int32_t end = 0;
    Cost cost;
    std::optional<std::u16string> reading;
  };
  std::vector<std::vector<Edge>> edges(static_cast<std::size_t>(n));
  for (std::int32_t a = 0; a < n; ++a) {
    // A numeral starting here (not inside one), read whole with the counter after it.
    if (IsNumeralChar(run[a]) && (a == 0 || !IsNumeralChar(run[a - 1]))) {
      std::int32_t b = a;
      while (b < n && IsNumeralChar(run[b])) ++b;
      const std::u16string_view numeral = run.substr(a, b - a);
      const bool counted = b < n && IsCounterChar(run[b]);
      const std::u16string_view piece = run.substr(a, (counted ? b + 1 : b) - a);
      // A known word of the same span (三日, 一人) keeps its own reading unless the numeral has
      // more than one character (八百円 is not 八百 + 円).
      if (numeral.size() > 1 || !KnowsWord(dictionary, piece)) {
        if (auto r = ReadNumeral(numeral, counted ? run[b] : 0)) {
          edges[a].push_back({a + static_cast<std::int32_t>(piece.size()), Cost{1, 0, 0},
                              std::move(r)});
        }
      }
    }
    for (std::int32_t b = a + 1; b <= n; ++b) {
      const std::u16string_view written = run.substr(a, b - a);
      const std::u16string_view looked = std::u16string_view(expanded).substr(a, b - a);
      bool known = KnowsWord(dictionary, written);
      std::optional<std::u16string> reading;
      // The expanded form is tried only when the written form is unknown. Its reading is chosen
      // with the expanded neighbours as context, and the edge is kept even when BestReading finds
      // none.
      if (!known && has_mark && looked != written && KnowsWord(dictionary, looked)) {
        known = true;
        reading = BestReading(dictionary, a > 0 ? expanded[a - 1] : before,
                              b < n ? expanded[b] : 0, looked);
      }
      const bool single = b - a == 1;
      // Unknown spans longer than one character are not pieces, but every single character is, so
      // each position has at least one edge.
      if (!known && !single) continue;
      // Each piece costs one; an unknown single character also counts as unknown.
      Cost c{1, single && !known ? 1 : 0, single ? 1 : 0};
      edges[a].push_back({b, c, std::move(reading)});
    }
  }
  // Best cost of the rest of the run from each position, right to left; on a tie the longer
  // piece wins.
  std::vector<Cost> best(static_cast<std::size_t>(n) + 1);
  std::vector<const Edge*> choice(static_cast<std::size_t>(n) + 1, nullptr);
  for (std::int32_t a = n - 1; a >= 0; --a) {
    for (const Edge& e : edges[a]) {
      const Cost c = e.cost + best[e.end];
      const Edge* cur = choice[a];
      // On an equal cost the piece that reaches further wins, and at the same end an edge with a
      // reading wins.
      if (!cur || c < best[a] ||
          (!(best[a] < c) && (e.end > cur->end || (e.end == cur->end && e.reading)))) {
        best[a] = c;
        choice[a] = &e;
      }
    }
  }
  // choice[0] is set, because when n >= 2 start 0 has at least its single-character edge.
  first.length = choice[0]->end;
  first.reading = choice[0]->reading;
  return first;
}

// Draws on the kanji table and answers katakana readings in hiragana; a score of 0 means that no
// reading was found.
std::optional<std::u16string> KanjiFallbackReading(const ReadingDictionary& dictionary,
                                                   char16_t left, char16_t right,
                                                   char16_t kanji) {
  const std::u16string_view word(&kanji, 1);
  ScoredReading r = BestReadingInTable(dictionary.kanji, dictionary.conjugation, word,
                                       ClassifyContext(left), ClassifyContext(right),
                                       kSmallTableWeight);
  if (r.score == 0) return std::nullopt;
  return ToHiragana(r.reading);
}

// Like KanjiFallbackReading but draws on the suffix table and leaves the reading unconverted.
std::optional<std::u16string> SuffixReading(const ReadingDictionary& dictionary, char16_t left,
                                            char16_t right, char16_t kanji) {
  const std::u16string_view word(&kanji, 1);
  ScoredReading r = BestReadingInTable(dictionary.suffix, dictionary.conjugation, word,
                                       ClassifyContext(left), ClassifyContext(right),
                                       kSmallTableWeight);
  if (r.score == 0) return std::nullopt;
  return std::move(r.reading);
}

// Gives a single kanji beside another kanji its on-reading when non-kana or a form of する follows.
// It gives none when the small table is confident of the kanji's own reading, or lists a reading
// for it standing between non-kana on both sides.
std::optional<std::u16string> CompoundOnReading(const ReadingDictionary& dictionary,
                                                char16_t left, char16_t right, char16_t kanji) {
  if (kanji == u'々' || !(common::IsKanji(left) || common::IsKanji(right))) return std::nullopt;
  if (ClassifyContext(right) != kNonKana && !IsSuruStart(right)) return std::nullopt;
  const std::u16string_view word(&kanji, 1);
  const ScoredReading own =
      BestReadingInTable(dictionary.small, dictionary.conjugation, word, ClassifyContext(left),
                         ClassifyContext(right), kSmallTableWeight);
  if (own.score >= kConfidentScore) return std::nullopt;
  if (const std::int32_t s = FindWord(dictionary.small, word); s >= 0) {
    const char16_t* readings = dictionary.small.WordAt(s) + 2;
    std::size_t cursor = 0;
    DictReading r;
    while (NextReading(readings, cursor, r)) {
      if (r.left == kNonKana && r.right == kNonKana) return std::nullopt;  // a word of its own
    }
  }
  const std::int32_t k = FindWord(dictionary.kanji, word);
  if (k < 0) return std::nullopt;
  const char16_t* readings = dictionary.kanji.WordAt(k) + 2;
  std::size_t cursor = 0;
  DictReading r;
  while (NextReading(readings, cursor, r)) {
    // Takes the first kanji-table reading starting in katakana (0x30A1 to 0x30FA) and answers it
    // in hiragana.
    if (!r.kana.empty() && r.kana[0] >= 0x30A1 && r.kana[0] <= 0x30FA) return ToHiragana(r.kana);
  }
  return std::nullopt;
}

// True when the kana equals one of the kanji's katakana readings once converted to hiragana.
bool IsOnReading(const ReadingDictionary& dictionary, char16_t kanji, std::u16string_view kana) {
  const std::u16string_view word(&kanji, 1);
  const std::int32_t k = FindWord(dictionary.kanji, word);
  if (k < 0 || kana.empty()) return false;
  const char16_t* readings = dictionary.kanji.WordAt(k) + 2;
  std::size_t cursor = 0;
  DictReading r;
  while (NextReading(readings, cursor, r)) {
    if (r.kana.empty() || r.kana[0] < 0x30A1 || r.kana[0] > 0x30FA) continue;
    if (ToHiragana(r.kana) == kana) return true;
  }
  return false;
}

// A final つ or ち before the k, s or t rows, or a final く before the k row, becomes っ when the
// kanji table lists both readings as on-readings: がく before こう gives がっこう. One-kana readings stay
// unchanged.
std::u16string JoinOnReadings(const ReadingDictionary& dictionary, char16_t kanji,
                              std::u16string reading, char16_t next_kanji,
                              std::u16string_view next_reading) {
  if (reading.size() < 2 || next_reading.empty()) return reading;
  const char16_t last = reading.back();
  const char16_t first = next_reading[0];
  const bool k_row = first == u'か' || first == u'き' || first == u'く' || first == u'け' ||
                     first == u'こ';
  const bool s_t_row = first == u'さ' || first == u'し' || first == u'す' || first == u'せ' ||
                       first == u'そ' || first == u'た' || first == u'ち' || first == u'つ' ||
                       first == u'て' || first == u'と';
  const bool doubles = ((last == u'つ' || last == u'ち') && (k_row || s_t_row)) ||
                       (last == u'く' && k_row);
  if (!doubles || !IsOnReading(dictionary, kanji, reading) ||
      !IsOnReading(dictionary, next_kanji, next_reading)) {
    return reading;
  }
  reading.back() = u'っ';
  return reading;
}

std::optional<std::u16string> PieceReading(const ReadingDictionary& dictionary, char16_t left,
                                           char16_t right, std::u16string_view piece,
                                           bool after_compound, bool compound_on) {
  // A single kanji after a piece longer than one character, with a kanji on its left and non-kana
  // or a particle on its right, is first tried as a suffix.
  if (piece.size() == 1 && piece[0] != u'々' && after_compound && common::IsKanji(left) &&
      (ClassifyContext(right) == kNonKana || IsParticleStart(right))) {
    if (auto r = SuffixReading(dictionary, left, right, piece[0])) return r;
  }
  if (piece.size() == 1 && compound_on) {
    if (auto r = CompoundOnReading(dictionary, left, right, piece[0])) return r;
  }
  // The dictionary's best reading, with the kanji table as the last resort for one character.
  if (auto r = BestReading(dictionary, left, right, piece)) return r;
  if (piece.size() == 1) return KanjiFallbackReading(dictionary, left, right, piece[0]);
  return std::nullopt;
}

// Fails as a whole when any piece has no reading. The length of the previous piece is kept because
// PieceReading tries a suffix only after a piece longer than one character.
std::optional<std::u16string> ReadRunWhole(const ReadingDictionary& dictionary, char16_t left,
                                           std::u16string_view run, char16_t right,
                                           bool compound_on) {
  std::u16string out;
  std::size_t a = 0;
  std::size_t previous = 0;
  while (a < run.size()) {
    const std::u16string_view rest = run.substr(a);
    RunPiece piece;
    // A rest that is itself a known word is read as one piece, whatever its length, without
    // splitting.
    if (KnowsWord(dictionary, rest)) {
      piece.length = static_cast<std::int32_t>(rest.size());
    } else {
      piece = FirstPieceOfRun(dictionary, rest, a > 0 ? run[a - 1] : left);
    }
    const std::size_t m = static_cast<std::size_t>(piece.length);
    const char16_t l = a > 0 ? run[a - 1] : left;
    const char16_t r = a + m < run.size() ? run[a + m] : right;
    if (!piece.reading) {
      piece.reading = PieceReading(dictionary, l, r, rest.substr(0, m), previous > 1, compound_on);
    }
    previous = m;
    if (!piece.reading) return std::nullopt;
    out += *piece.reading;
    a += m;
  }
  return out;
}

// Splits the run at small ke marks and reads each part whole, with the characters around it as
// context. Each mark is read from the character before it, so a mark after a numeral gives か.
std::optional<std::u16string> SmallKeRunReading(const ReadingDictionary& dictionary,
                                                char16_t left, std::u16string_view run,
                                                char16_t right, bool compound_on) {
  std::u16string out;
  std::size_t a = 0;
  while (a < run.size()) {
    std::size_t b = a;
    while (b < run.size() && !IsSmallKe(run[b])) ++b;
    // Also rejects an empty run part, so a run made only of marks fails.
    if (b == a) return std::nullopt;  // a mark at the start, or two marks in a row
    const char16_t l = a > 0 ? run[a - 1] : left;
    const char16_t r = b < run.size() ? run[b] : right;
    auto part = ReadRunWhole(dictionary, l, run.substr(a, b - a), r, compound_on);
    if (!part) return std::nullopt;
    out += *part;
    if (b < run.size()) {
      if (b + 1 >= run.size()) return std::nullopt;  // a mark at the end
      out += SmallKeReading(run[b - 1]);
    }
    a = b + 1;
  }
  return out;
}

// A numeral, 何 or 数 before the mark gives か, anything else が.
char16_t SmallKeReading(char16_t before) {
  return IsNumeralChar(before) || before == u'何' || before == u'数' ? u'か' : u'が';
}

}  // namespace orvi
