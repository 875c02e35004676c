#pragma once

// Undo and Redo of annotation changes: records every change of the ruby list and takes whole
// steps back and forth.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/ruby_list.h"

namespace orvi {

// One change of the list, as it was made.
struct RubyChange {
  enum class Kind { Inserted, Deleted, ReadingChanged };
  Kind kind = Kind::Inserted;
  RubyEntry entry;          // the entry after the change (before it, for a deletion)
  std::u16string old_reading;  // ReadingChanged: the reading the entry had before
};

// The undo and redo history of a RubyList.
//
// The history records every change the list makes (as the list's recorder) as the inverse
// operation it needs, never as a copy of the list, so that recording costs the size of the
// change and not of the list. Changes made while a group is open form one step; a change made
// outside any group is a step of its own. Undo and Redo replay a step on the list with recording
// held back, and answer the changes they made, in the order made, so that the window can bring
// its table, colours and panes along.
//
// A step may also replace the whole text the entries refer to (the text edited elsewhere and
// read back with its annotations): it then keeps the text before and after it, and Undo and Redo
// hand back the one that goes with the entries they restore.
class RubyHistory : public RubyListRecorder {
 public:
  // The oldest steps are dropped beyond this many, and beyond this many changes held in all
  // (so that repeated Clears of a long list cannot keep hundreds of copies of it). The newest
  // step is always kept, however large.
  static constexpr std::size_t kMaxSteps = 200;
  static constexpr std::size_t kMaxChanges = 200000;

  explicit RubyHistory(RubyList& list);
  ~RubyHistory() override;
  RubyHistory(const RubyHistory&) = delete;
  RubyHistory& operator=(const RubyHistory&) = delete;

  // Called whenever CanUndo or CanRedo may have changed.
  void set_on_change(std::function<void()> on_change) { on_change_ = std::move(on_change); }

  // Groups nest; the step is closed when the outermost group ends.
  void BeginGroup();
  void EndGroup();
  class Group {
   public:
    explicit Group(RubyHistory& history) : history_(history) { history_.BeginGroup(); }
    ~Group() { history_.EndGroup(); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

   private:
    RubyHistory& history_;
  };

  // Forgets every step, and the changes of the open group so far: the text the entries refer
  // to has been replaced.
  void Reset();
  // Forgets every step, then makes the entries now in the list one step, as if they had just
  // been inserted into an empty list: a text read in with its annotations (an import) can
  // then be taken back to the bare text.
  void ResetToPresentEntries();
  // Makes the open group's step one that replaces the whole text `before` by `after`; the
  // step is kept even when the list did not change. Outside a group it does nothing.
  void NoteTextReplaced(std::u16string before, std::u16string after);

  // The changes the open group recorded so far: a mark for RollBackOpen.
  std::size_t open_change_count() const { return open_.changes.size(); }
  // Takes back, newest first, the open group's changes after the first `mark` and forgets
  // them, and sets the list's id counter back to `counter`: work given up half-way leaves the
  // list and the history as they were before it. Answers the changes made.
  std::vector<RubyChange> RollBackOpen(std::size_t mark, std::int32_t counter);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The changes the undo and redo steps hold; a step's kept texts count as the changes of the
  // same size (kTextUnitsPerChange code units each).
  static constexpr std::size_t kTextUnitsPerChange = 64;
  std::size_t held_changes() const { return held_; }
  // Takes back the last step; answers the changes made to the list (empty: nothing to undo).
  // When the step replaced the text, `text` (if given) receives the text from before it.
  std::vector<RubyChange> Undo(std::optional<std::u16string>* text = nullptr);
  // Makes the last undone step again; answers the changes made to the list. When the step
  // replaced the text, `text` (if given) receives the text it put in.
  std::vector<RubyChange> Redo(std::optional<std::u16string>* text = nullptr);

  // RubyListRecorder
  void EntryInserted(const RubyEntry& entry) override;
  void EntryDeleted(const RubyEntry& entry) override;
  void ReadingChanged(const RubyEntry& entry, const std::u16string& old_reading) override;
  void ListClearing(const RubyList& list) override;
  void ListCleared() override;

 private:
  struct Step {
    std::vector<RubyChange> changes;
    std::int32_t counter_before = -1;
    std::int32_t counter_after = -1;
    // Set when the step replaced the whole text.
    std::optional<std::pair<std::u16string, std::u16string>> text_before_after;
  };

  void Record(RubyChange change);
  void CloseStep();
  static std::size_t Weight(const Step& step);
  // Drops the oldest steps past the limits, never the newest.
  void Trim();
  // Applies one change to the list forwards or backwards; answers it as made.
  RubyChange Apply(const RubyChange& change, bool backwards);
  // Undo (backwards) or Redo: takes the newest step of `from`, replays it on the list with
  // recording held back and puts it on `to`. Answers the changes made, in the order made, and
  // the step's text for that side, if any.
  std::vector<RubyChange> Replay(std::deque<Step>& from, std::deque<Step>& to, bool backwards,
                                 std::optional<std::u16string>* text);
  void Changed();

  RubyList& list_;
  std::deque<Step> undo_;
  std::deque<Step> redo_;
  std::size_t held_ = 0;  // changes in undo_ and redo_
  Step open_;
  bool step_open_ = false;  // open_ has a counter_before
  int depth_ = 0;
  bool replaying_ = false;
  std::function<void()> on_change_;
};

}  // namespace orvi
