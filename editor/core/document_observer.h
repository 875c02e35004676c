#pragma once

// What a document tells the views that show it: each change of its annotations, one event
// per change, so that every view keeps itself in step.

#include <string>
#include <vector>

namespace orvi {

struct RubyEntry;
struct RubyChange;

// Where a reading that the user gave by hand came from.
enum class ReadingSource {
  Pronunce,   // the Pronunce dialog, from the text window or the Verify pane
  RubyTable,  // the Ruby Table's Pronunce...
  BatchFill,  // Edit > Batch Fill
  Find,       // Advanced Find's Ruby and Ruby All
};

// Every event has an empty default: a view listens to what concerns it.
class DocumentObserver {
 public:
  virtual ~DocumentObserver() = default;
  // A new entry is in the list, however it came there (the parsers and the notation walk
  // fill the list directly).
  virtual void EntryAdded(const RubyEntry& /*entry*/) {}
  // The entry just added was made through the document's Annotate (after EntryAdded); entries
  // filled in from elsewhere are shown by whoever filled them.
  virtual void EntryAnnotated(const RubyEntry& /*entry*/) {}
  // The entry's reading is now entry.reading; it was old_reading.
  virtual void ReadingChanged(const RubyEntry& /*entry*/, const std::u16string& /*old_reading*/) {}
  // The entry is about to leave the list: it is still there, so its place can be found.
  virtual void EntryDeleting(const RubyEntry& /*entry*/) {}
  // Every entry is gone.
  virtual void Cleared() {}
  // Undo or Redo made these changes, in this order, without the events above.
  virtual void ChangesReplayed(const std::vector<RubyChange>& /*made*/) {}
  // The whole text was replaced, with every entry of the list (an Undo or Redo that brought
  // back another text, or the text read back from the external editor).
  virtual void TextReplaced() {}
  // The counts of filled and all entries changed.
  virtual void CountsChanged(int /*filled*/, int /*total*/) {}
  // The current entry is no longer current (the reference is already cleared).
  virtual void CurrentCleared() {}
  // The entry became the current one.
  virtual void CurrentSet(const RubyEntry& /*entry*/) {}
  // The user gave the entry its reading by hand (a new entry or a changed one), after the
  // change's own event.
  virtual void ReadingSetByHand(const RubyEntry& /*entry*/, ReadingSource /*source*/) {}
};

}  // namespace orvi
