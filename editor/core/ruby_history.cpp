/*
 * Records ruby-list changes as undoable steps and replays them. The list calls the recorder
 * methods as it changes; Record gathers the changes in open_, and CloseStep moves each finished
 * step onto undo_, drops redo_ and trims by step count and weight. Groups nest through depth_, so
 * a step closes only when the outermost group ends. Undo and Redo go through Replay, which sets
 * replaying_ so that the list's callbacks during the replay are not recorded again, then sets the
 * list's id counter to the value the step noted.
 */
#include "editor/core/ruby_history.h"

#include <utility>

namespace orvi {

// Registering as the list's recorder here, and unregistering in the destructor, keeps the list
// from calling a destroyed history.
RubyHistory::RubyHistory(RubyList& list) : list_(list) { list_.set_recorder(this); }

RubyHistory::~RubyHistory() { list_.set_recorder(nullptr); }

void RubyHistory::Changed() {
  if (on_change_) on_change_();
}

void RubyHistory::BeginGroup() {
  // Only the outermost BeginGroup starts a fresh step; nested calls just count.
  if (depth_++ == 0) {
    open_ = Step{};
    step_open_ = false;
  }
}

void RubyHistory::EndGroup() {
  // An unmatched EndGroup is ignored, so depth_ never goes negative.
  if (depth_ == 0) return;
  if (--depth_ == 0) CloseStep();
}

void RubyHistory::CloseStep() {
  // A group that recorded nothing and replaced no text leaves no step, so it neither clears redo_
  // nor fires the change callback.
  if (open_.changes.empty() && !open_.text_before_after) {
    step_open_ = false;
    return;
  }
  open_.counter_after = list_.counter();
  // A new step makes the redo steps unreachable, and their weight leaves held_ with them.
  for (const Step& step : redo_) held_ -= Weight(step);
  redo_.clear();
  held_ += Weight(open_);
  undo_.push_back(std::move(open_));
  open_ = Step{};
  step_open_ = false;
  Trim();
  Changed();
}

std::size_t RubyHistory::Weight(const Step& step) {
  std::size_t weight = step.changes.size();
  // A kept text weighs as much as the changes that would take the same room.
  if (step.text_before_after) {
    // Example: a step of 3 changes keeping texts of 100 and 60 units weighs 3 + 160 / 64 = 5.
    weight += (step.text_before_after->first.size() + step.text_before_after->second.size()) /
              kTextUnitsPerChange;
  }
  return weight;
}

void RubyHistory::Trim() {
  // Trim runs only from CloseStep, right after redo_ is cleared, so held_ then counts undo_ alone;
  // the size check of more than one keeps the newest step even when it alone exceeds kMaxChanges.
  while (undo_.size() > 1 && (undo_.size() > kMaxSteps || held_ > kMaxChanges)) {
    held_ -= Weight(undo_.front());
    undo_.pop_front();
  }
}

void RubyHistory::Reset() {
  const bool had = CanUndo() || CanRedo();
  undo_.clear();
  redo_.clear();
  held_ = 0;
  open_ = Step{};
  step_open_ = false;
  if (had) Changed();
}

void RubyHistory::ResetToPresentEntries() {
  Reset();
  if (list_.empty()) return;
  Step step;
  // A counter_before of -1 is the counter Clear leaves, so undoing this step leaves the list as a
  // cleared one.
  step.counter_before = -1;
  step.counter_after = list_.counter();
  step.changes.reserve(static_cast<std::size_t>(list_.total_count()));
  list_.ForEach([&step](const RubyEntry& e) {
    step.changes.push_back({RubyChange::Kind::Inserted, e, {}});
  });
  held_ += step.changes.size();
  undo_.push_back(std::move(step));
  Changed();
}

void RubyHistory::NoteTextReplaced(std::u16string before, std::u16string after) {
  // Outside a group, or during a replay, the text replacement is not kept.
  if (depth_ == 0 || replaying_) return;
  if (!step_open_) {
    open_.counter_before = list_.counter();
    step_open_ = true;
  }
  open_.text_before_after.emplace(std::move(before), std::move(after));
}

void RubyHistory::Record(RubyChange change) {
  if (replaying_) return;
  if (!step_open_) {
    // The counter before the first change of the step; an insertion has already moved it.
    open_.counter_before =
        change.kind == RubyChange::Kind::Inserted ? list_.counter() - 1 : list_.counter();
    step_open_ = true;
  }
  open_.changes.push_back(std::move(change));
  // Outside any group, each change closes its own step at once.
  if (depth_ == 0) CloseStep();
}

void RubyHistory::EntryInserted(const RubyEntry& entry) {
  Record({RubyChange::Kind::Inserted, entry, {}});
}

void RubyHistory::EntryDeleted(const RubyEntry& entry) {
  Record({RubyChange::Kind::Deleted, entry, {}});
}

void RubyHistory::ReadingChanged(const RubyEntry& entry, const std::u16string& old_reading) {
  if (entry.reading == old_reading) return;  // accepting the same reading changes nothing
  Record({RubyChange::Kind::ReadingChanged, entry, old_reading});
}

void RubyHistory::ListClearing(const RubyList& list) {
  // Each entry is copied as a Deleted change before Clear drops it. The step closes in
  // ListCleared, after the counter is reset, so counter_after reads the reset value.
  if (replaying_ || list.empty()) return;
  if (!step_open_) {
    open_.counter_before = list.counter();
    step_open_ = true;
  }
  open_.changes.reserve(open_.changes.size() + static_cast<std::size_t>(list.total_count()));
  list.ForEach([this](const RubyEntry& e) {
    open_.changes.push_back({RubyChange::Kind::Deleted, e, {}});
  });
}

void RubyHistory::ListCleared() {
  // A Clear outside any group is a step of its own; it closes once the counter is reset.
  if (!replaying_ && depth_ == 0 && step_open_) CloseStep();
}

RubyChange RubyHistory::Apply(const RubyChange& change, bool backwards) {
  using Kind = RubyChange::Kind;
  RubyChange made = change;
  switch (change.kind) {
    case Kind::Inserted:
    case Kind::Deleted: {
      // Kind and direction combine: undoing an insertion deletes, undoing a deletion restores, and
      // a redo does what was recorded. `made` reports the operation actually done.
      const bool insert = (change.kind == Kind::Inserted) != backwards;
      if (insert) {
        list_.Restore(change.entry);
        made.kind = Kind::Inserted;
      } else {
        list_.Delete(change.entry.id);
        made.kind = Kind::Deleted;
      }
      break;
    }
    case Kind::ReadingChanged: {
      const std::u16string& target = backwards ? change.old_reading : change.entry.reading;
      const std::u16string& from = backwards ? change.entry.reading : change.old_reading;
      // When no entry has the id, the list is left as it is, but the change is still answered with
      // the target reading.
      if (RubyEntry* e = list_.FindById(change.entry.id)) list_.ReplaceReading(*e, target);
      made.entry.reading = target;
      made.old_reading = from;
      break;
    }
  }
  return made;
}

std::vector<RubyChange> RubyHistory::Replay(std::deque<Step>& from, std::deque<Step>& to,
                                            bool backwards, std::optional<std::u16string>* text) {
  if (text) text->reset();
  if (from.empty()) return {};
  Step step = std::move(from.back());
  from.pop_back();
  std::vector<RubyChange> made;
  made.reserve(step.changes.size());
  replaying_ = true;
  if (backwards) {
    // Changes are undone newest first, so each is taken back in the state it left. For example, an
    // insertion followed by a reading change is undone reading first.
    for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) {
      made.push_back(Apply(*it, /*backwards=*/true));
    }
  } else {
    for (const RubyChange& change : step.changes) made.push_back(Apply(change, false));
  }
  // Restore and Delete leave the counter untouched, so it is set here. A later Insert then takes
  // the id it would have taken at this point of the history.
  list_.set_counter(backwards ? step.counter_before : step.counter_after);
  replaying_ = false;
  if (text && step.text_before_after) {
    *text = backwards ? step.text_before_after->first : step.text_before_after->second;
  }
  to.push_back(std::move(step));
  Changed();
  return made;
}

std::vector<RubyChange> RubyHistory::RollBackOpen(std::size_t mark, std::int32_t counter) {
  std::vector<RubyChange> made;
  replaying_ = true;
  // The taken-back changes leave open_, but counter_before stays, so the group still closes
  // normally at EndGroup; held_ is unaffected because open_ is not counted in it.
  while (open_.changes.size() > mark) {
    made.push_back(Apply(open_.changes.back(), /*backwards=*/true));
    open_.changes.pop_back();
  }
  list_.set_counter(counter);
  replaying_ = false;
  return made;
}

std::vector<RubyChange> RubyHistory::Undo(std::optional<std::u16string>* text) {
  return Replay(undo_, redo_, /*backwards=*/true, text);
}

std::vector<RubyChange> RubyHistory::Redo(std::optional<std::u16string>* text) {
  return Replay(redo_, undo_, /*backwards=*/false, text);
}

}  // namespace orvi
