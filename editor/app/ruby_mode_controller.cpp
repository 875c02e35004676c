/*
 * Turns the text window's and the Verify pane's input into annotations, readings and deletions,
 * and runs the Ruby Table's commands. PaneInput takes each event, opens a Document::Step for it
 * and hands it to the key, text-pane or Verify-pane handler; a true result keeps the event from
 * the pane. Every change goes through Document (Annotate, SetReading, DeleteEntry, MakeCurrent,
 * ClearEntries), and readings are asked through Pronouncer. The host supplies the table, the
 * Verify pane, the menu actions and the prompter. drag_guard_ carries state from a left press to
 * the mouse moves after it, and Phonic > Notate is handed to the owned NotationWalk.
 */
#include "editor/app/ruby_mode_controller.h"

#include <QAction>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocumentFragment>

#include "editor/app/annotation_marks.h"
#include "editor/app/candidates.h"
#include "editor/app/notation_walk.h"
#include "editor/app/prompter.h"
#include "editor/app/qt_text.h"
#include "editor/app/ruby_table.h"
#include "editor/app/verify_pane.h"
#include "editor/app/window_host.h"
#include "editor/core/document.h"
#include "editor/core/ruby_clipboard.h"

namespace orvi {

// Every member except walk_ is a reference, so the host, marks, pronouncer, options and menus must
// outlive the controller. The text window is taken from the host here, so it must already exist.
// The walk gets a callback that makes the entry at the caret current.
RubyModeController::RubyModeController(WindowHost& host, AnnotationMarks& marks,
                                       Pronouncer& pronouncer, RubyModeOptions& options,
                                       QMenu& text_menu, QMenu& list_menu)
    : host_(host),
      document_(host.document()),
      text_(*host.text_window()),
      marks_(marks),
      pronouncer_(pronouncer),
      options_(options),
      text_menu_(text_menu),
      list_menu_(list_menu),
      walk_(std::make_unique<NotationWalk>(
          host, [this] { MakeCurrentAtCaret(); }, marks, pronouncer, options)) {}

// Defined here, where notation_walk.h is included, so the unique_ptr can destroy the NotationWalk.
RubyModeController::~RubyModeController() = default;

// --- the panes' input -------------------------------------------------------------------------

bool RubyModeController::ShortcutWins(QEvent* event) {
  // The menu's keys win over the panes' own bindings for the same keys (on some desktops
  // Ctrl+E, Ctrl+D or Ctrl+F move the caret or delete).
  auto* key = static_cast<QKeyEvent*>(event);
  const QKeySequence pressed(key->keyCombination());
  // Each action on the host widget is tried, and its Command is read from its data.
  for (QAction* item : host_.host_widget()->actions()) {
    const auto command = static_cast<Command>(item->data().toInt());
    // Greyed Undo and Redo leave their keys to the pane.
    if ((command == Command::Undo || command == Command::Redo) && !item->isEnabled()) continue;
    for (const QKeySequence& shortcut : item->shortcuts()) {
      if (shortcut == pressed) {
        // Ignoring the ShortcutOverride lets Qt run the action's shortcut; true keeps the key from
        // the pane.
        event->ignore();
        return true;
      }
    }
  }
  return false;
}

// Caret keys and Ctrl+C make the entry under the caret current and pass. Ctrl+A passes without
// making anything current. Plain A and every other key are refused.
RubyModeController::RubyModeKey RubyModeController::ClassifyRubyModeKey(const QKeyEvent& key) {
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
    case Qt::Key_A:
      // Ctrl+A selects the whole text, as the pop-up's Select All does.
      return {false, !(key.modifiers() & Qt::ControlModifier)};
    default:
      return {false, true};
  }
}

bool RubyModeController::IsFileDrop(QEvent* event) {
  const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
  // Only the first URL counts: a drop is a file drop when it has mime data with URLs and the first
  // URL is a local file.
  if (data == nullptr || !data->hasUrls()) return false;
  const QList<QUrl> urls = data->urls();
  return !urls.isEmpty() && urls.first().isLocalFile();
}

bool RubyModeController::PaneInput(QEvent* event, bool verify) {
  // An annotation, the readings given after a double click, or the readings given or entries
  // deleted by one action in the Verify pane are one step of the history.
  Document::Step step(document_.history());
  // The step closes when PaneInput returns, whichever handler ran, so one event is one step.
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      return ShortcutWins(event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // Runs for every key event, even outside Ruby Mode.
      host_.RefreshCaret();
      // The Verify pane exists only in Ruby Mode.
      if (!verify && !host_.ruby_mode()) return false;
      return KeyInRubyMode(static_cast<QKeyEvent*>(event), verify);
    default:
      return verify ? VerifyPaneInput(event) : TextPaneInput(event);
  }
}

// Shift always passes to the pane. Releasing it in the Verify pane only makes the entry at the
// verify caret current, while in the text window it is an annotation attempt. Any other key is
// classified once, and the entry is made current in whichever pane got the key.
bool RubyModeController::KeyInRubyMode(QKeyEvent* key, bool verify) {
  const bool released = key->type() == QEvent::KeyRelease;
  if (key->key() == Qt::Key_Shift) {
    if (verify) {
      if (released) MakeCurrentAtVerifyCaret();
    } else if (released && !key->isAutoRepeat()) {
      // Releasing Shift after a keyboard selection is an annotation attempt, as if the
      // mouse button had been released with Ctrl held.
      MakeCurrentAtCaret();
      AnnotationAttempt();
    }
    return false;
  }
  const RubyModeKey verdict = ClassifyRubyModeKey(*key);
  if (verdict.makes_current) {
    if (verify) {
      MakeCurrentAtVerifyCaret();
    } else {
      MakeCurrentAtCaret();
    }
  }
  return verdict.refused;
}

bool RubyModeController::TextPaneInput(QEvent* event) {
  // Ruby Mode is read once per event.
  const bool ruby_mode = host_.ruby_mode();
  switch (event->type()) {
    case QEvent::InputMethod:
      return ruby_mode;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      // A dropped file is opened, in and out of Ruby Mode; dropped text is inserted only
      // outside it.
      if (IsFileDrop(event)) {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
          host_.OpenPath(drop->mimeData()->urls().first().toLocalFile());
        }
        return true;
      }
      return ruby_mode;
    case QEvent::MouseMove:
      // drag_guard_ is set by a left press made while a selection exists. While the selection
      // lasts, moves are then swallowed, so the press cannot drag the selected text.
      return ruby_mode && drag_guard_ && text_.textCursor().hasSelection();
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The middle button pastes the primary selection on X11.
      if (ruby_mode && mouse->button() == Qt::MiddleButton) return true;
      if (ruby_mode && mouse->button() == Qt::LeftButton) {
        // Set again at each left press, so a press without a selection clears it.
        drag_guard_ = text_.textCursor().hasSelection();
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (ruby_mode && mouse->button() == Qt::MiddleButton) return true;
      if (mouse->button() == Qt::RightButton) {
        // The pop-up runs here, and the release still reaches the pane.
        ShowTextPopup(mouse->globalPosition().toPoint(), false);
        return false;
      }
      if (!ruby_mode || mouse->button() != Qt::LeftButton) return false;
      MakeCurrentAtCaret();
      // With Ctrl held or ctrl_lock on, a left release is an annotation attempt, and its result
      // decides whether the pane sees it.
      if ((mouse->modifiers() & Qt::ControlModifier) || options_.ctrl_lock) {
        return AnnotationAttempt();
      }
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

// Input that could insert, drop or paste text is swallowed whatever the mode, since the pane
// exists only in Ruby Mode. A left release makes the entry at the verify caret current, a right
// release shows the pop-up, and a double click asks for the readings in the selection.
bool RubyModeController::VerifyPaneInput(QEvent* event) {
  // The pane's text never changes by hand.
  switch (event->type()) {
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
      return true;
    case QEvent::MouseButtonPress:
      // Only the middle press is swallowed; left and right presses still move the caret.
      return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::MiddleButton) return true;
      if (mouse->button() == Qt::RightButton) {
        ShowTextPopup(mouse->globalPosition().toPoint(), true);
      } else if (mouse->button() == Qt::LeftButton) {
        MakeCurrentAtVerifyCaret();
      }
      return false;
    }
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
      PronounceInVerifySelection();
      return true;
    default:
      return false;
  }
}

// Builds the Ruby Mode copy of the selection: its plain text, plus an HTML page whose body
// RubyHtmlFragment builds from the selected text and the list, with a as the text's offset.
// Outside Ruby Mode, or with no selection, it returns nullptr. The QMimeData is made with new and
// handed to the caller.
QMimeData* RubyModeController::SelectionMimeData() {
  if (!host_.ruby_mode()) return nullptr;
  const QTextCursor cursor = text_.textCursor();
  if (!cursor.hasSelection()) return nullptr;
  const std::int32_t a = cursor.selectionStart();
  const std::int32_t b = cursor.selectionEnd();
  auto* data = new QMimeData;
  data->setText(cursor.selection().toPlainText());
  data->setHtml(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") +
                ToQString(RubyHtmlFragment(text_.TextOf(a, b), a, document_.list())) +
                QStringLiteral("</body></html>"));
  return data;
}

// --- annotating -------------------------------------------------------------------------------

bool RubyModeController::AnnotationAttempt() {
  // An empty selection, or one over kMaxSelection units, collapses to a caret and the release
  // passes on. Past that check the release is always swallowed. A run that Document refuses, or a
  // cancelled dialog, adds nothing; otherwise Document::Annotate adds the entry with its reading.
  // The caret always ends at the selection's start.
  const std::int32_t a = text_.SelectionStart();
  const std::int32_t b = text_.SelectionEnd();
  if (a == b || b - a > kMaxSelection) {
    text_.PutCaret(a);
    return false;
  }
  const std::u16string base = text_.TextOf(a, b);
  if (!document_.CanAnnotate(a, b, base)) {
    text_.PutCaret(a);
    return true;
  }
  std::u16string reading;
  if (!options_.multiple_select) {
    Pronouncer::Candidates candidates;
    if (options_.auto_hint) candidates = pronouncer_.LookupAround(text_, a, b, base);
    // The dialog starts with no reading, and nullopt means it was cancelled.
    std::optional<std::u16string> answer = pronouncer_.Ask(&text_, base, {}, std::move(candidates));
    if (!answer) {
      text_.PutCaret(a);
      return true;
    }
    reading = std::move(*answer);
  }
  // Multiple Select asks no dialog, so the reading is empty and no source is recorded; a reading
  // from the dialog is marked as coming from Pronunce.
  document_.Annotate(a, b, base, reading,
                     options_.multiple_select ? std::nullopt
                                              : std::optional(ReadingSource::Pronunce));
  text_.PutCaret(a);
  return true;
}

// --- the current entry ----------------------------------------------------------------------

RubyEntry* RubyModeController::MakeCurrent(RubyEntry* entry) {
  // Null clears the document's current entry and leaves the table's selection as it is. A
  // different entry is made current, while the same entry is not made current again; its table row
  // is selected either way.
  if (!entry) {
    document_.MakeCurrent(nullptr);
    return nullptr;
  }
  if (document_.list().current() != entry) document_.MakeCurrent(entry);
  host_.table()->SelectRowOf(entry);
  return entry;
}

RubyEntry* RubyModeController::MakeCurrentAtCaret() {
  return MakeCurrent(document_.list().FindCovering(text_.SelectionStart()));
}

RubyEntry* RubyModeController::MakeCurrentAtVerifyCaret() {
  VerifyPane* verify = host_.verify_pane();
  if (!verify) return nullptr;
  // Without a Verify pane nothing changes and nullptr is returned; otherwise the entry is looked
  // up by verify offset at the pane's selection start.
  return MakeCurrent(document_.list().FindAtVerifyOffset(verify->SelectionStart()));
}

// --- readings in a selection ----------------------------------------------------------------

bool RubyModeController::Repronounce(RubyEntry& entry, QWidget* owner, ReadingSource source) {
  // The dialog starts from the entry's reading. A cancel leaves the entry unchanged and returns
  // false; source records where the new reading came from.
  std::optional<std::u16string> answer = pronouncer_.Ask(owner, entry.base, entry.reading);
  if (!answer) return false;
  document_.SetReading(entry, *answer, source);
  return true;
}

void RubyModeController::ShowTextPopup(const QPoint& screen_point, bool verify_pane) {
  const bool ruby_mode = host_.ruby_mode();
  // Cut, Undo and Paste would change the text, so they are greyed in Ruby Mode; Copy and Select
  // All always work.
  host_.action(Command::TextCut)->setEnabled(!ruby_mode);
  host_.action(Command::TextUndo)->setEnabled(!ruby_mode);
  host_.action(Command::TextPaste)->setEnabled(!ruby_mode);
  host_.action(Command::TextCopy)->setEnabled(true);
  host_.action(Command::TextSelectAll)->setEnabled(true);
  // With no Verify pane, verify stays null and the text window is used instead.
  VerifyPane* verify = verify_pane ? host_.verify_pane() : nullptr;
  const std::int32_t a = verify ? verify->SelectionStart() : text_.SelectionStart();
  const std::int32_t b = verify ? verify->SelectionEnd() : text_.SelectionEnd();
  const RubyList& list = document_.list();
  bool touches = false;
  // Positions a to b, both included, are tried until one lies in an entry, so an empty selection
  // tries just the caret.
  for (std::int32_t p = a; p <= b && !touches; ++p) {
    touches = (verify ? list.FindAtVerifyOffset(p) : list.FindCovering(p)) != nullptr;
  }
  host_.action(Command::TextDelete)->setEnabled(touches);
  host_.action(Command::TextPronunce)->setEnabled(touches);
  QAction* chosen = host_.prompter()->RunMenu(text_menu_, screen_point);
  if (!chosen) return;
  const auto command = static_cast<Command>(chosen->data().toInt());
  // For the text window the chosen item runs as a normal command.
  if (!verify) {
    host_.Dispatch(command);
    return;
  }
  // The Verify pane's text never changes by hand: only its own commands apply to it.
  switch (command) {
    case Command::TextCopy: verify->copy(); break;
    case Command::TextSelectAll: verify->selectAll(); break;
    case Command::TextDelete: DeleteInVerifySelection(); break;
    case Command::TextPronunce: PronounceInVerifySelection(); break;
    default: break;
  }
}

// Asks a new reading for each entry in the selection, in text order. p jumps to the end of each
// entry asked. When FindCovering at that end gives the entry just asked, FindContaining is asked
// instead, so an entry starting there comes next and none is asked twice.
void RubyModeController::PronounceInSelection() {
  const std::int32_t a = text_.SelectionStart();
  const std::int32_t b = text_.SelectionEnd();
  bool any = false;
  const RubyEntry* last = nullptr;
  std::int32_t p = a;
  while (p <= b) {
    RubyEntry* entry = document_.list().FindCovering(p);
    // An entry that begins where the last one ended is the next one, not the last again.
    if (entry && entry == last) entry = document_.list().FindContaining(p);
    if (!entry) {
      ++p;
      continue;
    }
    // The entry becomes current before its dialog, so the entry being asked about is highlighted
    // and its row selected.
    text_.PutCaret(entry->end);
    MakeCurrentAtCaret();
    if (Repronounce(*entry, &text_, ReadingSource::Pronunce)) any = true;
    last = entry;
    p = entry->end;
  }
  // The caret goes to the selection's end only when some reading changed.
  if (any) text_.PutCaret(b);
}

// Walks the selection one unit at a time; each entry found is made current and then deleted
// through Document by its id.
void RubyModeController::DeleteInSelection() {
  const std::int32_t a = text_.SelectionStart();
  const std::int32_t b = text_.SelectionEnd();
  bool any = false;
  for (std::int32_t p = a; p <= b; ++p) {
    RubyEntry* entry = document_.list().FindCovering(p);
    if (!entry) continue;
    text_.PutCaret(entry->end);
    MakeCurrentAtCaret();
    document_.DeleteEntry(entry->id);
    any = true;
  }
  if (any) text_.PutCaret(b);
}

// Applies act to each entry whose text lies in the Verify pane's selection, from left to right.
// act returns the entry's new length in the pane, or nullopt when nothing changed; the selection's
// end and the next position move by the difference. Example: with a selection of 10..20 and an
// entry span of 12..15, a new reading of 5 units moves b to 22 and p to 17, just past the new
// text.
void RubyModeController::WalkVerifySelection(
    const std::function<std::optional<std::int32_t>(RubyEntry&)>& act) {
  VerifyPane* verify = host_.verify_pane();
  if (!verify) return;
  const std::int32_t a = verify->SelectionStart();
  std::int32_t b = verify->SelectionEnd();
  bool any = false;
  const RubyEntry* last = nullptr;
  for (std::int32_t p = a; p <= b;) {
    RubyEntry* entry = document_.list().FindAtVerifyOffset(p);
    VerifySpan span;
    // A position with no entry, with the entry just handled, or with an entry that has no span is
    // stepped over one unit at a time.
    if (!entry || entry == last || !document_.list().VerifyRange(*entry, span)) {
      ++p;
      continue;
    }
    // The verify caret goes to the span's end and that entry becomes current before act runs.
    verify->PutCaret(span.end);
    MakeCurrentAtVerifyCaret();
    last = entry;
    // The selection's end moves with the text the entry leaves in the pane.
    std::int32_t length = span.end - span.start;
    if (const std::optional<std::int32_t> now = act(*entry)) {
      any = true;
      b += *now - length;
      length = *now;
    }
    p = span.start + length;
  }
  // The caret goes to the selection's end, as moved, only when act changed something.
  if (any) verify->PutCaret(b);
}

void RubyModeController::PronounceInVerifySelection() {
  WalkVerifySelection([this](RubyEntry& entry) -> std::optional<std::int32_t> {
    // A cancel gives nullopt: b stays the same and p resumes just after the old span.
    if (!Repronounce(entry, host_.verify_pane(), ReadingSource::Pronunce)) return std::nullopt;
    return static_cast<std::int32_t>(entry.reading.size());
  });
}

void RubyModeController::DeleteInVerifySelection() {
  WalkVerifySelection([this](RubyEntry& entry) -> std::optional<std::int32_t> {
    // The base's length is read before DeleteEntry and reported as the entry's new length in the
    // pane.
    const auto base = static_cast<std::int32_t>(entry.base.size());
    document_.DeleteEntry(entry.id);
    return base;
  });
}

// --- the Ruby Table -----------------------------------------------------------------------------

void RubyModeController::ShowListPopup(const QPoint& screen_point) {
  // Delete and Pronunce need a selected row; Clear is always offered.
  const bool selected = !host_.table()->SelectedRows().empty();
  host_.action(Command::ListDelete)->setEnabled(selected);
  host_.action(Command::ListPronunce)->setEnabled(selected);
  host_.action(Command::ListClear)->setEnabled(true);
  if (QAction* chosen = host_.prompter()->RunMenu(list_menu_, screen_point)) {
    host_.Dispatch(static_cast<Command>(chosen->data().toInt()));
  }
}

void RubyModeController::SelectEntryOfTableRow(bool then_pronounce) {
  RubyTable* table = host_.table();
  const std::vector<int> rows = table->SelectedRows();
  if (rows.empty()) return;
  // Only the first selected row is used.
  RubyEntry* entry = document_.list().FindById(table->IdOfRow(rows.front()));
  if (!entry) return;
  // Document is called directly rather than through MakeCurrent, so the table's selection is not
  // set again while it drives this call.
  document_.MakeCurrent(entry);
  text_.PutCaret(entry->end);
  text_.ensureCursorVisible();
  // The Verify pane, when there is one, shows the same entry.
  if (VerifyPane* verify = host_.verify_pane()) verify->ShowEntry(*entry);
  if (then_pronounce) host_.Dispatch(Command::ListPronunce);
}

void RubyModeController::ListDelete() {
  RubyTable* table = host_.table();
  // The selection is read again on each pass, since rows shift as they go. A row without an entry
  // is removed here directly, so every pass takes a row away, and the loop ends when no row is
  // selected.
  for (std::vector<int> rows = table->SelectedRows(); !rows.empty();
       rows = table->SelectedRows()) {
    const int row = rows.front();
    if (RubyEntry* entry = document_.list().FindById(table->IdOfRow(row))) {
      document_.DeleteEntry(entry->id);  // the table drops the entry's row
    } else {
      table->removeRow(row);
    }
  }
}

void RubyModeController::ListClear() {
  const Prompter::Answer answer =
      host_.prompter()->Ask(host_.host_widget(), QStringLiteral("Clear all rubies?"),
                            Prompter::Buttons::YesNo, Prompter::Icon::Question);
  if (answer != Prompter::Answer::Yes) return;
  // The current entry is cleared before the entries it points into are removed.
  document_.MakeCurrent(nullptr);
  // The whole text is recoloured in one call before the entries are cleared.
  marks_.ColourRun(0, text_.TextLength());
  document_.ClearEntries();
}

void RubyModeController::ListPronunce() {
  RubyTable* table = host_.table();
  // The rows are read once. Each dialog belongs to the table and its reading is marked as coming
  // from the Ruby Table; a cancel just moves on to the next row.
  for (int row : table->SelectedRows()) {
    if (RubyEntry* entry = document_.list().FindById(table->IdOfRow(row))) {
      Repronounce(*entry, table, ReadingSource::RubyTable);
    }
  }
}

void RubyModeController::BatchFill() {
  RubyTable* table = host_.table();
  // BeginSeries makes a Stop in any dialog hold until EndSeries; stopped() is checked before each
  // row, so a Stop ends the loop.
  pronouncer_.BeginSeries();
  for (int row = 0; row < table->rowCount() && !pronouncer_.stopped(); ++row) {
    RubyEntry* entry = document_.list().FindById(table->IdOfRow(row));
    // Rows without an entry, and entries that already have a reading, are skipped.
    if (!entry || entry->filled()) continue;
    text_.PutCaret(entry->end);
    document_.MakeCurrent(entry);
    // Candidates are built fresh for each entry, so no hints carry over.
    Pronouncer::Candidates candidates;
    if (options_.auto_hint) {
      candidates = pronouncer_.LookupAround(text_, entry->start, entry->end, entry->base);
    }
    std::optional<std::u16string> answer =
        pronouncer_.Ask(host_.host_widget(), entry->base, {}, std::move(candidates));
    // A cancel leaves the entry unfilled; a given reading is marked as coming from Batch Fill.
    if (answer) document_.SetReading(*entry, *answer, ReadingSource::BatchFill);
  }
  pronouncer_.EndSeries();
}

// --- Phonic > Notate --------------------------------------------------------------------------

void RubyModeController::RunNotation() { walk_->Run(); }

}  // namespace orvi
