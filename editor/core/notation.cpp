#include "editor/core/notation.h"

#include <algorithm>

#include "common/kanji.h"
#include "editor/core/lattice_reading.h"
#include "editor/core/run_reading.h"
#include "editor/core/user_readings.h"

namespace orvi {

namespace {

// Index into s of the first code unit whose text offset is `offset` (a paragraph break's CR and
// LF share one offset), or s.size() when the text is shorter.
std::size_t FirstIndexAtOffset(std::u16string_view s, std::int32_t offset) {
  std::int32_t p = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (p == offset) return i;
    if (s[i] != u'\r') ++p;
  }
  return s.size();
}

// Index of the last code unit whose text offset is `offset`, or -1 when there is none.
std::int64_t LastIndexAtOffset(std::u16string_view s, std::int32_t offset) {
  if (offset < 0) return -1;
  std::int32_t p = 0;
  std::int64_t last = -1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (p == offset) {
      last = static_cast<std::int64_t>(i);
    } else if (p > offset) {
      break;
    }
    if (s[i] != u'\r') ++p;
  }
  return last;
}

enum class AttemptEnd { Done, Shorten };

// The reading of the one-kanji piece s[i] with the sound change it takes before the piece after
// it, when that is a one-kanji piece of the same run too (see JoinOnReadings). The next piece is
// found as the walk will cut it: a run of kanji from i + 1, split when the tables do not know it.
std::u16string JoinNextPiece(const ReadingDictionary& dictionary, std::u16string_view s,
                             std::size_t i, std::int64_t e, std::u16string reading) {
  std::size_t m = 0;
  while (m < static_cast<std::size_t>(kMaxRunLength) && i + 1 + m < s.size() &&
         static_cast<std::int64_t>(i + 1 + m) <= e && common::IsKanji(s[i + 1 + m])) {
    ++m;
  }
  if (m == 0 || s[i + 1] == u'々') return reading;
  const std::u16string_view next = s.substr(i + 1, m);
  if (m > 1 && (KnowsWord(dictionary, next) || FirstPieceOfRun(dictionary, next, s[i]).length != 1)) {
    return reading;
  }
  const char16_t after = i + 2 < s.size() ? s[i + 2] : 0;
  const bool after_compound = i > 0 && common::IsKanji(s[i - 1]);
  const auto next_reading =
      PieceReading(dictionary, s[i], after, next.substr(0, 1), after_compound, false);
  if (!next_reading) return reading;
  return JoinOnReadings(dictionary, s[i], std::move(reading), s[i + 1], *next_reading);
}

// The candidates the dialog offers for a piece of a run: the tables' readings, with the reading
// Auto notation would take for it put on top (a rule's reading, the on reading of a one-kanji
// piece beside other kanji, the per-kanji table's reading of a kanji no word covers).
std::unique_ptr<CandidateSet> PieceCandidates(const ReadingDictionary& dictionary, char16_t left,
                                              std::u16string_view piece, char16_t right,
                                              const std::optional<std::u16string>& rule,
                                              bool after_compound) {
  auto set = LookupCandidates(dictionary, left, piece, right);
  std::optional<std::u16string> top = rule;
  if (!top && piece.size() == 1 && (!set || after_compound)) {
    top = PieceReading(dictionary, left, right, piece, after_compound);
  }
  if (!top && piece.size() == 1) top = CompoundOnReading(dictionary, left, right, piece[0]);
  if (top) {
    if (!set) set = std::make_unique<CandidateSet>();
    // A reading no table holds for the piece is offered below the confident score, so that
    // Semi-auto asks about it.
    set->Add(*top, set->empty() ? kConfidentScore - 10 : 100);
  }
  return set;
}

// Whether two or more readings share the set's highest score: the tables cannot tell which
// of them the text means, so Semi-auto asks instead of taking the first.
bool BestReadingsTie(const CandidateSet& set) {
  const int best = set.MaxScore();
  int at_best = 0;
  for (std::int32_t k = 0; k < set.count(); ++k) {
    if (set.candidate(k).score == best && ++at_best > 1) return true;
  }
  return false;
}

// Puts `reading` above the others when it is one of the best.
void RaiseAmongBest(CandidateSet& set, std::u16string_view reading) {
  const int best = set.MaxScore();
  for (std::int32_t k = 0; k < set.count(); ++k) {
    if (set.candidate(k).reading == reading && set.candidate(k).score == best) {
      set.Add(reading, best + 1);
      return;
    }
  }
}

// The user's base that the run s[i, i + n) begins with (its length; it may reach past the run's
// kanji, never past the end index e), or, when one begins later in the run, where the run must
// end so that it stands on its own (negative: -that length). 0 when none does. Bases shorter
// than `shortest` are passed over.
std::int64_t UserBaseInRun(const UserReadings& user, std::u16string_view s, std::size_t i,
                           std::size_t n, std::int64_t e, std::size_t shortest) {
  for (std::size_t k = i; k < i + n; ++k) {
    std::size_t m = user.LongestBaseAt(s, k);
    // The longest base that ends within the end index.
    while (m > 0 && static_cast<std::int64_t>(k + m) - 1 > e) {
      const std::size_t shorter = m - 1;
      m = 0;
      for (std::size_t t = shorter; t > 0; --t) {
        if (user.Preferred(s.substr(k, t))) {
          m = t;
          break;
        }
      }
    }
    if (m == 0 || m < shortest) continue;
    if (k == i) return static_cast<std::int64_t>(m);
    return -static_cast<std::int64_t>(k - i);
  }
  return 0;
}

}  // namespace

NotationOutcome Notate(const ReadingDictionary& dictionary, std::u16string_view s,
                       RubyList& list, const NotationRequest& request, NotationView& view) {
  NotationOutcome outcome;
  view.SeriesStarted();
  bool stop = false;

  std::size_t i = 0;
  std::int64_t e = static_cast<std::int64_t>(s.size()) - 1;
  std::int32_t p = 0;
  if (request.scope == NotationScope::Selected) {
    // A selection reaching before the text starts at its beginning.
    const std::int32_t a = std::max(request.selection_start, 0);
    const std::int32_t b = request.selection_end;
    i = FirstIndexAtOffset(s, a);
    e = b > a ? LastIndexAtOffset(s, b - 1) : -1;
    p = a;
    view.PutCaret(a);
  }

  // Auto reads each line whole with the word lattice when it is loaded; a run whose kanji the
  // best path reads exactly takes that reading, any other run is read by the walk below.
  // The view hears how far the work has come, in text units; with the lattice the text is
  // gone through twice, and each pass counts as one half.
  const bool two_passes = request.mode == NotationMode::Auto && dictionary.EnsureLattice() &&
                          dictionary.lattice.loaded();
  const auto length = static_cast<std::int32_t>(s.size());
  auto cancelled = [&](std::size_t at, bool second_pass) {
    std::int64_t done = static_cast<std::int64_t>(at);
    if (two_passes) done = (second_pass ? length + done : done) / 2;
    if (!view.CancelRequested(static_cast<std::int32_t>(std::min<std::int64_t>(done, length)),
                              length)) {
      return false;
    }
    outcome.cancelled = stop = true;
    return true;
  };
  std::vector<LatticePiece> lattice_pieces;
  if (two_passes) {
    // Japanese running text gives about one piece for every five or six characters: room for
    // those of the part read is made at once, so that the pieces are not moved again and again
    // as the list grows.
    const std::int64_t part = std::min(e + 1, static_cast<std::int64_t>(s.size())) -
                              static_cast<std::int64_t>(i);
    if (part > 0) lattice_pieces.reserve(static_cast<std::size_t>(part) / 5);
    std::size_t a = 0;
    while (a < s.size() && static_cast<std::int64_t>(a) <= e && !cancelled(a, false)) {
      std::size_t b = a;
      while (b < s.size() && s[b] != u'\r' && s[b] != u'\n') ++b;
      if (b + 1 > i) {
        for (LatticePiece& piece : ReadLineWithLattice(dictionary, s.substr(a, b - a))) {
          piece.start += static_cast<std::int32_t>(a);
          lattice_pieces.push_back(std::move(piece));
        }
      }
      a = b + 1;
    }
  }

  std::int32_t caret = p;
  bool highlighted = false;
  std::int32_t highlight_start = 0;
  std::int32_t highlight_end = 0;

  while (static_cast<std::int64_t>(i) <= e && !stop) {
    if (!common::IsKanji(s[i])) {
      if (s[i] != u'\r') ++p;
      ++i;
      continue;
    }
    if (cancelled(i, true)) break;
    // The run: up to kMaxRunLength kanji, none beyond the end index. A small ヶ or ヵ between
    // two kanji (関ヶ原, 三ヶ月) belongs to the run.
    std::size_t n = 0;
    auto in_run = [&](std::size_t k) {
      if (k >= s.size() || static_cast<std::int64_t>(k) > e) return false;
      if (common::IsKanji(s[k])) return true;
      return IsSmallKe(s[k]) && k > i && common::IsKanji(s[k - 1]) && k + 1 < s.size() &&
             static_cast<std::int64_t>(k + 1) <= e && common::IsKanji(s[k + 1]);
    };
    while (n < kMaxRunLength && in_run(i + n)) ++n;
    if (IsSmallKe(s[i + n - 1])) --n;  // the run ended on the mark: the kanji after it is cut off
    const char16_t left = i > 0 ? s[i - 1] : 0;
    // Two kanji right before the run: a one-kanji run here ends a compound (購入 + 者).
    const bool after_compound = i > 1 && common::IsKanji(s[i - 1]) && common::IsKanji(s[i - 2]);
    ++outcome.runs;

    // A base of the user's list is read as the user reads it. A base of one character is left
    // to the dictionary in Auto and Semi-auto: a lone kanji's reading turns on its neighbours
    // (its kana ending, a sound change in a compound), which the dictionary weighs and the list
    // does not record. Manual, which asks anyway, offers the user's reading first.
    const UserReading* user_entry = nullptr;
    if (request.user_readings && !request.user_readings->empty()) {
      const std::size_t shortest = request.mode == NotationMode::Manual ? 1 : 2;
      const std::int64_t u = UserBaseInRun(*request.user_readings, s, i, n, e, shortest);
      if (u < 0) {
        n = static_cast<std::size_t>(-u);
      } else if (u > 0 && list.FillBase(s.substr(i, static_cast<std::size_t>(u))) &&
                 list.CanAnnotate(p, p + static_cast<std::int32_t>(u))) {
        n = static_cast<std::size_t>(u);
        user_entry = request.user_readings->Preferred(s.substr(i, n));
      }
    }

    // A run the tables do not know whole is cut into the pieces a reader would make (known
    // words, numerals with their counters, single kanji); the walk reads the first piece and
    // goes on with the rest as a new run. `rule_reading` is the reading of a piece that a rule,
    // not a table entry, gives.
    bool split = user_entry != nullptr;
    std::optional<std::u16string> rule_reading;
    std::optional<std::u16string> whole_reading;  // Auto's reading of the whole run, if known
    for (;;) {
      const std::u16string_view run = s.substr(i, n);
      // The right neighbour is read from the text even beyond the end index; after shortening it
      // is the dropped kanji.
      const char16_t right = i + n < s.size() ? s[i + n] : 0;
      const std::int32_t end = p + static_cast<std::int32_t>(n);
      list.FillBase(run);
      if (n > 1 && !list.CanAnnotate(p, end)) {
        --n;
        continue;
      }
      if (!split && !lattice_pieces.empty()) {
        auto r = LatticeRunReading(lattice_pieces, static_cast<std::int32_t>(i),
                                   static_cast<std::int32_t>(n));
        if (!r) {
          // A run the words of the path cover only in part (one longer than the longest run
          // looked up, or one whose last word runs on past it) is read as far as they reach.
          const std::int32_t m = LatticeCoveredLength(lattice_pieces, static_cast<std::int32_t>(i),
                                                      static_cast<std::int32_t>(n));
          if (m > 0 && static_cast<std::size_t>(m) < n) {
            n = static_cast<std::size_t>(m);
            continue;
          }
        }
        if (r) {
          split = true;
          whole_reading = std::move(r);
        }
      }
      if (!split) {
        split = true;
        const std::size_t mark = run.find_first_of(u"ヶヵ");
        if (mark != std::u16string_view::npos) {
          rule_reading = SmallKeRunReading(dictionary, left, run, right,
                                           request.mode != NotationMode::Auto);
          if (!rule_reading) {
            n = mark;  // read the kanji before the mark on their own
            split = false;
            continue;
          }
        } else if (n > 1) {
          // Auto looks the whole run up once: its reading tells whether the tables know it.
          bool known;
          if (request.mode == NotationMode::Auto) {
            whole_reading = BestReading(dictionary, left, right, run);
            known = whole_reading.has_value();
          } else {
            known = KnowsWord(dictionary, run);
          }
          if (!known) {
            RunPiece piece = FirstPieceOfRun(dictionary, run, left);
            rule_reading = std::move(piece.reading);
            if (static_cast<std::size_t>(piece.length) < n) {
              n = static_cast<std::size_t>(piece.length);
              continue;
            }
          }
        }
      }
      if (!user_entry && !rule_reading && n == 1 && i > 0 && IsDigitChar(s[i - 1]) &&
          IsCounterChar(s[i])) {
        // A counter after digits (2006年, 3本) takes its counter reading.
        std::size_t d = i;
        while (d > 0 && IsDigitChar(s[d - 1])) --d;
        rule_reading = CounterAfterDigits(s.substr(d, i - d), s[i]);
      }
      if (highlighted) view.SetHighlight(highlight_start, highlight_end, false);
      view.SetHighlight(p, end, true);
      highlighted = true;
      highlight_start = p;
      highlight_end = end;
      view.PutCaret(end);
      caret = end;

      std::optional<std::u16string> reading;
      std::unique_ptr<CandidateSet> set;
      bool ask = false;
      if (user_entry) {
        // Auto and Semi-auto take the user's reading; Manual asks with the user's readings first.
        if (request.mode == NotationMode::Manual) {
          set = PutUserReadingsFirst(
              PieceCandidates(dictionary, left, run, right, std::nullopt, after_compound),
              request.user_readings, run);
          ask = true;
        } else {
          reading = user_entry->reading;
        }
      } else switch (request.mode) {
        case NotationMode::Auto:
          reading = rule_reading    ? rule_reading
                    : whole_reading ? whole_reading
                                    : PieceReading(dictionary, left, right, run, after_compound,
                                                   false);
          if (reading && n == 1 && static_cast<std::int64_t>(i + 1) <= e) {
            reading = JoinNextPiece(dictionary, s, i, e, std::move(*reading));
          }
          break;
        case NotationMode::SemiAuto:
          set = PieceCandidates(dictionary, left, run, right, rule_reading, after_compound);
          if (set && set->MaxScore() >= kConfidentScore && !BestReadingsTie(*set)) {
            if (const std::u16string* best = set->TakeBest()) reading = *best;
            set.reset();
          } else if (set) {
            ask = true;
            // The dialog offers first the reading Auto would take, when it is among the best.
            if (!rule_reading && BestReadingsTie(*set)) {
              const auto automatic = PieceReading(dictionary, left, right, run, after_compound);
              if (automatic) RaiseAmongBest(*set, *automatic);
            }
          }
          break;
        case NotationMode::Manual:
          set = PieceCandidates(dictionary, left, run, right, rule_reading, after_compound);
          ask = set != nullptr;
          break;
      }

      AttemptEnd how = AttemptEnd::Done;
      bool answered = false;
      if (ask) {
        list.FillBase(run);
        list.FillReading(u"");
        PronunceAnswer answer = view.AskPronunce(run, *set);
        if (answer.kind == PronunceAnswer::Kind::Accepted) {
          reading = std::move(answer.reading);
          answered = true;
        } else if (answer.kind == PronunceAnswer::Kind::Stopped) {
          stop = true;
        }
        // Cancel and Stop pass over the whole run as it stands.
      } else if (!reading && !set) {
        how = n > 1 ? AttemptEnd::Shorten : AttemptEnd::Done;
      }

      if (reading) {
        list.FillBase(run);
        list.FillReading(*reading);
        const int before = list.total_count();
        const std::int32_t id = list.Insert(p, end);
        if (list.total_count() > before) {
          ++outcome.inserted;
          view.ColourAnnotated(p, end);
          const RubyEntry* made = answered ? list.FindById(id) : nullptr;
          if (made && made->filled() && request.answered) request.answered(*made);
        }
        view.PutCaret(end);
      }
      if (how == AttemptEnd::Shorten) {
        --n;
        continue;
      }
      break;
    }
    i += n;
    p += static_cast<std::int32_t>(n);
  }

  outcome.stopped = stop && !outcome.cancelled;
  view.SeriesEnded();
  view.MakeCurrentAt(caret);
  return outcome;
}

}  // namespace orvi
