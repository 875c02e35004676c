#include "editor/app/text_window.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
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

// The text with its lines joined into paragraphs of up to kLines lines (or until a paragraph
// holds kChars characters) by line separators, and LF between the paragraphs. CR LF, CR, LF
// and both separators end a line, as when Qt takes in text; every line break stays one
// character, so offsets do not change.
QString InParagraphs(const QString& text) {
  constexpr int kLines = 32;
  constexpr qsizetype kChars = 4096;
  QString out;
  out.reserve(text.size());
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype size = text.size();
  qsizetype run = 0;  // the start of the characters not copied yet
  qsizetype paragraph = 0;  // where the paragraph being made starts in the output
  int lines = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = units[i];
    if (c != u'\n' && c != u'\r' && c != 0x2028 && c != 0x2029) continue;
    out.append(QStringView(units + run, i - run));
    if (c == u'\r' && i + 1 < size && units[i + 1] == u'\n') ++i;
    run = i + 1;
    if (++lines >= kLines || out.size() - paragraph >= kChars) {
      out.append(u'\n');
      paragraph = out.size();
      lines = 0;
    } else {
      out.append(QChar::LineSeparator);
    }
  }
  out.append(QStringView(units + run, size - run));
  return out;
}

int SeparatorsIn(QStringView text) {
  return static_cast<int>(text.count(QChar::LineSeparator));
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
  const std::vector<ShownBlock> shown = ShownBlocks();
  ShowVisibleMarks(shown);
  PaintLines(e->rect());
  if (!readings_) return;
  painted_readings_ = overlay_.Marks(font(), shown, *readings_, e->rect());
  if (painted_readings_.empty()) return;
  QPainter painter(viewport());
  overlay_.Paint(painter, palette());
}

void TextWindow::PaintLines(const QRect& exposed) {
  QPainter painter(viewport());
  QPointF offset = contentOffset();
  // Nothing right of the widest line and the caret after it.
  QRect area = exposed;
  const qreal widest = document()->documentLayout()->documentSize().width();
  const int right = static_cast<int>(offset.x() + std::max<qreal>(viewport()->width(), widest) -
                                     document()->documentMargin()) +
                    cursorWidth();
  area.setRight(std::min(area.right(), right));
  painter.setBrushOrigin(offset);
  const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
  painter.setPen(context.palette.text().color());
  const bool caret_shown =
      !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
  QList<QTextLayout::FormatRange> selections;
  QList<QTextLayout::FormatRange> on_line;
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF place = blockBoundingRect(block).translated(offset);
    if (block.isVisible() && place.bottom() >= area.top() && place.top() <= area.bottom()) {
      QTextLayout* layout = block.layout();
      const int start = block.position();
      const int length = block.length();
      selections.clear();
      for (const QAbstractTextDocumentLayout::Selection& range : context.selections) {
        const int a = range.cursor.selectionStart() - start;
        const int b = range.cursor.selectionEnd() - start;
        if (a < length && b > 0 && b > a) selections.append({a, b - a, range.format});
      }
      // A line at a time, each with the selections and marks on it alone: drawn whole, a
      // paragraph of many lines would go over every line once for every mark in it. Each line
      // owns the band from the end of the line above (its room) to its own end, so that no
      // pixel is drawn twice.
      qreal band_top = place.top();
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const qreal line_end = offset.y() + line.y() + line.height();
        const QRectF band(area.left(), band_top, area.width(), line_end - band_top);
        band_top = line_end;
        if (band.bottom() < area.top()) continue;
        if (band.top() > area.bottom()) break;
        const int from = line.textStart();
        // The last line holds the paragraph's break, which a selection may cover.
        const int to = from + line.textLength() + (i + 1 == layout->lineCount() ? 1 : 0);
        on_line.clear();
        for (const QTextLayout::FormatRange& range : selections) {
          if (range.start < to && range.start + range.length > from) on_line.append(range);
        }
        painter.save();
        painter.setClipRect(band.intersected(QRectF(area)));
        layout->draw(&painter, offset, on_line, band);
        painter.restore();
      }
      const bool caret_here = caret_shown && context.cursorPosition >= start &&
                              context.cursorPosition < start + length;
      const bool preedit = !isReadOnly() && context.cursorPosition < -1 &&
                           !layout->preeditAreaText().isEmpty();
      if (caret_here || preedit) {
        const int at = context.cursorPosition < -1
                           ? layout->preeditAreaPosition() - (context.cursorPosition + 2)
                           : context.cursorPosition - start;
        painter.save();
        painter.setClipRect(area);
        layout->drawCursor(&painter, offset, at, cursorWidth());
        painter.restore();
      }
    }
    offset.ry() += place.height();
    if (offset.y() > viewport()->height()) break;
  }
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
  // The raw text: plain text would read a no-break space as a blank.
  const QString raw = document()->toRawText();
  std::u16string out;
  out.reserve(static_cast<std::size_t>(raw.size()) + 64);
  for (QChar c : raw) {
    if (IsBreak(c)) {
      out += u"\r\n";
    } else {
      out += static_cast<char16_t>(c.unicode());
    }
  }
  return out;
}

QString TextWindow::PlainText() const {
  QString raw = document()->toRawText();
  for (QChar& c : raw) {
    if (IsBreak(c)) c = u'\n';
  }
  return raw;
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

int TextWindow::LineCount() const { return document()->lineCount(); }

QTextBlock TextWindow::ParagraphOfLine(int line, int& index) const {
  const QTextBlock block = document()->findBlockByLineNumber(std::clamp(line, 0, LineCount() - 1));
  index = line - block.firstLineNumber();
  return block;
}

int TextWindow::LineOf(std::int32_t p) const {
  const QTextBlock block = document()->findBlock(std::clamp(p, 0, TextLength()));
  if (!block.isValid()) return 0;
  return block.firstLineNumber() + SeparatorsIn(QStringView(block.text()).left(p - block.position()));
}

std::int32_t TextWindow::LineStart(int line) const {
  int index = 0;
  const QTextBlock block = ParagraphOfLine(line, index);
  if (!block.isValid()) return 0;
  const QString text = block.text();
  qsizetype at = 0;
  for (; index > 0 && at < text.size(); ++at) {
    if (text[at] == QChar::LineSeparator) --index;
  }
  return block.position() + static_cast<std::int32_t>(at);
}

qreal TextWindow::LineHeight(int line) const {
  int index = 0;
  const QTextBlock block = ParagraphOfLine(line, index);
  if (!block.isValid()) return 0;
  // Laid out with the room made; a row reaches from the room above its line to the room above
  // the next line, the paragraph's last row to the paragraph's end (the layout's lines stand on
  // whole pixels, the paragraph ends where its last line does).
  qreal height = document()->documentLayout()->blockBoundingRect(block).height();
  if (!block.next().isValid()) height -= document()->documentMargin();
  const QTextLayout* layout = block.layout();
  if (index < 0 || index >= layout->lineCount()) return 0;
  const qreal room = layout_->room();
  const qreal top = index == 0 ? 0 : layout->lineAt(index).y() - room;
  const qreal bottom = index + 1 < layout->lineCount() ? layout->lineAt(index + 1).y() - room : height;
  return bottom - top;
}

qreal TextWindow::ScrolledRowShift(int line) const {
  // Inside a paragraph the edit starts its view where the line before ends as measured without
  // rounding its height up, so the row may start a pixel low: where it starts is read off the
  // caret rectangle at the line's start while the view is there.
  if (line <= 0 || line != verticalScrollBar()->value()) return 0;
  QTextCursor start(document());
  start.setPosition(LineStart(line));
  return std::max(0, cursorRect(start).top() - room());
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
    setPlainText(InParagraphs(text));
    return true;
  }
  const QString old = document()->toRawText();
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

bool TextWindow::InsertInPieces(const QString& lines, WorkProgress* progress) {
  const QString text = InParagraphs(lines);
  clear();
  setCurrentCharFormat(QTextCharFormat());
  QTextCursor cursor(document());
  // Pieces of about a quarter of a million characters, each ending after a paragraph so that
  // no pair of surrogates is cut.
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

void TextWindow::ShowVisibleMarks(const std::vector<ShownBlock>& shown_blocks) {
  if (!mark_source_) return;
  QList<QTextEdit::ExtraSelection> shown;
  QList<QTextLayout::FormatRange> marks;
  const qreal bottom = viewport()->height();
  const qreal room = layout_->room();
  for (const ShownBlock& at : shown_blocks) {
    // A paragraph may hold many lines: only the marks of those on screen are made.
    const QTextLayout* layout = at.block.layout();
    int from = -1;
    int to = -1;
    for (int i = 0; layout && i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const qreal top = at.origin.y() + line.y() - room;
      if (top > bottom) break;
      if (top + room + line.height() < 0) continue;
      if (from < 0) from = line.textStart();
      to = line.textStart() + line.textLength();
    }
    if (from < 0) continue;
    marks.clear();
    mark_source_->MarksOf(at.block, marks);
    const int start = at.block.position();
    for (const QTextLayout::FormatRange& mark : marks) {
      if (mark.start >= to || mark.start + mark.length <= from) continue;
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
