// Times inserting 100,000 entries and answering 1,000,000 offset queries, and the undo history
// over the same list: recording, and undoing and redoing a Clear and single changes.
#include "editor/core/ruby_history.h"
#include "editor/core/ruby_list.h"

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <random>
#include <vector>

namespace {

// Wall time from `since` to now, in seconds, on the monotonic steady clock.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Run(const char* order, bool shuffled) {
  constexpr int kEntries = 100000;
  constexpr int kQueries = 1000000;
  std::vector<int> slots(kEntries);
  for (int i = 0; i < kEntries; ++i) slots[i] = i;
  std::mt19937 rng(1);
  // The generator is seeded with 1, so the random order is the same on every run; the same
  // generator then draws the probes, so the two orders get different probe sets.
  if (shuffled) std::shuffle(slots.begin(), slots.end(), rng);

  orvi::RubyList list;
  auto t0 = std::chrono::steady_clock::now();
  for (int slot : slots) {
    // Entries of two kanji every 5 units, readings of 1 to 4 kana.
    list.FillBase(u"漢字");
    list.FillReading(std::u16string(1 + slot % 4, u'か'));
    // Entry `slot` spans offsets slot*5 to slot*5+2, so slot 3 spans 15 to 17 and offsets 17 to 19
    // lie between entries.
    list.Insert(slot * 5, slot * 5 + 2);
  }
  const double insert_s = Seconds(t0);

  std::vector<std::int32_t> probes(kQueries);
  // Probes range over 0 to 499,999, the whole span of the entries, so they hit both entries and
  // the gaps between them.
  for (auto& p : probes) p = static_cast<std::int32_t>(rng() % (kEntries * 5));
  // Both query loops add into `sink` and it is printed, so their results are used.
  long long sink = 0;
  t0 = std::chrono::steady_clock::now();
  for (std::int32_t p : probes) {
    const orvi::RubyEntry* e = list.FindCovering(p);
    sink += e ? e->id : 0;
  }
  const double covering_s = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  for (std::int32_t p : probes) sink += list.ToVerifyOffset(p);
  const double verify_s = Seconds(t0);

  std::printf("ruby list, %d entries inserted in %s order: insert %.3f s\n", kEntries, order,
              insert_s);
  std::printf("  %d FindCovering: %.3f s\n", kQueries, covering_s);
  std::printf("  %d ToVerifyOffset: %.3f s   (checksum %lld)\n", kQueries, verify_s, sink);
}

}  // namespace

// The insertion is timed first on a list without a history, in its own scope, as the baseline for
// the recorded run.
void RunHistory() {
  constexpr int kEntries = 100000;
  double plain_s = 0;
  {
    orvi::RubyList list;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kEntries; ++i) {
      list.FillBase(u"漢字");
      list.FillReading(u"かんじ");
      list.Insert(i * 5, i * 5 + 2);
    }
    plain_s = Seconds(t0);
  }
  orvi::RubyList list;
  orvi::RubyHistory history(list);
  auto t0 = std::chrono::steady_clock::now();
  {
    // The group closes at the end of this block, so the Clear below is recorded as a separate
    // step.
    orvi::RubyHistory::Group notate(history);  // one step, as a notation run
    for (int i = 0; i < kEntries; ++i) {
      list.FillBase(u"漢字");
      list.FillReading(u"かんじ");
      list.Insert(i * 5, i * 5 + 2);
    }
  }
  const double recorded_s = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  list.Clear();
  const double clear_s = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  history.Undo();
  const double undo_clear_s = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  history.Redo();
  const double redo_clear_s = Seconds(t0);
  // This undo brings back the cleared entries, so FindById below finds the full list.
  history.Undo();
  // Single changes in the full list: a reading changed, then undone and redone, 10,000 times.
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 10000; ++i) {
    list.FillReading(u"かな");
    // Ids step by 7 modulo kEntries (i = 3 gives id 21), spreading the changes over the list.
    list.SetReading(*list.FindById(i * 7 % kEntries));
  }
  const double change_s = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  // Only the last 200 of the 10,000 recorded changes are undone and redone.
  for (int i = 0; i < 200; ++i) history.Undo();
  for (int i = 0; i < 200; ++i) history.Redo();
  const double single_s = Seconds(t0);
  std::printf("undo history over %d entries: inserting %.3f s (without history %.3f s)\n",
              kEntries, recorded_s, plain_s);
  std::printf("  Clear %.3f s, undo of the Clear %.3f s, redo %.3f s\n", clear_s, undo_clear_s,
              redo_clear_s);
  std::printf("  10,000 reading changes recorded: %.3f s; 200 undos and 200 redos of one: %.6f s"
              " (%d entries)\n",
              change_s, single_s, list.total_count());
}

int main() {
  Run("ascending", false);
  Run("random", true);
  RunHistory();
  return 0;
}
