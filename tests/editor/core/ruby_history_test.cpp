#include "editor/core/ruby_history.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

using orvi::RubyChange;
using orvi::RubyEntry;
using orvi::RubyHistory;
using orvi::RubyList;

namespace {

std::int32_t Add(RubyList& list, std::int32_t start, std::u16string_view base,
                 std::u16string_view reading = u"") {
  list.FillBase(base);
  list.FillReading(reading);
  return list.Insert(start, start + static_cast<std::int32_t>(base.size()));
}

void Read(RubyList& list, std::int32_t id, std::u16string_view reading) {
  list.FillReading(reading);
  list.SetReading(*list.FindById(id));
}

// Everything about the list that undo must bring back.
struct State {
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::u16string, std::u16string>>
      entries;
  std::int32_t counter = 0;
  int filled = 0;
  int total = 0;
  std::vector<std::int32_t> verify;  // ToVerifyOffset at every tenth offset
  bool operator==(const State&) const = default;
};

State Snapshot(const RubyList& list) {
  State s;
  list.ForEach([&s](const RubyEntry& e) {
    s.entries.emplace_back(e.id, e.start, e.end, e.base, e.reading);
  });
  s.counter = list.counter();
  s.filled = list.filled_count();
  s.total = list.total_count();
  for (std::int32_t p = 0; p < 400; p += 10) s.verify.push_back(list.ToVerifyOffset(p));
  return s;
}

}  // namespace

TEST(RubyHistory, EachChangeOutsideAGroupIsOneStep) {
  RubyList list;
  RubyHistory history(list);
  EXPECT_FALSE(history.CanUndo());
  const State empty = Snapshot(list);
  Add(list, 0, u"日本", u"にほん");
  const State one = Snapshot(list);
  Add(list, 3, u"夜空");
  const State two = Snapshot(list);
  Read(list, 1, u"よぞら");
  const State read = Snapshot(list);
  list.Delete(0);
  const State deleted = Snapshot(list);

  // Undoing the deletion brings the entry back with its own identifier and reading.
  std::vector<RubyChange> made = history.Undo();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].kind, RubyChange::Kind::Inserted);
  EXPECT_EQ(made[0].entry.id, 0);
  EXPECT_EQ(Snapshot(list), read);
  made = history.Undo();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].kind, RubyChange::Kind::ReadingChanged);
  EXPECT_EQ(made[0].entry.reading, u"");
  EXPECT_EQ(made[0].old_reading, u"よぞら");
  EXPECT_EQ(Snapshot(list), two);
  history.Undo();
  EXPECT_EQ(Snapshot(list), one);
  history.Undo();
  EXPECT_EQ(Snapshot(list), empty);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(history.Undo().empty());

  history.Redo();
  history.Redo();
  EXPECT_EQ(Snapshot(list), two);
  history.Redo();
  history.Redo();
  EXPECT_EQ(Snapshot(list), deleted);
  EXPECT_FALSE(history.CanRedo());
}

TEST(RubyHistory, GroupsClearAndIdentifiers) {
  RubyList list;
  RubyHistory history(list);
  {
    RubyHistory::Group notate(history);
    Add(list, 0, u"日本", u"にほん");
    Add(list, 5, u"夜空", u"よぞら");
    {
      RubyHistory::Group inner(history);  // nested groups stay one step
      Add(list, 9, u"星", u"ほし");
    }
    EXPECT_FALSE(history.CanUndo());  // the step closes with the outermost group
  }
  const State notated = Snapshot(list);
  list.Clear();
  EXPECT_EQ(list.counter(), -1);

  // Clear is one step; undoing it restores the identifier counter too, so the next entry does
  // not take an identifier that is in use.
  history.Undo();
  EXPECT_EQ(Snapshot(list), notated);
  EXPECT_EQ(Add(list, 20, u"心"), 3);
  EXPECT_FALSE(history.CanRedo());  // a new change drops what was undone
  history.Undo();
  history.Undo();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.counter(), -1);
  EXPECT_EQ(Add(list, 0, u"日"), 0);
  EXPECT_FALSE(history.CanRedo());

  // An empty group and accepting the same reading again leave no step.
  history.Undo();
  { RubyHistory::Group nothing(history); }
  Add(list, 0, u"日", u"ひ");
  Read(list, 0, u"ひ");
  history.Undo();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(history.CanUndo());
}

TEST(RubyHistory, ResetForgetsStepsAndTheOpenGroupSoFar) {
  RubyList list;
  RubyHistory history(list);
  int changes = 0;
  history.set_on_change([&changes] { ++changes; });
  Add(list, 0, u"日本", u"にほん");
  EXPECT_EQ(changes, 1);
  // An import: the list is cleared, the text replaced (Reset), and the new entries are one step
  // whose undo leaves the new text without annotations.
  {
    RubyHistory::Group import(history);
    list.Clear();
    history.Reset();
    Add(list, 4, u"夜空", u"よぞら");
    Add(list, 7, u"星", u"ほし");
  }
  history.Undo();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(history.CanUndo());
  history.Redo();
  EXPECT_EQ(list.total_count(), 2);
  EXPECT_EQ(list.FindCovering(5)->reading, u"よぞら");
  history.Reset();
  EXPECT_FALSE(history.CanUndo() || history.CanRedo());

  // Entries read in with a new text become the history's one step.
  history.ResetToPresentEntries();
  ASSERT_TRUE(history.CanUndo());
  history.Undo();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.counter(), -1);
  EXPECT_FALSE(history.CanUndo());
  history.Redo();
  EXPECT_EQ(list.total_count(), 2);
  EXPECT_EQ(list.counter(), 1);
  EXPECT_EQ(list.FindCovering(7)->reading, u"ほし");
}

TEST(RubyHistory, KeepsTheNewestStepsOnly) {
  RubyList list;
  RubyHistory history(list);
  const int steps = static_cast<int>(RubyHistory::kMaxSteps) + 5;
  for (int i = 0; i < steps; ++i) Add(list, i, u"日");
  int undone = 0;
  while (!history.Undo().empty()) ++undone;
  EXPECT_EQ(undone, static_cast<int>(RubyHistory::kMaxSteps));
  EXPECT_EQ(list.total_count(), 5);
}

// Long lists annotated and cleared again and again: the oldest steps go once the changes held
// pass the budget, and the newest step stays however large it is.
TEST(RubyHistory, KeepsNoMoreChangesThanItsBudget) {
  RubyList list;
  RubyHistory history(list);
  const int quarter = static_cast<int>(RubyHistory::kMaxChanges / 4);
  const auto annotate = [&](int count) {
    RubyHistory::Group group(history);
    for (int i = 0; i < count; ++i) Add(list, 2 * i, u"日", u"ひ");
  };
  annotate(quarter);
  list.Clear();
  annotate(quarter);
  list.Clear();
  EXPECT_EQ(history.held_changes(), RubyHistory::kMaxChanges);  // at the budget: all kept
  annotate(quarter);  // past it: the first annotation step goes
  EXPECT_EQ(history.held_changes(), RubyHistory::kMaxChanges);
  int undone = 0;
  while (!history.Undo().empty()) ++undone;
  EXPECT_EQ(undone, 4);
  EXPECT_EQ(list.total_count(), quarter);  // the first Clear undone, the entries before it stay
  EXPECT_TRUE(history.CanRedo());

  // A step larger than the whole budget replaces every other step and can still be undone;
  // the redo steps it cut off are no longer held.
  list.Clear();
  EXPECT_FALSE(history.CanRedo());
  annotate(static_cast<int>(RubyHistory::kMaxChanges) + 1);
  EXPECT_EQ(history.held_changes(), RubyHistory::kMaxChanges + 1);
  EXPECT_EQ(history.Undo().size(), RubyHistory::kMaxChanges + 1);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(history.CanUndo());
}

// Random edits in random groups; undoing every step must pass back through every state seen,
// and redoing must pass forward through them again.
TEST(RubyHistory, UndoAndRedoRetraceRandomEdits) {
  RubyList list;
  RubyHistory history(list);
  std::mt19937 rng(7);
  std::vector<State> states{Snapshot(list)};
  int closed = 0;  // steps closed so far
  history.set_on_change([&closed] { ++closed; });
  const std::u16string readings[] = {u"", u"か", u"かな", u"かんじのよみ"};
  for (int step = 0; step < 120; ++step) {
    const int closed_before = closed;
    {
    RubyHistory::Group group(history);
    const int ops = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < ops; ++k) {
      const int what = static_cast<int>(rng() % 20);
      const auto entries = list.Entries();
      if (what == 0) {
        list.Clear();
      } else if (what < 5 && !entries.empty()) {
        list.Delete(entries[rng() % entries.size()]->id);
      } else if (what < 9 && !entries.empty()) {
        Read(list, entries[rng() % entries.size()]->id, readings[rng() % 4]);
      } else {
        const std::int32_t start = static_cast<std::int32_t>(rng() % 380);
        const std::u16string base(1 + rng() % 3, u'字');
        list.FillBase(base);
        if (list.CanAnnotate(start, start + static_cast<std::int32_t>(base.size()))) {
          Add(list, start, base, readings[rng() % 4]);
        }
      }
    }
    }
    if (closed != closed_before) states.push_back(Snapshot(list));
  }
  ASSERT_GT(states.size(), 60u);
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_FALSE(history.Undo().empty());
    ASSERT_EQ(Snapshot(list), states[i - 1]) << "after undoing to state " << i - 1;
  }
  EXPECT_FALSE(history.CanUndo());
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_FALSE(history.Redo().empty());
    ASSERT_EQ(Snapshot(list), states[i]) << "after redoing to state " << i;
  }
}

// A step may replace the whole text: it is kept even when the list did not change, and Undo and
// Redo hand back the text that goes with the entries they restore.
TEST(RubyHistory, AStepThatReplacedTheTextCarriesIt) {
  RubyList list;
  RubyHistory history(list);
  Add(list, 0, u"日本", u"にほん");
  {
    RubyHistory::Group group(history);
    list.Clear();
    Add(list, 3, u"歌", u"うた");
    history.NoteTextReplaced(u"日本です", u"僕の歌");
  }
  {
    RubyHistory::Group group(history);
    history.NoteTextReplaced(u"僕の歌", u"僕の歌！");
  }
  std::optional<std::u16string> text;
  history.Undo(&text);
  EXPECT_EQ(text, u"僕の歌");
  EXPECT_EQ(list.FindCovering(3)->reading, u"うた");
  history.Undo(&text);
  EXPECT_EQ(text, u"日本です");
  EXPECT_EQ(list.total_count(), 1);
  EXPECT_EQ(list.FindCovering(0)->reading, u"にほん");
  history.Undo(&text);
  EXPECT_FALSE(text.has_value());  // a step of the list alone
  EXPECT_TRUE(list.empty());
  history.Redo(&text);
  history.Redo(&text);
  EXPECT_EQ(text, u"僕の歌");
  EXPECT_EQ(list.total_count(), 1);
  EXPECT_EQ(list.FindCovering(3)->id, 0);
  history.Redo(&text);
  EXPECT_EQ(text, u"僕の歌！");
  EXPECT_FALSE(history.CanRedo());
}
