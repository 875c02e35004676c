/*
 * Keeps every change of the annotations on one path: the change is made on the RubyList, and each
 * event is told to the observers in the order they were added. The document registers itself as
 * the list's observer for its whole life, and forwards the list's insertion, count and
 * current-entry events. quiet_ silences single insertion events while undo, redo, rollback or
 * ReplaceEntries refill the list, so that one event reports the whole change instead. Each change
 * also marks the annotations as unexported. The file part keeps the raw bytes and the save
 * choices, and clears `modified_` only after a write succeeds.
 */
#include "editor/core/document.h"

#include <algorithm>

namespace orvi {

// Registers so the list's events reach OnEntryInserted and the other handlers; the destructor
// unregisters.
Document::Document() { list_.set_observer(this); }

Document::~Document() { list_.set_observer(nullptr); }

// Adding an observer twice has no effect, so each observer hears each event once.
void Document::AddObserver(DocumentObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void Document::RemoveObserver(DocumentObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// --- annotations -------------------------------------------------------------------------------

bool Document::CanAnnotate(std::int32_t start, std::int32_t end, std::u16string_view base) {
  // A base too long for the list leaves its buffer empty, which CanAnnotate refuses.
  list_.FillBase(base);
  // The base staged by FillBase stays in the list's buffer for the Insert that Annotate makes
  // next.
  return list_.CanAnnotate(start, end);
}

bool Document::Annotate(std::int32_t start, std::int32_t end, std::u16string_view base,
                        std::u16string_view reading, std::optional<ReadingSource> by_hand) {
  if (!CanAnnotate(start, end, base)) return false;
  // Staged after the base, so Insert takes both from the list's buffers.
  list_.FillReading(reading);
  // Insert answers 0 both for the first entry and for a refusal: the count tells them apart.
  const int total = list_.total_count();
  // OnEntryInserted fires inside Insert unless quiet_ is set, so EntryAdded reaches observers
  // before EntryAnnotated.
  const std::int32_t id = list_.Insert(start, end);  // heard through OnEntryInserted
  if (list_.total_count() == total) return false;
  const RubyEntry* entry = list_.FindById(id);
  // An insert that was counted but cannot be found by id still reports success, with no annotation
  // event.
  if (!entry) return true;
  Tell([&](DocumentObserver& o) { o.EntryAnnotated(*entry); });
  // An empty reading, or one too long to fill the entry, is not reported as set by hand.
  if (by_hand && entry->filled()) {
    Tell([&](DocumentObserver& o) { o.ReadingSetByHand(*entry, *by_hand); });
  }
  return true;
}

void Document::SetReading(RubyEntry& entry, std::u16string_view reading, ReadingSource source) {
  // A reading too long for the list leaves the entry unfilled, as the staging buffer does.
  list_.FillReading(reading);
  // Copied before SetReading overwrites it, so ReadingChanged can show the old value.
  const std::u16string old = entry.reading;
  list_.SetReading(entry);
  annotations_unexported_ = true;
  Tell([&](DocumentObserver& o) { o.ReadingChanged(entry, old); });
  if (entry.filled()) Tell([&](DocumentObserver& o) { o.ReadingSetByHand(entry, source); });
}

void Document::NotifyReadingSetByHand(const RubyEntry& entry, ReadingSource source) {
  if (entry.filled()) Tell([&](DocumentObserver& o) { o.ReadingSetByHand(entry, source); });
}

void Document::DeleteEntry(std::int32_t id) {
  const RubyEntry* entry = list_.FindById(id);
  if (!entry) return;
  // Observers hear of the deletion while the entry still exists; after Delete, the reference would
  // no longer be valid.
  Tell([&](DocumentObserver& o) { o.EntryDeleting(*entry); });
  list_.Delete(id);
  annotations_unexported_ = true;
}

void Document::ClearEntries() {
  list_.Clear();
  annotations_unexported_ = true;
  Tell([](DocumentObserver& o) { o.Cleared(); });
}

void Document::MakeCurrent(RubyEntry* entry) {
  // The current entry is always cleared first, even when `entry` is already current, so views
  // remove the old mark before the new one is drawn.
  list_.set_current(nullptr);
  Tell([](DocumentObserver& o) { o.CurrentCleared(); });
  if (!entry) return;
  list_.set_current(entry);
  Tell([&](DocumentObserver& o) { o.CurrentSet(*entry); });
}

std::vector<RubyChange> Document::Undo(std::optional<std::u16string>* text) {
  return Replay(false, text);
}

std::vector<RubyChange> Document::Redo(std::optional<std::u16string>* text) {
  return Replay(true, text);
}

std::vector<RubyChange> Document::Replay(bool redo, std::optional<std::u16string>* text) {
  // Entries the history puts back cause no EntryAdded each; the single ChangesReplayed below
  // reports them together.
  quiet_ = true;
  std::vector<RubyChange> made = redo ? history_.Redo(text) : history_.Undo(text);
  quiet_ = false;
  // A step that handed back a whole text is shown afresh by its caller, not replayed entry by
  // entry.
  if (!made.empty() && !(text && *text)) {
    annotations_unexported_ = true;
    Tell([&](DocumentObserver& o) { o.ChangesReplayed(made); });
  }
  return made;
}

void Document::RollBack(std::size_t mark, std::int32_t counter) {
  quiet_ = true;
  const std::vector<RubyChange> made = history_.RollBackOpen(mark, counter);
  quiet_ = false;
  if (!made.empty()) Tell([&](DocumentObserver& o) { o.ChangesReplayed(made); });
}

void Document::NotifyTextReplaced() {
  annotations_unexported_ = true;
  Tell([](DocumentObserver& o) { o.TextReplaced(); });
}

// Silenced while Replay, RollBack or ReplaceEntries have quiet_ set.
void Document::OnEntryInserted(const RubyEntry& entry) {
  if (quiet_) return;
  annotations_unexported_ = true;
  Tell([&](DocumentObserver& o) { o.EntryAdded(entry); });
}

// Passed on even while quiet_ is set, so the counts shown stay current during a refill.
void Document::OnCountsChanged(int filled, int total) {
  Tell([&](DocumentObserver& o) { o.CountsChanged(filled, total); });
}

void Document::OnCurrentEntryCleared() {
  Tell([](DocumentObserver& o) { o.CurrentCleared(); });
}

// --- the file ----------------------------------------------------------------------------------

void Document::KeepRawBytes(std::string bytes, std::u16string name) {
  raw_bytes_ = std::move(bytes);
  raw_bytes_name_ = std::move(name);
}

void Document::DropRawBytes() {
  raw_bytes_.clear();
  raw_bytes_name_.clear();
}

common::ReadResult Document::ReadFile(const std::string& path, std::string& bytes) const {
  return common::ReadWholeFile(path, bytes);
}

common::SafeWriteResult Document::WriteFile(const std::string& path, const std::string& bytes) {
  common::SafeWriteResult result = common::WriteFileReplacing(path, bytes);
  // Only a successful write clears `modified_`; a failed one leaves the text counted as changed.
  if (result.ok()) modified_ = false;
  return result;
}

void Document::ForgetSaveChoices() {
  save_form_ = SaveForm::Text;
  text_only_chosen_ = false;
  cut_ = false;
}

}  // namespace orvi
