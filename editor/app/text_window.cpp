#include "editor/app/text_window.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "editor/app/room_layout.h"
#include "editor/app/work_progress.h"

namespace orvi {

namespace {

// Paragraph and line separators as the document stores them, and as plain text reads them.
bool IsBreak(QChar c) {
  return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n';
}

}  // namespace

TextWindow::TextWindow(QWidget* parent) : QPlainTextEdit(parent) {
  auto* text = new QTextDocument(this);
  layout_ = new RoomLayout(text);
  text->setDocumentLayout(layout_);
  setDocument(text);
  text->setDefaultFont(font());
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->installEventFilter(this);
  // Kept measurements of the readings' runs follow the document's changes.
  connect(document(), &QTextDocument::contentsChange, this, [this](int at, int removed, int added) {
    if (removed != added) {
      overlay_.Forget();  // text came or went: every later paragraph moved
    } else {
      overlay_.FormatsChanged(*document(), at, at + added);
    }
  });
}

bool TextWindow::event(QEvent* e) {
  if (handler_ && IsPaneInput(e->type()) && handler_->PaneEvent(e)) return true;
  return QPlainTextEdit::event(e);
}

bool TextWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == viewport() && handler_ && IsPaneInput(e->type()) && handler_->PaneEvent(e)) {
    return true;
  }
  return QPlainTextEdit::eventFilter(watched, e);
}

void TextWindow::paintEvent(QPaintEvent* e) {
  ShowVisibleMarks();
  QPlainTextEdit::paintEvent(e);
  if (!readings_) return;
  painted_readings_ = overlay_.Marks(font(), ShownBlocks(), *readings_, e->rect());
  if (painted_readings_.empty()) return;
  QPainter painter(viewport());
  overlay_.Paint(painter, palette());
}

int TextWindow::room() const { return layout_->room(); }

void TextWindow::SetRoom(int room) {
  if (room == layout_->room()) return;
  layout_->set_room(room);
  overlay_.Forget();  // every line moved
}

std::vector<ShownBlock> TextWindow::ShownBlocks() const {
  std::vector<ShownBlock> shown;
  const QPointF offset = contentOffset();
  const qreal bottom = viewport()->height();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF place = blockBoundingGeometry(block).translated(offset);
    if (place.top() > bottom) break;
    if (block.isVisible()) shown.push_back({block, place.topLeft()});
  }
  return shown;
}

void TextWindow::ReadingsChanged() {
  overlay_.Forget();
  if (readings_) viewport()->update();
}

void TextWindow::set_readings(const RubyList* list) {
  readings_ = list;
  overlay_.Forget();
  painted_readings_.clear();
  viewport()->update();
}

QMimeData* TextWindow::createMimeDataFromSelection() const {
  if (handler_) {
    if (QMimeData* data = handler_->SelectionMimeData()) return data;
  }
  return QPlainTextEdit::createMimeDataFromSelection();
}

std::u16string TextWindow::WholeText() const {
  const QString plain = document()->toPlainText();
  std::u16string out;
  out.reserve(static_cast<std::size_t>(plain.size()) + 64);
  for (QChar c : plain) {
    if (IsBreak(c)) {
      out += u"\r\n";
    } else {
      out += static_cast<char16_t>(c.unicode());
    }
  }
  return out;
}

std::u16string TextWindow::TextOf(std::int32_t a, std::int32_t b) const {
  std::u16string out;
  if (b <= a) return out;
  out.reserve(static_cast<std::size_t>(b - a));
  for (std::int32_t p = a; p < b; ++p) {
    const QChar c = document()->characterAt(p);
    out += IsBreak(c) ? u'\n' : static_cast<char16_t>(c.unicode());
  }
  return out;
}

char16_t TextWindow::UnitBefore(std::int32_t a) const {
  if (a <= 0) return u'_';
  const QChar c = document()->characterAt(a - 1);
  return IsBreak(c) ? u'\n' : static_cast<char16_t>(c.unicode());
}

char16_t TextWindow::UnitAfter(std::int32_t b) const {
  if (b >= TextLength()) return u'_';
  const QChar c = document()->characterAt(b);
  return IsBreak(c) ? u'\r' : static_cast<char16_t>(c.unicode());
}

std::int32_t TextWindow::SelectionStart() const { return textCursor().selectionStart(); }

std::int32_t TextWindow::SelectionEnd() const { return textCursor().selectionEnd(); }

std::int32_t TextWindow::TextLength() const {
  // The document always ends with one paragraph separator that is not part of the text.
  return document()->characterCount() - 1;
}

void TextWindow::SetSelection(std::int32_t anchor, std::int32_t position) {
  const std::int32_t length = TextLength();
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(anchor, 0, length));
  cursor.setPosition(std::clamp(position, 0, length), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

bool TextWindow::ReplaceText(const QString& text, WorkProgress* progress) {
  if (!progress) {
    clear();  // leaves no selection that the format below would be merged into
    setCurrentCharFormat(QTextCharFormat());
    setPlainText(text);
    return true;
  }
  const QString old = document()->toPlainText();
  const int anchor = textCursor().anchor();
  const int position = textCursor().position();
  const bool undo = document()->isUndoRedoEnabled();
  document()->setUndoRedoEnabled(false);
  const bool loaded = InsertInPieces(text, progress);
  if (loaded) {
    PutCaret(0);
  } else {
    InsertInPieces(old, nullptr);
    SetSelection(anchor, position);
    ensureCursorVisible();
  }
  document()->setUndoRedoEnabled(undo);
  document()->setModified(false);
  return loaded;
}

bool TextWindow::InsertInPieces(const QString& text, WorkProgress* progress) {
  clear();
  setCurrentCharFormat(QTextCharFormat());
  QTextCursor cursor(document());
  // Pieces of about a quarter of a million characters, each ending after a line break so that
  // no pair of surrogates or CR LF is cut.
  constexpr qsizetype kPiece = 1 << 18;
  for (qsizetype at = 0; at < text.size();) {
    qsizetype end = std::min(text.size(), at + kPiece);
    if (end < text.size()) {
      const qsizetype line_end = text.indexOf(u'\n', end);
      end = line_end < 0 ? text.size() : line_end + 1;
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text.mid(at, end - at));
    at = end;
    if (progress && !progress->Step(at, text.size())) return false;
  }
  return true;
}

void TextWindow::MergeFormat(std::int32_t a, std::int32_t b, const QTextCharFormat& format) {
  const std::int32_t length = TextLength();
  a = std::clamp(a, 0, length);
  b = std::clamp(b, 0, length);
  if (a >= b) return;
  QTextCursor cursor(document());
  cursor.setPosition(a);
  cursor.setPosition(b, QTextCursor::KeepAnchor);
  cursor.mergeCharFormat(format);
}

QTextCharFormat TextWindow::FormatAt(std::int32_t p) const {
  QTextCursor cursor(document());
  cursor.setPosition(std::clamp(p + 1, 0, TextLength()));
  QTextCharFormat format = cursor.charFormat();
  if (!mark_source_ || p < 0 || p >= TextLength()) return format;
  const QTextBlock block = document()->findBlock(p);
  QList<QTextLayout::FormatRange> marks;
  mark_source_->MarksOf(block, marks);
  const int at = p - block.position();
  for (const QTextLayout::FormatRange& mark : marks) {
    if (mark.start <= at && at < mark.start + mark.length) format.merge(mark.format);
  }
  return format;
}

// --- the marks --------------------------------------------------------------------------------

void TextWindow::set_mark_source(MarkSource* source) {
  mark_source_ = source;
  if (!source) setExtraSelections({});
  MarksChanged();
}

void TextWindow::MarksChanged() { viewport()->update(); }

void TextWindow::ShowVisibleMarks() {
  if (!mark_source_) return;
  QList<QTextEdit::ExtraSelection> shown;
  QList<QTextLayout::FormatRange> marks;
  for (const ShownBlock& at : ShownBlocks()) {
    marks.clear();
    mark_source_->MarksOf(at.block, marks);
    const int start = at.block.position();
    for (const QTextLayout::FormatRange& mark : marks) {
      QTextCursor cursor(document());
      cursor.setPosition(start + mark.start);
      cursor.setPosition(start + mark.start + mark.length, QTextCursor::KeepAnchor);
      shown.append({cursor, mark.format});
    }
  }
  // Unchanged marks are not drawn again: the window compares them with the ones it has.
  setExtraSelections(shown);
}

}  // namespace orvi
