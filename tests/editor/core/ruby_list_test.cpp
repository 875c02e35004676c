/*
 * Exercises RubyList, which keeps ruby entries over half-open text spans [start, end), each with a
 * base text, a reading and an identifier. Callers first load the base and reading buffers with
 * FillBase and FillReading; Insert and SetReading then take the reading buffer's contents, and
 * CanAnnotate checks a span against the base buffer. Lookups answer by source offset and by offset
 * in a verify text, in which each entry's reading stands where its base stood. An observer hears
 * of inserts, count changes and the loss of the current entry. Two seeded random tests compare
 * every lookup against a plain sorted vector walked linearly.
 */
#include "editor/core/ruby_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using orvi::RubyEntry;
using orvi::RubyList;
using orvi::VerifySpan;

namespace {

// Records what the list tells its owner.
struct Recorder : orvi::RubyListObserver {
  // Identifiers in the order OnEntryInserted reported them.
  std::vector<std::int32_t> inserted;
  // Both counts stay -1 until OnCountsChanged is first called.
  int filled = -1;
  int total = -1;
  // Counts OnCurrentEntryCleared calls.
  int cleared = 0;
  void OnEntryInserted(const RubyEntry& e) override { inserted.push_back(e.id); }
  void OnCountsChanged(int f, int t) override {
    filled = f;
    total = t;
  }
  void OnCurrentEntryCleared() override { ++cleared; }
};

// The span always has the base's length, so only overlap can make Insert refuse; the result is the
// new identifier, or -1 when the span overlaps an entry.
std::int32_t Add(RubyList& list, std::int32_t start, std::u16string_view base,
                 std::u16string_view reading = u"") {
  list.FillBase(base);
  list.FillReading(reading);
  return list.Insert(start, start + static_cast<std::int32_t>(base.size()));
}

}  // namespace

// Identifiers start at 0 and go up by one per insert. A deleted identifier is not reused, and
// Clear restarts the counter at 0.
TEST(RubyList, IdentifiersCountUpAndRestartAfterClear) {
  RubyList list;
  EXPECT_EQ(Add(list, 0, u"日"), 0);
  EXPECT_EQ(Add(list, 1, u"本"), 1);
  EXPECT_EQ(Add(list, 5, u"漢"), 2);
  EXPECT_EQ(Add(list, 7, u"字"), 3);
  list.Delete(3);
  EXPECT_EQ(list.FindById(3), nullptr);
  EXPECT_EQ(Add(list, 9, u"語"), 4);  // a deleted identifier is not given out again
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Add(list, 9, u"語"), 0);
}

// With entries at [2,4) and [6,8), a span may touch an entry but not overlap it: {4,6} shares only
// borders and passes, while {3,5} overlaps [2,4). The span must be non-empty, in order and as long
// as the base. The base may hold no space, ideographic space, line feed or carriage return.
TEST(RubyList, CanAnnotateGapsAndBaseRules) {
  RubyList list;
  Add(list, 2, u"日本");
  Add(list, 6, u"漢字");
  struct Case {
    std::int32_t start, end;
    std::u16string base;
    bool expected;
  };
  const Case cases[] = {
      {4, 6, u"ab", true},    // touches both neighbours
      {3, 5, u"ab", false},   {5, 7, u"ab", false}, {1, 9, u"abcdefgh", false},
      {0, 2, u"ab", true},    {8, 9, u"a", true},   {2, 4, u"ab", false},
      {10, 12, u"abc", false},  // length mismatch
      {10, 10, u"", false},     {11, 10, u"a", false},
      {10, 12, u"a ", false},   {10, 12, u"a\u3000", false},
      {10, 12, u"a\n", false},  {10, 12, u"\ra", false},
  };
  for (const Case& c : cases) {
    list.FillBase(c.base);
    EXPECT_EQ(list.CanAnnotate(c.start, c.end), c.expected) << c.start << "," << c.end;
  }
}

// Insert checks overlap and length, not blanks, so the blank-holding base gets identifier 1
// although CanAnnotate refuses it.
TEST(RubyList, InsertResultsAndBlankBases) {
  RubyList list;
  Add(list, 2, u"日本");
  // Insert does not test blanks; CanAnnotate does.
  list.FillBase(u"a b");
  EXPECT_FALSE(list.CanAnnotate(10, 13));
  EXPECT_EQ(list.Insert(10, 13), 1);
  EXPECT_EQ(Add(list, 3, u"本語"), -1);  // overlap
  list.FillBase(u"abc");
  EXPECT_EQ(list.Insert(20, 22), 0);  // length mismatch
  list.FillBase(u"a\nb");
  EXPECT_EQ(list.Insert(20, 23), 0);
  // Only 日本 and the blank-based entry exist; the refused inserts added nothing.
  EXPECT_EQ(list.total_count(), 2);
}

// The base buffer holds up to 31 UTF-16 units and the reading buffer up to 63. A longer fill
// returns false and leaves the buffer empty, even if it held text before.
TEST(RubyList, BuffersHoldTheirCapacityAndReadingIsConsumed) {
  RubyList list;
  EXPECT_TRUE(list.FillBase(std::u16string(31, u'漢')));
  EXPECT_FALSE(list.FillBase(std::u16string(32, u'漢')));
  EXPECT_TRUE(list.base_buffer().empty());
  // After the failed fill the base is empty, so no span matches its length.
  EXPECT_FALSE(list.CanAnnotate(0, 32));
  EXPECT_TRUE(list.FillReading(std::u16string(63, u'か')));
  EXPECT_FALSE(list.FillReading(std::u16string(64, u'か')));
  EXPECT_TRUE(list.reading_buffer().empty());

  list.FillBase(u"漢");
  list.FillReading(u"かん");
  list.Insert(0, 1);
  // Insert moves the reading buffer into the new entry and leaves the buffer empty.
  EXPECT_TRUE(list.reading_buffer().empty());
  EXPECT_EQ(list.FindById(0)->reading, u"かん");
}

// FindCovering treats a span as closed at its end, and FindContaining as half-open. At 4, [2,4)
// and [4,5) both cover, and the earlier one (0) answers; only [4,5) contains 4. At 10, [8,10)
// covers but does not contain.
TEST(RubyList, LookupsByOffset) {
  RubyList list;
  Add(list, 2, u"日本");   // [2,4)
  Add(list, 4, u"語");     // [4,5) touching
  Add(list, 8, u"漢字");   // [8,10)
  struct Case {
    std::int32_t p;
    std::int32_t covering;    // -1: none
    std::int32_t containing;  // -1: none
  };
  const Case cases[] = {
      {0, -1, -1}, {1, -1, -1}, {2, 0, 0},  {3, 0, 0},   {4, 0, 1},  {5, 1, -1},
      {6, -1, -1}, {8, 2, 2},   {9, 2, 2},  {10, 2, -1}, {11, -1, -1},
  };
  for (const Case& c : cases) {
    const RubyEntry* covering = list.FindCovering(c.p);
    const RubyEntry* containing = list.FindContaining(c.p);
    EXPECT_EQ(covering ? covering->id : -1, c.covering) << c.p;
    EXPECT_EQ(containing ? containing->id : -1, c.containing) << c.p;
  }
}

// Each entry shifts later verify offsets by its displacement: reading length minus base length.
// Entry 0 (日本, にほん) shifts by +1, and the unfilled 語 by -1. Entry 1 at 2 thus starts at verify 3
// and, with an empty reading, ends there. Entry 2 at 5 starts at 5 + 1 - 1 = 5 and ends at 5 + 3 =
// 8.
TEST(RubyList, VerifyMapping) {
  RubyList list;
  Add(list, 0, u"日本", u"にほん");  // +1
  Add(list, 2, u"語");               // -1, unfilled
  Add(list, 5, u"漢字", u"かんじ");  // +1
  VerifySpan span;
  ASSERT_TRUE(list.VerifyRange(*list.FindById(1), span));
  EXPECT_EQ(span.start, 3);
  EXPECT_EQ(span.end, 3);
  ASSERT_TRUE(list.VerifyRange(*list.FindById(2), span));
  EXPECT_EQ(span.start, 5);
  EXPECT_EQ(span.end, 8);

  const std::pair<std::int32_t, std::int32_t> to_verify[] = {
      {0, 0}, {1, 2}, {2, 3}, {3, 3}, {4, 4}, {5, 5}, {6, 7}, {7, 8}, {9, 10}};
  // Only entries starting strictly before p shift it: p = 2 gives 3 (entry 0 only), and p = 3
  // gives 3 + 1 - 1 = 3.
  for (auto [p, q] : to_verify) EXPECT_EQ(list.ToVerifyOffset(p), q) << p;

  // q = 3 lies on the border of entries 0 and 1: the earlier one answers.
  const std::pair<std::int32_t, std::int32_t> at_verify[] = {
      {0, 0}, {2, 0}, {3, 0}, {4, -1}, {5, 2}, {8, 2}, {9, -1}};
  // Verify spans are closed at both ends; 4 falls between entry 1's [3,3] and entry 2's [5,8], and
  // 9 lies past the last one.
  for (auto [q, id] : at_verify) {
    const RubyEntry* e = list.FindAtVerifyOffset(q);
    EXPECT_EQ(e ? e->id : -1, id) << q;
  }

  // Its identifier matches entry 0, yet VerifyRange refuses an entry not taken from the list.
  RubyEntry foreign;
  foreign.id = 0;
  EXPECT_FALSE(list.VerifyRange(foreign, span));
}

// Two of the five entries are inserted with readings, so the observer reports 2 filled out of 5.
TEST(RubyList, SetReadingCountsAndObserver) {
  RubyList list;
  Recorder rec;
  list.set_observer(&rec);
  Add(list, 0, u"日", u"に");
  Add(list, 1, u"本", u"ほん");
  Add(list, 3, u"語");
  Add(list, 5, u"漢");
  Add(list, 7, u"字");
  EXPECT_EQ(rec.inserted, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(rec.filled, 2);
  EXPECT_EQ(rec.total, 5);
  EXPECT_EQ(orvi::StatusText(rec.filled, rec.total), u"Filled/Total:  2/5 rubies");

  // Emptying a reading unfills the entry and shifts the verify text.
  list.FillReading(u"");
  // SetReading with an empty buffer unfills 本 [1,2), whose displacement turns from +1 to -1.
  // Offset 3 then maps to 3 + 0 - 1 = 2, since 日/に adds 0.
  list.SetReading(*list.FindById(1));
  EXPECT_EQ(rec.filled, 1);
  EXPECT_EQ(list.ToVerifyOffset(3), 2);
  list.FillReading(u"ごご");
  // 語 [3,4) gets a two-unit reading (+1), so offset 5 maps to 5 - 1 + 1 = 5.
  list.SetReading(*list.FindById(2));
  EXPECT_EQ(rec.filled, 2);
  EXPECT_EQ(list.ToVerifyOffset(5), 5);
  EXPECT_TRUE(list.reading_buffer().empty());
}

// Deleting a missing identifier changes nothing, and the current entry stays. Deleting any entry,
// even one that is not current, clears the current entry and notifies once. Clear clears it too
// and reports a total of 0.
TEST(RubyList, DeletingClearsCurrentEntry) {
  RubyList list;
  Recorder rec;
  list.set_observer(&rec);
  Add(list, 0, u"日");
  Add(list, 2, u"本");
  list.set_current(list.FindById(1));
  list.Delete(7);  // missing: nothing happens
  EXPECT_EQ(rec.cleared, 0);
  EXPECT_NE(list.current(), nullptr);
  list.Delete(0);  // any deletion removes the current highlight
  EXPECT_EQ(rec.cleared, 1);
  EXPECT_EQ(list.current(), nullptr);
  EXPECT_EQ(list.FindCovering(0), nullptr);
  EXPECT_EQ(list.FindCovering(2)->id, 1);
  list.set_current(list.FindById(1));
  list.Clear();
  EXPECT_EQ(list.current(), nullptr);
  EXPECT_EQ(rec.total, 0);
}

// The tree answers exactly what a linear walk over a sorted list would, under random
// inserts, reading changes and deletes.
TEST(RubyList, AgreesWithLinearWalk) {
  // The fixed seed makes each run replay the same operations.
  std::mt19937 rng(7);
  RubyList list;
  std::vector<RubyEntry> model;  // kept sorted by start
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    // Values 0 to 5 insert, 6 and 7 change a reading, and 8 and 9 delete. With an empty model the
    // last two branches do nothing.
    if (op < 6) {
      const std::int32_t start = static_cast<std::int32_t>(rng() % 2000);
      const std::int32_t len = 1 + static_cast<std::int32_t>(rng() % 4);
      const std::u16string base(static_cast<std::size_t>(len), u'漢');
      // Readings of 0 to 5 units give unfilled entries and displacements of both signs.
      const std::u16string reading(rng() % 6, u'か');
      list.FillBase(base);
      const bool can = list.CanAnnotate(start, start + len);
      bool model_free = true;
      for (const RubyEntry& e : model) {
        if (start < e.end && e.start < start + len) model_free = false;
      }
      ASSERT_EQ(can, model_free);
      list.FillReading(reading);
      const std::int32_t id = list.Insert(start, start + len);
      if (!model_free) {
        ASSERT_EQ(id, -1);
        continue;
      }
      RubyEntry e{id, start, start + len, base, reading};
      // The new entry goes after every entry with a smaller start; equal starts cannot occur
      // because overlapping inserts are refused.
      auto it = model.begin();
      while (it != model.end() && it->start < start) ++it;
      model.insert(it, e);
    } else if (op < 8 && !model.empty()) {
      RubyEntry& m = model[rng() % model.size()];
      m.reading.assign(rng() % 6, u'よ');
      list.FillReading(m.reading);
      list.SetReading(*list.FindById(m.id));
    } else if (!model.empty()) {
      const std::size_t k = rng() % model.size();
      list.Delete(model[k].id);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // The full comparison runs every 50 steps, starting at step 0.
    if (step % 50 != 0) continue;
    ASSERT_EQ(list.total_count(), static_cast<int>(model.size()));
    const std::vector<const RubyEntry*> entries = list.Entries();
    for (std::size_t k = 0; k < model.size(); ++k) ASSERT_EQ(entries[k]->id, model[k].id);
    // Probes run from -1 past the largest possible end (2003), so offsets before the first entry
    // and after the last are checked too.
    for (std::int32_t p = -1; p < 2010; p += 3) {
      std::int32_t covering = -1, containing = -1, verify = p, at = -1;
      std::int32_t shift = 0;
      for (const RubyEntry& e : model) {
        // The model walks entries in start order and keeps the first match, so on a shared border
        // the earlier entry wins, as FindCovering does.
        if (covering < 0 && e.start <= p && p <= e.end) covering = e.id;
        if (containing < 0 && e.start <= p && p < e.end) containing = e.id;
        if (e.start < p) verify += e.displacement();
        // An entry's verify start is its source start plus the displacements of all earlier
        // entries, and its verify span is as long as its reading.
        const std::int32_t vs = e.start + shift;
        if (at < 0 && vs <= p && p <= vs + static_cast<std::int32_t>(e.reading.size())) at = e.id;
        shift += e.displacement();
      }
      const RubyEntry* c = list.FindCovering(p);
      const RubyEntry* n = list.FindContaining(p);
      const RubyEntry* a = list.FindAtVerifyOffset(p);
      ASSERT_EQ(c ? c->id : -1, covering) << p;
      ASSERT_EQ(n ? n->id : -1, containing) << p;
      ASSERT_EQ(a ? a->id : -1, at) << p;
      ASSERT_EQ(list.ToVerifyOffset(p), verify) << p;
      // The entries touching [p, p + 40], in order.
      std::vector<std::int32_t> touching, expected;
      // ForEachTouching is closed at both ends: it reports each entry with start <= p + 40 and end
      // >= p, in start order.
      list.ForEachTouching(p, p + 40, [&touching](const RubyEntry& e) { touching.push_back(e.id); });
      for (const RubyEntry& e : model) {
        if (e.start <= p + 40 && e.end >= p) expected.push_back(e.id);
      }
      ASSERT_EQ(touching, expected) << p;
    }
  }
}

// Annotating a text from start to end (entries appended after the last one), deleting the last
// entry, and reusing the list after Clear, as notating a text block by block does: every entry
// keeps its own texts and identifier, and lookups agree with the entries inserted.
TEST(RubyList, AppendingDeletingTheLastAndClearingAgreeWithTheEntries) {
  std::mt19937 rng(11);
  RubyList list;
  std::vector<RubyEntry> model;
  std::int32_t next_id = 0;
  for (int round = 0; round < 4; ++round) {
    list.Clear();
    model.clear();
    next_id = 0;
    std::int32_t p = 0;
    for (int step = 0; step < 1500; ++step) {
      if (!model.empty() && rng() % 8 == 0) {
        // Delete the last entry: the next one may start inside its old range.
        list.Delete(model.back().id);
        // The next entry starts at the deleted entry's old start or one past it, so it reuses that
        // range.
        p = model.back().start + static_cast<std::int32_t>(rng() % 2);
        model.pop_back();
        continue;
      }
      // Gaps of 0 to 2 units between entries, so many entries touch.
      p += static_cast<std::int32_t>(rng() % 3);
      const std::int32_t len = 1 + static_cast<std::int32_t>(rng() % 4);
      const std::u16string base(static_cast<std::size_t>(len), static_cast<char16_t>(u'一' + round));
      // Every fourth entry unfilled, others with readings both short and longer than a
      // string holds in place.
      const std::u16string reading(step % 4 == 0 ? 0 : 1 + rng() % 12, static_cast<char16_t>(u'か' + step % 5));
      list.FillBase(base);
      ASSERT_TRUE(list.CanAnnotate(p, p + len)) << round << " " << step;
      list.FillReading(reading);
      // Identifiers continue from next_id, which a deletion does not roll back.
      ASSERT_EQ(list.Insert(p, p + len), next_id);
      model.push_back({next_id++, p, p + len, base, reading});
      // An entry before the last one is refused, one overlapping its end too.
      list.FillBase(u"字");
      // A span over the last unit of the newest entry overlaps it and is refused.
      EXPECT_FALSE(list.CanAnnotate(p + len - 1, p + len));
      p += len;
    }
    ASSERT_EQ(list.total_count(), static_cast<int>(model.size()));
    const std::vector<const RubyEntry*> entries = list.Entries();
    ASSERT_EQ(entries.size(), model.size());
    int filled = 0;
    std::int32_t shift = 0;
    for (std::size_t k = 0; k < model.size(); ++k) {
      const RubyEntry& m = model[k];
      EXPECT_EQ(entries[k]->id, m.id);
      EXPECT_EQ(entries[k]->start, m.start);
      EXPECT_EQ(entries[k]->base, m.base);
      EXPECT_EQ(entries[k]->reading, m.reading);
      EXPECT_EQ(list.FindById(m.id), entries[k]);
      EXPECT_EQ(list.FindContaining(m.start), entries[k]);
      // Each start maps to itself plus the displacements of all earlier entries.
      EXPECT_EQ(list.ToVerifyOffset(m.start), m.start + shift);
      shift += m.displacement();
      filled += m.filled() ? 1 : 0;
    }
    EXPECT_EQ(list.filled_count(), filled);
    // The identifier that would come next was never handed out.
    EXPECT_EQ(list.FindById(next_id), nullptr);
  }
}

// Restore places an entry with its own identifier, however large or negative, and refuses an
// identifier already present. The insert counter ignores restored identifiers: after id 0 the next
// Add gets 1.
TEST(RubyList, RestoresIdentifiersFarBeyondTheCounter) {
  RubyList list;
  Add(list, 0, u"日", u"に");
  RubyEntry far{1000000, 4, 6, u"漢字", u"かんじ"};
  RubyEntry negative{-5, 8, 9, u"語", u"ご"};
  ASSERT_TRUE(list.Restore(far));
  ASSERT_TRUE(list.Restore(negative));
  EXPECT_FALSE(list.Restore(far));  // the identifier is taken
  EXPECT_EQ(list.FindById(1000000)->base, u"漢字");
  EXPECT_EQ(list.FindById(-5)->reading, u"ご");
  VerifySpan span;
  ASSERT_TRUE(list.VerifyRange(*list.FindById(1000000), span));
  EXPECT_EQ(span.start, 4);
  EXPECT_EQ(Add(list, 2, u"本"), 1);  // the counter goes on from its own value
  list.Delete(1000000);
  EXPECT_EQ(list.FindById(1000000), nullptr);
  // The restored entry spanned [4,6); with it gone, 本 ends at 3 and the negative-id entry starts
  // at 8.
  EXPECT_EQ(list.FindCovering(5), nullptr);
  EXPECT_EQ(list.FindById(-5)->start, 8);
  // 日, 本 and the negative-id entry remain.
  EXPECT_EQ(list.total_count(), 3);
}
