#include "editor/core/reading_lookup.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/kanji.h"
#include "editor/core/user_readings.h"

namespace orvi {

namespace {

bool IsKana(char16_t c) {
  return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC ||
         (c >= 0xFF65 && c <= 0xFF9D);
}

// True when a zero-terminated word of a table is the key (which may hold any code unit).
bool StoredEquals(const char16_t* stored, std::u16string_view key) {
  for (std::size_t k = 0; k < key.size(); ++k) {
    if (stored[k] != key[k] || stored[k] == 0) return false;
  }
  return stored[key.size()] == 0;
}

// The end of a reading's piece that starts at `start`: the first '.' or terminator after it.
// The code units up to `limit` may be read, so that eight are compared at a time where the
// processor allows.
[[gnu::always_inline]] inline const char16_t* PieceEnd(const char16_t* start,
                                                       const char16_t* limit) {
  const char16_t* end = start + 1;
#if defined(__SSE2__)
  const __m128i dot = _mm_set1_epi16(u'.');
  const __m128i zero = _mm_setzero_si128();
  while (limit - end >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end));
    const unsigned m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, dot), _mm_cmpeq_epi16(v, zero))));
    if (m != 0) return end + std::countr_zero(m) / 2;
    end += 8;
  }
#else
  (void)limit;
#endif
  while (*end != 0 && *end != u'.') ++end;
  return end;
}

// Walks a readings string as NextReading does, from the pointer p; the code units up to `limit`
// (at least to the string's terminator) may be read.
[[gnu::always_inline]] inline bool WalkReading(const char16_t*& p, const char16_t* limit,
                                               DictReading& out) {
  for (;;) {
    if (*p == 0) return false;
    if (*p == u'.') {
      ++p;
      if (*p == 0) return false;
    }
    const char16_t* const start = p;
    const char16_t* const end = PieceEnd(start, limit);
    p = end;
    if (end - start >= 3) {
      out.left = start[0];
      out.right = end[-1];
      out.kana = std::u16string_view(start + 1, static_cast<std::size_t>(end - start - 2));
      return true;
    }
    // A piece of one or two code units has no kana between its contexts: not a reading.
  }
}

// The slot of the word in the table's hash, or nullptr when the table lacks it.
const ReadingTable::HashSlot* FindSlot(const ReadingTable& table, std::u16string_view word) {
  if (table.hash_slots.empty() || word.empty()) return nullptr;
  const std::uint64_t h = HashWord(word);
  const std::size_t bit = (h >> 32) & (table.filter.size() * 64 - 1);
  if ((table.filter[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return nullptr;
  const std::uint16_t length = static_cast<std::uint16_t>(
      word.size() < ReadingTable::kLongWord ? word.size() : ReadingTable::kLongWord);
  const std::size_t head =
      word.size() < ReadingTable::kHeadUnits ? word.size() : ReadingTable::kHeadUnits;
  const std::size_t mask = table.hash_slots.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const ReadingTable::HashSlot& slot = table.hash_slots[i];
    if (slot.entry_plus_one == 0) return nullptr;
    if (slot.length != length) continue;
    if (std::char_traits<char16_t>::compare(slot.head, word.data(), head) != 0) continue;
    // Only a word longer than the slot's head needs its text compared.
    if (word.size() <= ReadingTable::kHeadUnits ||
        StoredEquals(table.text + slot.offset + head, word.substr(head))) {
      return &slot;
    }
  }
}

// The readings of the word found in `slot`: they start right after the word, with no need to
// scan for its end.
const char16_t* ReadingsOfFound(const ReadingTable& table, const ReadingTable::HashSlot& slot,
                                std::u16string_view word) {
  return table.text + slot.offset + word.size() + 1;
}

bool IsIrregular(const ConjugationTable& conjugation, std::u16string_view word) {
  // Only the single kanji takes the irregular readings: a longer word that merely starts with it
  // (来週, 来年) has readings of its own and must not be read as one kana.
  return conjugation.irregular_key != 0 && word.size() == 1 &&
         word[0] == conjugation.irregular_key;
}

std::unique_ptr<CandidateSet> CollectCandidates(const ReadingTable& table,
                                                const ConjugationTable& conjugation,
                                                std::u16string_view word, char16_t left,
                                                char16_t right, int weight) {
  const ReadingTable::HashSlot* slot = FindSlot(table, word);
  if (!slot) return nullptr;
  auto set = std::make_unique<CandidateSet>();
  const char16_t* readings = ReadingsOfFound(table, *slot, word);
  std::size_t cursor = 0;
  DictReading r;
  while (NextReading(readings, cursor, r)) {
    const int score = Weigh(ScoreReading(conjugation, left, r.left, r.right, right), weight);
    if (score > 0) set->Add(r.kana, score);
  }
  return set;
}

// The score of a reading's contexts against the text's; `conjugated(dict_right)` answers whether
// the text's right neighbour is an inflected form of the reading's right context.
template <typename Conjugated>
int ScoreContexts(char16_t text_left, char16_t dict_left, char16_t dict_right, char16_t text_right,
                  Conjugated&& conjugated) {
  int left_points;
  if (dict_left == kNonKana) {
    left_points = text_left == kNonKana ? 30 : 15;
  } else if (text_left == kNonKana) {
    left_points = 10;
  } else {
    left_points = text_left == dict_left ? 40 : 5;
  }
  int right_points;
  if (dict_right == kNonKana) {
    right_points = text_right == kNonKana ? 30 : 15;
  } else if (text_right == kNonKana) {
    right_points = 10;
  } else if (text_right == dict_right) {
    right_points = 60;
  } else {
    right_points = conjugated(dict_right) ? 50 : 5;
  }
  return left_points + right_points;
}

}  // namespace

char16_t ClassifyContext(char16_t c) { return IsKana(c) ? c : kNonKana; }

int CompareWords(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::int32_t FindWord(const ReadingTable& table, std::u16string_view word) {
  const ReadingTable::HashSlot* slot = FindSlot(table, word);
  return slot ? static_cast<std::int32_t>(slot->entry_plus_one - 1) : -1;
}

bool NextReading(const char16_t* readings, std::size_t& cursor, DictReading& out) {
  const char16_t* p = readings + cursor;
  const bool found = WalkReading(p, p, out);
  cursor = static_cast<std::size_t>(p - readings);
  return found;
}

bool IsConjugatedEnding(const ConjugationTable& conjugation, char16_t text_right,
                        char16_t dict_right) {
  if (text_right == kNonKana || dict_right == kNonKana) return false;
  for (const ConjugationRow& row : conjugation.rows) {
    if (row.ending != dict_right) continue;
    for (char16_t c : row.inflected) {
      if (c != kNonKana && c == text_right) return true;
    }
  }
  return false;
}

int ScoreReading(const ConjugationTable& conjugation, char16_t text_left, char16_t dict_left,
                 char16_t dict_right, char16_t text_right) {
  return ScoreContexts(text_left, dict_left, dict_right, text_right, [&](char16_t ending) {
    return IsConjugatedEnding(conjugation, text_right, ending);
  });
}

ScoredReading BestReadingInTable(const ReadingTable& table, const ConjugationTable& conjugation,
                                 std::u16string_view word, char16_t left, char16_t right,
                                 int weight) {
  ScoredReading best;
  const ReadingTable::HashSlot* slot = FindSlot(table, word);
  if (!slot) return best;
  const char16_t* p = ReadingsOfFound(table, *slot, word);
  DictReading r;
  std::u16string_view best_kana;
  // The text's right neighbour is the same for every reading of the word: the endings whose
  // rows inflect to it are gathered once, when a reading first asks.
  bool gathered = false;
  int ending_count = 0;
  char16_t endings[ConjugationTable::kRows];
  const auto conjugated = [&](char16_t ending) {
    if (!gathered) {
      gathered = true;
      if (right >= ConjugationTable::kFirstKana && right <= ConjugationTable::kLastKana) {
        for (unsigned rows = conjugation.inflecting_rows[right - ConjugationTable::kFirstKana];
             rows != 0; rows &= rows - 1) {
          endings[ending_count++] = conjugation.rows[std::countr_zero(rows)].ending;
        }
      } else {
        for (const ConjugationRow& row : conjugation.rows) {
          for (const char16_t c : row.inflected) {
            if (c != kNonKana && c == right) {
              endings[ending_count++] = row.ending;
              break;
            }
          }
        }
      }
    }
    for (int e = 0; e < ending_count; ++e) {
      if (endings[e] == ending) return true;
    }
    return false;
  };
  // The most any reading can score against these neighbours: once a reading reaches it, no
  // later one can beat it (the first wins a tie), so the rest of the readings are skipped.
  const int ceiling = Weigh((left == kNonKana ? 30 : 40) + (right == kNonKana ? 30 : 60), weight);
  const char16_t* const limit = table.text + table.text_size;
  while (WalkReading(p, limit, r)) {
    const int score = Weigh(ScoreContexts(left, r.left, r.right, right, conjugated), weight);
    if (score > best.score) {
      best.score = score;
      best_kana = r.kana;
      if (score >= ceiling) break;
    }
  }
  best.reading.assign(best_kana);
  return best;
}

std::optional<std::u16string> BestReading(const ReadingDictionary& dictionary, char16_t left,
                                          char16_t right, std::u16string_view word) {
  if (word.empty()) return std::nullopt;
  left = ClassifyContext(left);
  right = ClassifyContext(right);
  const ConjugationTable& conjugation = dictionary.conjugation;
  if (IsIrregular(conjugation, word) && right != kNonKana) {
    for (const IrregularPair& pair : conjugation.pairs) {
      if (pair.next != right) continue;
      if (pair.reading != kNonKana) return std::u16string(1, pair.reading);
      break;
    }
  }
  ScoredReading s = BestReadingInTable(dictionary.small, conjugation, word, left, right,
                                       kSmallTableWeight);
  if (s.score >= kConfidentScore) return std::move(s.reading);
  ScoredReading l = BestReadingInTable(dictionary.large, conjugation, word, left, right,
                                       kLargeTableWeight);
  if (l.score > s.score + kLargeTableMargin || s.score == 0) {
    if (l.score == 0) return std::nullopt;
    return std::move(l.reading);
  }
  return std::move(s.reading);
}

void CandidateSet::Add(std::u16string_view reading, int score) {
  for (auto& c : candidates_) {
    if (c->reading == reading) {
      if (score > c->score) c->score = score;
      return;
    }
  }
  auto c = std::make_unique<Candidate>();
  c->reading.assign(reading);
  c->score = score;
  candidates_.push_back(std::move(c));
}

void CandidateSet::MergeInto(const CandidateSet& source) {
  for (const auto& c : source.candidates_) {
    if (c->score > 0) Add(c->reading, c->score);
  }
}

const std::u16string* CandidateSet::TakeBest() {
  Candidate* best = nullptr;
  for (auto& c : candidates_) {
    if (c->taken || c->score <= 0) continue;
    if (!best || c->score > best->score) best = c.get();
  }
  if (!best) return nullptr;
  best->taken = true;
  return &best->reading;
}

void CandidateSet::Release() {
  candidates_.clear();
  candidates_.shrink_to_fit();
}

int CandidateSet::MaxScore() const {
  int best = 0;
  for (const auto& c : candidates_) {
    if (c->score > best) best = c->score;
  }
  return best;
}

std::unique_ptr<CandidateSet> LookupCandidates(const ReadingDictionary& dictionary, char16_t left,
                                               std::u16string_view word, char16_t right) {
  if (word.empty()) return nullptr;
  for (char16_t c : word) {
    if (!common::IsKanji(c)) return nullptr;
  }
  left = ClassifyContext(left);
  right = ClassifyContext(right);
  const ConjugationTable& conjugation = dictionary.conjugation;
  if (IsIrregular(conjugation, word)) {
    auto set = std::make_unique<CandidateSet>();
    for (const IrregularPair& pair : conjugation.pairs) {
      if (pair.reading != kNonKana) set->Add(std::u16string_view(&pair.reading, 1), 100);
    }
    return set;
  }
  auto a = CollectCandidates(dictionary.small, conjugation, word, left, right, kSmallTableWeight);
  auto b = CollectCandidates(dictionary.large, conjugation, word, left, right, kLargeTableWeight);
  if (!a) return b;
  if (b) a->MergeInto(*b);
  return a;
}

std::unique_ptr<CandidateSet> PutUserReadingsFirst(std::unique_ptr<CandidateSet> set,
                                                   const UserReadings* user,
                                                   std::u16string_view base) {
  if (!user) return set;
  const std::vector<const UserReading*> mine = user->ReadingsOf(base);
  if (mine.empty()) return set;
  auto first = std::make_unique<CandidateSet>();
  for (const UserReading* e : mine) first->Add(e->reading, 100);
  if (set) first->MergeInto(*set);
  return first;
}

std::unique_ptr<CandidateSet> LookupCandidates(const ReadingDictionary& dictionary, char16_t left,
                                               std::u16string_view word, char16_t right,
                                               const UserReadings* user) {
  return PutUserReadingsFirst(LookupCandidates(dictionary, left, word, right), user, word);
}

}  // namespace orvi
