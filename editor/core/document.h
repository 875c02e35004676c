#pragma once

// The document the editor works on: its annotations and their undo history, the file it came
// from and goes to, and whether it changed; every change of the annotations is made here and
// told to the views that observe it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codepages.h"
#include "common/file_io.h"
#include "editor/core/document_observer.h"
#include "editor/core/ruby_history.h"
#include "editor/core/ruby_list.h"

namespace orvi {

// The text itself lives in the text window's buffer, which the user edits in place; the
// document holds everything else about it.
//
// Annotations change through the document only (Annotate, SetReading, DeleteEntry,
// ClearEntries, Undo, Redo, ReplaceEntries): each change is made on the list, recorded by the
// history and then told to every observer, in the order they were added. Code that fills the
// list directly (the parsers, the notation walk) is heard through the list's own insertion
// event.
class Document : private RubyListObserver {
 public:
  // How Save writes the document.
  enum class SaveForm { Text, TextWithReadings };

  Document();
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  RubyList& list() { return list_; }
  const RubyList& list() const { return list_; }
  RubyHistory& history() { return history_; }

  void AddObserver(DocumentObserver* observer);
  void RemoveObserver(DocumentObserver* observer);

  // One step of the undo history: whatever changes while it lives is undone at once.
  using Step = RubyHistory::Group;

  // --- annotations ---
  // True when [start, end) of the text, whose own text is `base`, may be annotated.
  bool CanAnnotate(std::int32_t start, std::int32_t end, std::u16string_view base);
  // Annotates [start, end) (its text `base`) with `reading` (empty: none yet). A reading given
  // by hand names its source. False when the list refuses the run.
  bool Annotate(std::int32_t start, std::int32_t end, std::u16string_view base,
                std::u16string_view reading, std::optional<ReadingSource> by_hand);
  // Gives an entry a new reading: the one place where a reading is committed.
  void SetReading(RubyEntry& entry, std::u16string_view reading, ReadingSource source);
  // Tells the observers that an entry filled outside the document (the notation walk's
  // Pronunce dialog) got its reading by hand.
  void NotifyReadingSetByHand(const RubyEntry& entry, ReadingSource source);
  void DeleteEntry(std::int32_t id);
  void ClearEntries();
  // Makes the entry current (nullptr: none); the views mark it.
  void MakeCurrent(RubyEntry* entry);
  // Undo and Redo of the last step; a step that replaced the whole text hands it back in
  // `text`, and its observers then hear TextReplaced from whoever shows the text.
  std::vector<RubyChange> Undo(std::optional<std::u16string>* text);
  std::vector<RubyChange> Redo(std::optional<std::u16string>* text);
  // Takes back what the open step changed after `mark` (RubyHistory::open_change_count) and
  // sets the id counter back to `counter`; the views follow as after an undo.
  void RollBack(std::size_t mark, std::int32_t counter);
  // Empties the list and lets `fill` put new entries in without an event for each; the caller
  // then shows the new text and calls NotifyTextReplaced.
  template <typename F>
  auto ReplaceEntries(F&& fill) {
    quiet_ = true;
    list_.Clear();
    auto result = fill(list_);
    quiet_ = false;
    return result;
  }
  void NotifyTextReplaced();

  // --- the file ---
  // The file that Save writes to; empty for a new text.
  const std::u16string& path() const { return path_; }
  void set_path(std::u16string path) { path_ = std::move(path); }
  // The path names a file whose ruby markup the import took apart: Save would replace that
  // markup with the plain text, so it asks for the path as Save As does.
  bool path_holds_markup() const { return path_holds_markup_; }
  void set_path_holds_markup(bool holds) { path_holds_markup_ = holds; }
  // The file was loaded only up to a zero character; its size then.
  bool cut() const { return cut_; }
  void set_cut(bool cut) { cut_ = cut; }
  std::size_t loaded_size() const { return loaded_size_; }
  void set_loaded_size(std::size_t size) { loaded_size_ = size; }
  // The bytes of the last file opened as code-page text, kept for Format > Encoding..., and
  // that file's name.
  const std::string& raw_bytes() const { return raw_bytes_; }
  const std::u16string& raw_bytes_name() const { return raw_bytes_name_; }
  void KeepRawBytes(std::string bytes, std::u16string name);
  void DropRawBytes();
  common::CodePage remembered_code_page() const { return remembered_code_page_; }
  void set_remembered_code_page(common::CodePage cp) { remembered_code_page_ = cp; }

  // Reads a file whole.
  common::ReadResult ReadFile(const std::string& path, std::string& bytes) const;
  // Writes bytes in place of the file without ever leaving a partial one; on success the text
  // counts as saved. On failure the answer says why.
  common::SafeWriteResult WriteFile(const std::string& path, const std::string& bytes);

  // --- what is at stake ---
  bool modified() const { return modified_; }
  void set_modified(bool modified) { modified_ = modified; }
  // The annotations changed since the work last left in a file that holds them.
  bool annotations_unexported() const { return annotations_unexported_; }
  void set_annotations_unexported(bool unexported) { annotations_unexported_ = unexported; }
  // The document holds readings that no file holds: closing or replacing it would lose them.
  bool ReadingsAtStake() const { return !list_.empty() && annotations_unexported_; }
  SaveForm save_form() const { return save_form_; }
  void set_save_form(SaveForm form) { save_form_ = form; }
  // The user answered Save's question about the readings with Save Text Only.
  bool text_only_chosen() const { return text_only_chosen_; }
  void set_text_only_chosen(bool chosen) { text_only_chosen_ = chosen; }
  // Forgets what was decided about saving the document that is being replaced.
  void ForgetSaveChoices();

 private:
  std::vector<RubyChange> Replay(bool redo, std::optional<std::u16string>* text);
  // RubyListObserver
  void OnEntryInserted(const RubyEntry& entry) override;
  void OnCountsChanged(int filled, int total) override;
  void OnCurrentEntryCleared() override;

  template <typename F>
  void Tell(F&& event) {
    // An observer may remove itself (a view closing) while it is told.
    const std::vector<DocumentObserver*> observers = observers_;
    for (DocumentObserver* o : observers) event(*o);
  }

  RubyList list_;
  RubyHistory history_{list_};
  std::vector<DocumentObserver*> observers_;
  bool quiet_ = false;  // the list is being refilled: no event for each entry

  std::u16string path_;
  bool path_holds_markup_ = false;
  bool cut_ = false;
  std::size_t loaded_size_ = 0;
  std::string raw_bytes_;
  std::u16string raw_bytes_name_;
  common::CodePage remembered_code_page_ = 0;
  bool modified_ = false;
  bool annotations_unexported_ = false;
  SaveForm save_form_ = SaveForm::Text;
  bool text_only_chosen_ = false;
};

}  // namespace orvi
