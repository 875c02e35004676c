// The Verify pane: the verify text beside the text window, kept in step with the list one
// entry at a time, and the two panes scrolling together.
#include "editor/app/verify_pane.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "editor/app/main_window.h"
#include "editor/app/prompter.h"
#include "editor/app/qt_text.h"
#include "editor/app/ruby_table.h"

namespace orvi {

namespace {

const QColor kAnnotatedColour(255, 0, 128);

QTextCharFormat Plain(const QColor& colour) {
  QTextCharFormat format;
  format.setForeground(colour);
  format.setFontWeight(QFont::Normal);
  format.setFontUnderline(false);
  return format;
}

}  // namespace

VerifyPane::VerifyPane(QWidget* parent, std::function<bool(QEvent*)> handler)
    : TextWindow(parent), handler_(std::move(handler)) {
  // The caret moves and selects, but nothing the user does changes the text.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  document()->setUndoRedoEnabled(false);
  setAcceptDrops(false);
  set_event_handler(this);
}

void MainWindow::OpenVerify() {
  if (verify_ || !ruby_mode_) return;
  verify_ = new VerifyPane(client_, [this](QEvent* e) { return VerifyPaneEvent(e); });
  verify_->setFont(text_font_);
  ShowMainMenus(false);
  verify_->show();
  ApplyLayout();
  update();
  BuildVerifyText();
  verify_->PutCaret(list_.ToVerifyOffset(text_->SelectionStart()));
  sync_point_ = QPoint(text_->horizontalScrollBar()->value(), text_->verticalScrollBar()->value());
  verify_->horizontalScrollBar()->setValue(sync_point_.x());
  verify_->verticalScrollBar()->setValue(sync_point_.y());
  connect(text_->verticalScrollBar(), &QScrollBar::valueChanged, verify_,
          [this] { SyncScroll(false); });
  connect(verify_->verticalScrollBar(), &QScrollBar::valueChanged, verify_,
          [this] { SyncScroll(true); });
  if (RubyEntry* current = list_.current()) Highlight(*current);
}

void MainWindow::EndVerify() {
  if (!verify_) return;
  delete verify_;
  verify_ = nullptr;
  verify_highlight_start_ = verify_highlight_end_ = -1;
  ShowMainMenus(true);
  ApplyLayout();
  update();
}

void MainWindow::ShowMainMenus(bool shown) {
  for (QAction* item : menuBar()->actions()) {
    item->setVisible(item == verification_menu_->menuAction() ? !shown : shown);
  }
}

void MainWindow::BuildVerifyText() {
  rebuilding_verify_ = true;
  const int scroll = verify_->verticalScrollBar()->value();
  const QString plain = text_->document()->toPlainText();
  verify_->clear();
  // One edit block: the text between the runs in black, each reading in the annotated colour,
  // laid out once at the end.
  const QTextCharFormat black = Plain(Qt::black);
  const QTextCharFormat annotated = Plain(kAnnotatedColour);
  QTextCursor cursor(verify_->document());
  cursor.beginEditBlock();
  qsizetype pos = 0;
  list_.ForEach([&](const RubyEntry& e) {
    if (e.start > pos) cursor.insertText(plain.mid(pos, e.start - pos), black);
    if (!e.reading.empty()) cursor.insertText(ToQString(e.reading), annotated);
    pos = e.end;
  });
  if (pos < plain.size()) cursor.insertText(plain.mid(pos), black);
  cursor.endEditBlock();
  ApplyReadingRoom();  // the new text has lost the room above its lines
  verify_->PutCaret(0);
  verify_->verticalScrollBar()->setValue(scroll);
  verify_highlight_start_ = verify_highlight_end_ = -1;
  rebuilding_verify_ = false;
}

void MainWindow::SyncScroll(bool from_verify) {
  if (!verify_ || syncing_ || (from_verify && rebuilding_verify_)) return;
  syncing_ = true;
  if (from_verify) {
    sync_point_.setY(verify_->verticalScrollBar()->value());
    text_->verticalScrollBar()->setValue(sync_point_.y());
  } else if (text_->verticalScrollBar()->value() != sync_point_.y()) {
    sync_point_.setY(text_->verticalScrollBar()->value());
    verify_->verticalScrollBar()->setValue(sync_point_.y());
  }
  syncing_ = false;
}

// --- pane updates -----------------------------------------------------------------------------

void MainWindow::VerifyReplace(std::int32_t start, std::int32_t end, const std::u16string& text,
                               const QTextCharFormat& format) {
  QTextCursor cursor(verify_->document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  if (text.empty()) {
    cursor.removeSelectedText();
  } else {
    cursor.insertText(ToQString(text), format);
  }
  // The current entry's marks move with the text before them.
  const auto delta = static_cast<std::int32_t>(text.size()) - (end - start);
  if (verify_highlight_start_ == start && verify_highlight_end_ == end) {
    verify_highlight_end_ = start + static_cast<std::int32_t>(text.size());
  } else if (verify_highlight_start_ >= end) {
    verify_highlight_start_ += delta;
    verify_highlight_end_ += delta;
  }
}

void MainWindow::VerifyNewReading(const RubyEntry& entry, const std::u16string& reading) {
  if (!verify_) return;
  VerifySpan span;
  if (!list_.VerifyRange(entry, span)) return;
  // The reading keeps the look of the one it replaces.
  const QTextCharFormat format =
      span.end > span.start ? verify_->FormatAt(span.start) : Plain(kAnnotatedColour);
  VerifyReplace(span.start, span.end, reading, format);
}

void MainWindow::VerifyDeletedEntry(const RubyEntry& entry) {
  if (!verify_) return;
  VerifySpan span;
  if (!list_.VerifyRange(entry, span)) return;
  VerifyReplace(span.start, span.end, entry.base, Plain(Qt::black));
}

void MainWindow::MarkVerifyCurrent(bool on) {
  if (!verify_ || verify_highlight_start_ < 0) return;
  QTextCharFormat format;
  format.setFontWeight(on ? QFont::Bold : QFont::Normal);
  format.setFontUnderline(on);
  verify_->MergeFormat(verify_highlight_start_, verify_highlight_end_, format);
  if (!on) verify_highlight_start_ = verify_highlight_end_ = -1;
}

// --- the Verify pane's input ------------------------------------------------------------------

bool MainWindow::VerifyPaneEvent(QEvent* event) {
  // The readings given or the entries deleted from this pane by one action are one step.
  RubyHistory::Group step(history_);
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      return ShortcutWins(event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      RefreshCaret();
      auto* key = static_cast<QKeyEvent*>(event);
      switch (key->key()) {
        case Qt::Key_Shift:
          if (event->type() == QEvent::KeyRelease) MakeCurrentAtVerifyCaret();
          return false;
        default: {
          const RubyModeKey verdict = ClassifyRubyModeKey(*key);
          if (verdict.makes_current) MakeCurrentAtVerifyCaret();
          return verdict.refused;
        }
      }
    }
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
      return true;
    case QEvent::MouseButtonPress:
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

RubyEntry* MainWindow::MakeCurrentAtVerifyCaret() {
  if (!verify_) return nullptr;
  RubyEntry* entry = list_.FindAtVerifyOffset(verify_->SelectionStart());
  if (!entry) {
    RemoveHighlight();
    return nullptr;
  }
  if (list_.current() != entry) Highlight(*entry);
  table_->SelectRowOf(entry);
  return entry;
}

void MainWindow::PronounceInVerifySelection() {
  if (!verify_) return;
  const std::int32_t a = verify_->SelectionStart();
  std::int32_t b = verify_->SelectionEnd();
  bool any = false;
  const RubyEntry* last = nullptr;
  for (std::int32_t p = a; p <= b;) {
    RubyEntry* entry = list_.FindAtVerifyOffset(p);
    VerifySpan span;
    if (!entry || entry == last || !list_.VerifyRange(*entry, span)) {
      ++p;
      continue;
    }
    verify_->PutCaret(span.end);
    MakeCurrentAtVerifyCaret();
    pronunce_.base = entry->base;
    pronunce_.reading = entry->reading;
    pronunce_.accepted = true;
    pronunce_.series = false;
    pronunce_.candidates.reset();
    RunPronunce(verify_);
    last = entry;
    std::int32_t length = span.end - span.start;
    if (pronunce_.accepted) {
      any = true;
      const int row = table_->RowOf(entry->id, entry->start);
      if (row >= 0) table_->SetKana(row, pronunce_.reading);
      VerifyNewReading(*entry, pronunce_.reading);
      b += static_cast<std::int32_t>(pronunce_.reading.size()) - length;
      length = static_cast<std::int32_t>(pronunce_.reading.size());
      list_.FillReading(pronunce_.reading);
      list_.SetReading(*entry);
      AnnotationsChanged();
    }
    pronunce_.reading.clear();
    p = span.start + length;
  }
  if (any) verify_->PutCaret(b);
}

void MainWindow::DeleteInVerifySelection() {
  if (!verify_) return;
  const std::int32_t a = verify_->SelectionStart();
  std::int32_t b = verify_->SelectionEnd();
  bool any = false;
  for (std::int32_t p = a; p <= b;) {
    RubyEntry* entry = list_.FindAtVerifyOffset(p);
    VerifySpan span;
    if (!entry || !list_.VerifyRange(*entry, span)) {
      ++p;
      continue;
    }
    verify_->PutCaret(span.end);
    MakeCurrentAtVerifyCaret();
    const int row = table_->RowOf(entry->id, entry->start);
    if (row >= 0) table_->removeRow(row);
    ColourRun(entry->start, entry->end, false);
    VerifyDeletedEntry(*entry);
    const auto base = static_cast<std::int32_t>(entry->base.size());
    b += base - (span.end - span.start);
    list_.Delete(entry->id);
    AnnotationsChanged();
    any = true;
    p = span.start + base;
  }
  if (any) verify_->PutCaret(b);
}

}  // namespace orvi
