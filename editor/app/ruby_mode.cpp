// Ruby Mode in the text window, the Ruby Table's commands, the Pronunce dialog runs and
// Batch Fill.
#include <QAction>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include "editor/app/candidates.h"
#include "editor/app/main_window.h"
#include "editor/app/prompter.h"
#include "editor/app/qt_text.h"
#include "editor/app/ruby_table.h"
#include "editor/app/verify_pane.h"

namespace orvi {

namespace {

// Foreground for runs that carry an entry; ColourRun gives a run either this colour or plain
// black, so an annotated run is told apart by this colour alone.
const QColor kAnnotatedColour(255, 0, 128);

}  // namespace

// --- the text window's input ------------------------------------------------------------------

bool MainWindow::ShortcutWins(QEvent* event) {
  // The menu's keys win over the panes' own bindings for the same keys (on some desktops
  // Ctrl+E, Ctrl+D or Ctrl+F move the caret or delete).
  auto* key = static_cast<QKeyEvent*>(event);
  // The key is compared as one combination of key and modifiers, so a shortcut Ctrl+E matches only
  // Ctrl+E, not E or Ctrl+Shift+E.
  const QKeySequence pressed(key->keyCombination());
  for (const auto& [command, item] : actions_) {
    // Greyed Undo and Redo leave their keys to the pane.
    if ((command == Command::Undo || command == Command::Redo) && !item->isEnabled()) continue;
    for (const QKeySequence& shortcut : item->shortcuts()) {
      if (shortcut == pressed) {
        // Ignoring a ShortcutOverride leaves the key to Qt's shortcut handling, so the menu action
        // fires; returning true keeps the pane from taking the key for its own binding.
        event->ignore();
        return true;
      }
    }
  }
  // No enabled menu action owns this combination, so the pane keeps its own binding.
  return false;
}

// Gives the pair {makes_current, refused}. Caret keys pass and make the entry under the caret
// current. Ctrl+C does the same, while plain C and every other key are refused, so typing never
// changes the text. Example: Left gives {true, false} and X gives {false, true}. Shift never gets
// here, because PaneEvent handles it first.
MainWindow::RubyModeKey MainWindow::ClassifyRubyModeKey(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      return {true, false};
    case Qt::Key_C:
      // Ctrl+C copies; a plain C would type a character, which Ruby Mode refuses.
      return {true, !(key.modifiers() & Qt::ControlModifier)};
    default:
      return {false, true};
  }
}

bool MainWindow::PaneEvent(QEvent* event) {
  // An annotation, or the readings given after a double click, are one step of the history.
  RubyHistory::Group step(history_);
  // The history group lives until this function returns, so every way out of the switch closes the
  // step, early returns included.
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      return ShortcutWins(event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // Runs on every press and release, in and out of Ruby Mode, before any key is refused.
      RefreshCaret();
      if (!ruby_mode_) return false;
      auto* key = static_cast<QKeyEvent*>(event);
      switch (key->key()) {
        case Qt::Key_Shift:
          // Releasing Shift after a keyboard selection is an annotation attempt, as if the
          // mouse button had been released with Ctrl held.
          if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) {
            // The entry under the caret becomes current before the attempt. Auto-repeated releases
            // are skipped, so holding Shift down makes no attempt until it is really released.
            MakeCurrentAtCaret();
            AnnotationAttempt();
          }
          // Shift itself always reaches the pane, so the keyboard selection keeps working.
          return false;
        default: {
          const RubyModeKey verdict = ClassifyRubyModeKey(*key);
          if (verdict.makes_current) MakeCurrentAtCaret();
          // True means the pane never sees the key.
          return verdict.refused;
        }
      }
    }
    // In Ruby Mode composed input is swallowed, since it would insert text.
    case QEvent::InputMethod:
      return ruby_mode_;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      // A dropped file is opened, in and out of Ruby Mode; dropped text is inserted only
      // outside it.
      if (IsFileDrop(event)) {
        auto* drop = static_cast<QDropEvent*>(event);
        // The proposed action is accepted on DragEnter and DragMove too, so that the drop can
        // arrive. Only the Drop itself opens the first URL's local file.
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
          OpenPath(drop->mimeData()->urls().first().toLocalFile());
        }
        return true;
      }
      // Dropped text is swallowed in Ruby Mode and left to the pane outside it.
      return ruby_mode_;
    case QEvent::MouseMove:
      // drag_guard_ is set by a left press made while a selection exists. While it is set and the
      // selection remains, moves are swallowed, so the press cannot start dragging the selected
      // text.
      return ruby_mode_ && drag_guard_ && text_->textCursor().hasSelection();
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The middle button pastes the primary selection on X11.
      if (ruby_mode_ && mouse->button() == Qt::MiddleButton) return true;
      if (ruby_mode_ && mouse->button() == Qt::LeftButton) {
        // Set again at each left press, so a press without a selection clears the guard.
        drag_guard_ = text_->textCursor().hasSelection();
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (ruby_mode_ && mouse->button() == Qt::MiddleButton) return true;
      if (mouse->button() == Qt::RightButton) {
        // The pop-up runs here, and the release still goes on to the pane.
        ShowTextPopup(mouse->globalPosition().toPoint());
        return false;
      }
      if (!ruby_mode_ || mouse->button() != Qt::LeftButton) return false;
      MakeCurrentAtCaret();
      // With Ctrl held or ctrl_lock_ on, the release is an annotation attempt, and its result
      // decides whether the pane sees the release. Otherwise the click only made the entry
      // current.
      if ((mouse->modifiers() & Qt::ControlModifier) || ctrl_lock_) return AnnotationAttempt();
      return false;
    }
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
      // A double click never selects a word: it asks for the readings in the selection.
      PronounceInSelection();
      return true;
    case QEvent::ContextMenu:
      return true;  // the pop-up opens when the right button is released
    default:
      return false;
  }
}

// Annotates the current selection. An empty selection, or one longer than kMaxSelection units,
// collapses to a caret and the release passes on (false). Past that check the release is always
// swallowed (true). A run the list refuses, or a cancelled dialog, leaves no entry. Otherwise the
// reading is staged with FillReading, the entry is inserted and its run is coloured. In every case
// the caret ends at the selection's start.
bool MainWindow::AnnotationAttempt() {
  const std::int32_t c = text_->SelectionStart();
  const std::int32_t a = text_->SelectionStart();
  const std::int32_t b = text_->SelectionEnd();
  if (a == b || b - a > kMaxSelection) {
    text_->PutCaret(a);
    return false;
  }
  const std::u16string base = text_->TextOf(a, b);
  // FillBase stages the base text in the list before CanAnnotate is asked and before Insert uses
  // it.
  list_.FillBase(base);
  if (!list_.CanAnnotate(a, b)) {
    text_->PutCaret(c);
    return true;
  }
  // accepted starts true, so a pass that asks no dialog (Multiple Select) counts as accepted. The
  // reading starts empty, and hints from any earlier run are dropped.
  pronunce_.accepted = true;
  pronunce_.reading.clear();
  pronunce_.candidates.reset();
  if (!multiple_select_) {
    // Hints are looked up only with Auto Hint on; otherwise candidates stays unset.
    if (auto_hint_) pronunce_.candidates = LookupAround(a, b, base);
    pronunce_.base = base;
    pronunce_.series = false;
    if (!RunPronunce(text_)) {
      text_->PutCaret(c);
      return true;
    }
  }
  // With Multiple Select on, no dialog ran, so the reading staged here is empty.
  list_.FillReading(pronunce_.reading);
  pronunce_.reading.clear();
  list_.Insert(a, b);
  ColourRun(a, b, true);
  text_->PutCaret(c);
  return true;
}

// Annotates a..b with a reading the caller gives, without a dialog. Insert reports nothing, so
// success is read from total_count: if the count did not grow, no entry was added, false is
// returned and the run keeps its colour. Example: 7 before Insert and 7 after gives false.
bool MainWindow::AnnotateRange(std::int32_t a, std::int32_t b, const std::u16string& reading) {
  if (!list_.FillBase(text_->TextOf(a, b)) || !list_.CanAnnotate(a, b)) return false;
  list_.FillReading(reading);
  const int total = list_.total_count();
  list_.Insert(a, b);
  if (list_.total_count() == total) return false;
  ColourRun(a, b, true);
  return true;
}

std::optional<std::vector<std::u16string>> MainWindow::LookupAround(std::int32_t a,
                                                                    std::int32_t b,
                                                                    const std::u16string& base) {
  // Without a candidates source there are no hints at all (nullopt), which is not the same as an
  // empty list.
  if (!candidates_) return std::nullopt;
  // The unit just before a and the unit just after b go along with the base as its context.
  return candidates_->Lookup(text_->UnitBefore(a), base, text_->UnitAfter(b));
}

bool MainWindow::RunPronunce(QWidget* owner) {
  pronunce_.auto_hint = auto_hint_;
  // Outside a series, stop is reset for each dialog. Inside a series it is kept, so a Stop in one
  // dialog is still set when the series loop checks it.
  pronunce_.stop = pronunce_.series ? pronunce_.stop : false;
  // The dialog works on pronunce_, and its answer is read back from pronunce_.accepted and
  // pronunce_.reading once the dialog is closed.
  PronunceDialog dialog(owner, pronunce_, candidates_, dialog_font_, this, places_.pronunce);
  prompter_->RunDialog(dialog);
  return pronunce_.accepted;
}

void MainWindow::ColourRun(std::int32_t start, std::int32_t end, bool annotated) {
  QTextCharFormat format;
  // MergeFormat changes only the foreground, so bold and underline from a highlight stay.
  format.setForeground(annotated ? kAnnotatedColour : QColor(Qt::black));
  text_->MergeFormat(start, end, format);
}

void MainWindow::RefreshMarks() {
  // Each entry's run is coloured again after the text was replaced; then the room is put back and
  // the caret goes to the start.
  list_.ForEach([this](const RubyEntry& entry) { ColourRun(entry.start, entry.end, true); });
  ApplyReadingRoom();  // a replaced text has lost the room above its lines
  text_->PutCaret(0);
}

// --- the current entry ----------------------------------------------------------------------

void MainWindow::Highlight(RubyEntry& entry) {
  // Only one run is highlighted at a time, so the old one is cleared first. The run's bounds are
  // kept in highlight_start_ and highlight_end_, so clearing needs neither the entry nor the list.
  RemoveHighlight();
  QTextCharFormat format;
  format.setFontWeight(QFont::Bold);
  format.setFontUnderline(true);
  text_->MergeFormat(entry.start, entry.end, format);
  highlight_start_ = entry.start;
  highlight_end_ = entry.end;
  list_.set_current(&entry);
  VerifySpan span;
  // The Verify pane marks the entry only when that pane exists and VerifyRange finds the entry's
  // span in it.
  if (verify_ && list_.VerifyRange(entry, span)) {
    verify_highlight_start_ = span.start;
    verify_highlight_end_ = span.end;
    MarkVerifyCurrent(true);
  }
}

void MainWindow::RemoveHighlight() {
  list_.set_current(nullptr);
  // Clearing the list's current entry and clearing its marks always happen together through
  // OnCurrentEntryCleared.
  OnCurrentEntryCleared();
}

void MainWindow::OnCurrentEntryCleared() {
  MarkVerifyCurrent(false);
  // The verify mark is cleared first in every case; a start of -1 means no run is highlighted in
  // the text window.
  if (highlight_start_ < 0) return;
  QTextCharFormat format;
  format.setFontWeight(QFont::Normal);
  format.setFontUnderline(false);
  text_->MergeFormat(highlight_start_, highlight_end_, format);
  // Setting both bounds back to -1 makes a second call leave the text alone.
  highlight_start_ = highlight_end_ = -1;
}

RubyEntry* MainWindow::MakeCurrentAtCaret() {
  // The entry is looked for at the selection's start, not at the end the caret moved to.
  RubyEntry* entry = list_.FindCovering(text_->SelectionStart());
  if (!entry) {
    RemoveHighlight();
    return nullptr;
  }
  // Highlight is redone only when the entry changes, so caret moves inside one run do not rewrite
  // its format. The table row is selected every time.
  if (list_.current() != entry) Highlight(*entry);
  table_->SelectRowOf(entry);
  return entry;
}

void MainWindow::OnEntryInserted(const RubyEntry& entry) {
  if (replaying_) return;  // Undo and Redo bring the table and the panes along themselves
  table_->AddRow(entry);
  AnnotationsChanged();
  // Nothing more is done without a Verify pane, or while the whole verify text is being rebuilt.
  if (!verify_ || rebuilding_verify_) return;
  // The run's place in the verify text is what it was before the entry existed: entries that
  // start before it shift it, the new one does not.
  const std::int32_t va = list_.ToVerifyOffset(entry.start);
  QTextCharFormat format;
  format.setForeground(kAnnotatedColour);
  // The base's units in the verify text are replaced by the reading. Example: a base of 2 units at
  // va 10 with a reading of 3 replaces units 10 and 11 with the 3 reading units, and the caret
  // lands at 13.
  VerifyReplace(va, va + static_cast<std::int32_t>(entry.base.size()), entry.reading, format);
  verify_->PutCaret(va + static_cast<std::int32_t>(entry.reading.size()));
}

// --- the text window's pop-up commands ------------------------------------------------------

void MainWindow::ShowTextPopup(const QPoint& screen_point, bool verify_pane) {
  // Cut, Undo and Paste would change the text, so they are greyed in Ruby Mode; Copy and Select
  // All always work.
  action(Command::TextCut)->setEnabled(!ruby_mode_);
  action(Command::TextUndo)->setEnabled(!ruby_mode_);
  action(Command::TextPaste)->setEnabled(!ruby_mode_);
  action(Command::TextCopy)->setEnabled(true);
  action(Command::TextSelectAll)->setEnabled(true);
  // A Verify pane request falls back to the text window when there is no Verify pane.
  TextWindow* pane = verify_pane && verify_ ? verify_ : text_;
  const std::int32_t a = pane->SelectionStart();
  const std::int32_t b = pane->SelectionEnd();
  bool touches = false;
  // Each position from a to b, both included, is tried until one lies in an entry, so an empty
  // selection tries just the caret. The Verify pane is searched by verify offset, the text window
  // by text position.
  for (std::int32_t p = a; p <= b && !touches; ++p) {
    touches = (pane == text_ ? list_.FindCovering(p) : list_.FindAtVerifyOffset(p)) != nullptr;
  }
  action(Command::TextDelete)->setEnabled(touches);
  action(Command::TextPronunce)->setEnabled(touches);
  // A dismissed menu returns null, and nothing runs.
  QAction* chosen = prompter_->RunMenu(*text_menu_, screen_point);
  if (!chosen) return;
  // Each menu action carries its Command in its data.
  const auto command = static_cast<Command>(chosen->data().toInt());
  if (pane == text_) {
    Dispatch(command);
    return;
  }
  // The Verify pane's text never changes by hand: only its own commands apply to it.
  switch (command) {
    case Command::TextCopy: verify_->copy(); break;
    case Command::TextSelectAll: verify_->selectAll(); break;
    case Command::TextDelete: DeleteInVerifySelection(); break;
    case Command::TextPronunce: PronounceInVerifySelection(); break;
    default: break;
  }
}

// Asks a new reading for each entry met in the selection, in text order. p jumps to each entry's
// end, so no entry is asked twice. Example: with entries at 2..4 and 4..6 and a selection of 2..6,
// FindCovering at 4 may give the first entry again. Since that is last, FindContaining(4) is asked
// instead and gives the second entry.
void MainWindow::PronounceInSelection() {
  const std::int32_t a = text_->SelectionStart();
  const std::int32_t b = text_->SelectionEnd();
  bool any = false;
  const RubyEntry* last = nullptr;
  std::int32_t p = a;
  while (p <= b) {
    RubyEntry* entry = list_.FindCovering(p);
    // An entry that begins where the last one ended is the next one, not the last again.
    if (entry && entry == last) entry = list_.FindContaining(p);
    if (!entry) {
      ++p;
      continue;
    }
    // The caret goes to the entry's end and the entry becomes current, so the entry the dialog
    // asks about is the highlighted one.
    text_->PutCaret(entry->end);
    MakeCurrentAtCaret();
    pronunce_.base = entry->base;
    pronunce_.reading = entry->reading;
    pronunce_.accepted = true;
    pronunce_.series = false;
    pronunce_.candidates.reset();
    // The return value is not needed, because pronunce_.accepted is read below.
    RunPronunce(text_);
    last = entry;
    p = entry->end;
    if (pronunce_.accepted) {
      any = true;
      // RowOf gives a negative row when the table has no row for the entry; then only the table is
      // skipped.
      const int row = table_->RowOf(entry->id, entry->start);
      if (row >= 0) table_->SetKana(row, pronunce_.reading);
      // The Verify pane is told while the entry still holds its old reading; FillReading and then
      // SetReading put the new reading into the list.
      VerifyNewReading(*entry, pronunce_.reading);
      list_.FillReading(pronunce_.reading);
      list_.SetReading(*entry);
      AnnotationsChanged();
    }
    pronunce_.reading.clear();
  }
  // The caret goes to the selection's end only when some reading changed.
  if (any) text_->PutCaret(b);
}

// Deletes every entry met in the selection, with p moving one unit at a time. The table row, the
// run's colour and the Verify pane are all given the entry before list_.Delete, and the entry is
// not touched after it.
void MainWindow::DeleteInSelection() {
  const std::int32_t a = text_->SelectionStart();
  const std::int32_t b = text_->SelectionEnd();
  bool any = false;
  for (std::int32_t p = a; p <= b; ++p) {
    RubyEntry* entry = list_.FindCovering(p);
    if (!entry) continue;
    text_->PutCaret(entry->end);
    MakeCurrentAtCaret();
    const int row = table_->RowOf(entry->id, entry->start);
    if (row >= 0) table_->removeRow(row);
    ColourRun(entry->start, entry->end, false);
    VerifyDeletedEntry(*entry);
    list_.Delete(entry->id);
    AnnotationsChanged();
    any = true;
  }
  if (any) text_->PutCaret(b);
}

// --- the Ruby Table ---------------------------------------------------------------------------

void MainWindow::ShowListPopup(const QPoint& screen_point) {
  // Delete and Pronunce need a selected row; Clear is always offered.
  const bool selected = !table_->SelectedRows().empty();
  action(Command::ListDelete)->setEnabled(selected);
  action(Command::ListPronunce)->setEnabled(selected);
  action(Command::ListClear)->setEnabled(true);
  if (QAction* chosen = prompter_->RunMenu(*list_menu_, screen_point)) {
    Dispatch(static_cast<Command>(chosen->data().toInt()));
  }
}

void MainWindow::SelectEntryOfTableRow(bool then_pronounce) {
  // Only the first selected row is used.
  const std::vector<int> rows = table_->SelectedRows();
  if (rows.empty()) return;
  RubyEntry* entry = list_.FindById(table_->IdOfRow(rows.front()));
  if (!entry) return;
  Highlight(*entry);
  text_->PutCaret(entry->end);
  text_->ensureCursorVisible();
  VerifySpan span;
  if (verify_ && list_.VerifyRange(*entry, span)) {
    // Both panes show the entry: the text window's scroll position becomes the shared one.
    verify_->PutCaret(span.end);
    // Both panes take the text window's scroll values. syncing_ is true exactly while the Verify
    // pane's scroll bars are set, which marks those changes as coming from this sync.
    sync_point_ = QPoint(text_->horizontalScrollBar()->value(),
                         text_->verticalScrollBar()->value());
    syncing_ = true;
    verify_->horizontalScrollBar()->setValue(sync_point_.x());
    verify_->verticalScrollBar()->setValue(sync_point_.y());
    syncing_ = false;
  }
  // ListPronunce works on the table's selection, which still holds this row.
  if (then_pronounce) Dispatch(Command::ListPronunce);
}

// Removes the first selected row on each pass and reads the selection again, since removing a row
// shifts the rows after it. A row whose entry is missing is removed all the same, so each pass
// shrinks the table, and the loop ends once no row is selected.
void MainWindow::ListDelete() {
  for (std::vector<int> rows = table_->SelectedRows(); !rows.empty();
       rows = table_->SelectedRows()) {
    const int row = rows.front();
    if (RubyEntry* entry = list_.FindById(table_->IdOfRow(row))) {
      ColourRun(entry->start, entry->end, false);
      VerifyDeletedEntry(*entry);
      list_.Delete(entry->id);
      AnnotationsChanged();
    }
    table_->removeRow(row);
  }
}

void MainWindow::ListClear() {
  // Nothing changes unless the answer is Yes.
  const Prompter::Answer answer =
      prompter_->Ask(this, QStringLiteral("Clear all rubies?"), Prompter::Buttons::YesNo,
                     Prompter::Icon::Question);
  if (answer != Prompter::Answer::Yes) return;
  table_->RemoveAllRows();
  RemoveHighlight();
  // The whole text is coloured black in one merge rather than run by run.
  ColourRun(0, text_->TextLength(), false);
  list_.Clear();
  AnnotationsChanged();
  // The verify text is built again from the now empty list instead of being told of each entry.
  if (verify_) BuildVerifyText();
}

void MainWindow::ListPronunce() {
  // The selected rows are read once; no row is removed here, so the row numbers stay valid.
  for (int row : table_->SelectedRows()) {
    RubyEntry* entry = list_.FindById(table_->IdOfRow(row));
    if (!entry) continue;
    pronunce_.base = entry->base;
    pronunce_.reading = entry->reading;
    pronunce_.accepted = true;
    pronunce_.series = false;
    pronunce_.candidates.reset();
    // The dialog belongs to the table here.
    if (RunPronunce(table_)) {
      table_->SetKana(row, pronunce_.reading);
      VerifyNewReading(*entry, pronunce_.reading);
      list_.FillReading(pronunce_.reading);
      list_.SetReading(*entry);
      AnnotationsChanged();
    }
    pronunce_.reading.clear();
  }
}

// Asks a reading for each entry that has none, in table order. series stays true for the whole
// loop, so a Stop in any dialog sets stop and the loop condition ends the run. Filled entries, and
// rows without an entry, are skipped.
void MainWindow::BatchFill() {
  pronunce_.series = true;
  pronunce_.stop = false;
  for (int row = 0; row < table_->rowCount() && !pronunce_.stop; ++row) {
    RubyEntry* entry = list_.FindById(table_->IdOfRow(row));
    if (!entry || entry->filled()) continue;
    text_->PutCaret(entry->end);
    Highlight(*entry);
    pronunce_.base = entry->base;
    pronunce_.reading.clear();
    pronunce_.accepted = true;
    pronunce_.candidates.reset();
    if (auto_hint_) pronunce_.candidates = LookupAround(entry->start, entry->end, entry->base);
    RunPronunce(this);
    // Hints are dropped after each dialog, so none carry over to the next entry.
    pronunce_.candidates.reset();
    if (pronunce_.accepted) {
      table_->SetKana(row, pronunce_.reading);
      VerifyNewReading(*entry, pronunce_.reading);
      list_.FillReading(pronunce_.reading);
      list_.SetReading(*entry);
      AnnotationsChanged();
    }
    pronunce_.reading.clear();
  }
  // Ending the series makes later single dialogs reset stop again.
  pronunce_.series = false;
}

}  // namespace orvi

// --- Phonic > Notate --------------------------------------------------------------------------

namespace orvi {

void MainWindow::RunNotation() {
  // Notation needs the candidates source's dictionary; without one a warning is shown and nothing
  // else happens.
  const ReadingDictionary* dictionary = candidates_ ? candidates_->dictionary() : nullptr;
  if (!dictionary) {
    prompter_->Ask(this, QStringLiteral("The reading dictionary is not loaded."),
                   Prompter::Buttons::Ok, Prompter::Icon::Warning);
    return;
  }
  // lattice_tried keeps the load to one try. A failed load is reported once, and notation still
  // runs.
  if (notation_mode_ == NotationMode::Auto && !dictionary->lattice_tried) {
    // The word lattice Auto reads with is loaded on the first Auto notation; without it Auto
    // walks the reading tables as before.
    if (const TableStatus& loaded = dictionary->EnsureLattice(); !loaded) {
      prompter_->Ask(this,
                     QStringLiteral("The reading dictionary could not be loaded (%1). "
                                    "Auto Hint will offer no readings.")
                         .arg(QString::fromStdString(loaded.message)),
                     Prompter::Buttons::Ok, Prompter::Icon::Warning);
    }
  }
  NotationRequest request;
  request.scope = notation_scope_;
  request.mode = notation_mode_;
  // The selection's bounds go into the request along with the scope and the mode.
  request.selection_start = text_->SelectionStart();
  request.selection_end = text_->SelectionEnd();
  // The current entry is cleared before the walk, so no old highlight stays in the text.
  RemoveHighlight();
  Notate(*dictionary, text_->WholeText(), list_, request, *this);
}

void MainWindow::SeriesStarted() {
  // This starts a series the way Batch Fill does: stop is cleared once, then RunPronunce keeps it
  // for every dialog of the series.
  pronunce_.series = true;
  pronunce_.stop = false;
}

void MainWindow::SeriesEnded() { pronunce_.series = false; }

// Unlike Highlight, this sets no current entry and remembers no bounds, so the caller turns the
// same run off with on set to false.
void MainWindow::SetHighlight(std::int32_t start, std::int32_t end, bool on) {
  QTextCharFormat format;
  format.setFontWeight(on ? QFont::Bold : QFont::Normal);
  format.setFontUnderline(on);
  text_->MergeFormat(start, end, format);
}

void MainWindow::PutCaret(std::int32_t p) { text_->PutCaret(p); }

void MainWindow::ColourAnnotated(std::int32_t start, std::int32_t end) {
  ColourRun(start, end, true);
}

PronunceAnswer MainWindow::AskPronunce(std::u16string_view run, CandidateSet& candidates) {
  // TakeBest is called until it returns null, so the vector holds the readings best first and the
  // set is left empty. Example: "a", then "b", then null gives {"a", "b"}.
  std::vector<std::u16string> best_first;
  while (const std::u16string* reading = candidates.TakeBest()) best_first.push_back(*reading);
  pronunce_.base = std::u16string(run);
  pronunce_.reading.clear();
  pronunce_.accepted = true;
  pronunce_.candidates.reset();
  // An empty list leaves candidates unset, so the dialog gets no hints rather than an empty list.
  if (!best_first.empty()) pronunce_.candidates = std::move(best_first);
  RunPronunce(this);
  pronunce_.candidates.reset();
  PronunceAnswer answer;
  // A dialog that was not accepted counts as Stopped when pronunce_.stop is set, and as Cancelled
  // otherwise.
  if (pronunce_.accepted) {
    answer.kind = PronunceAnswer::Kind::Accepted;
    answer.reading = pronunce_.reading;
  } else {
    answer.kind = pronunce_.stop ? PronunceAnswer::Kind::Stopped : PronunceAnswer::Kind::Cancelled;
  }
  // The reading is cleared so the next dialog starts empty.
  pronunce_.reading.clear();
  return answer;
}

void MainWindow::MakeCurrentAt(std::int32_t p) {
  text_->PutCaret(p);
  MakeCurrentAtCaret();
}

}  // namespace orvi
