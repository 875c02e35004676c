#include "editor/app/reading_overlay.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>

#include "editor/app/qt_text.h"
#include "editor/core/ruby_list.h"

namespace orvi {

namespace {

constexpr qreal kBracketGap = 3;  // between the reading's box and the line's top
const QColor kBracketColour(255, 0, 128, 170);

}  // namespace

QFont ReadingOverlay::ReadingFont(const QFont& text_font) {
  QFont font = text_font;
  font.setBold(false);
  font.setUnderline(false);
  const int pixels = text_font.pixelSize() > 0
                         ? text_font.pixelSize()
                         : QFontMetrics(text_font).height();
  font.setPixelSize(std::max(7, pixels / 2));
  return font;
}

int ReadingOverlay::RoomAbove(const QFont& text_font) {
  return QFontMetrics(ReadingFont(text_font)).height() + static_cast<int>(kBracketGap);
}

void ReadingOverlay::SetRoom(QTextDocument& document, int room) {
  QTextCursor cursor(&document);
  cursor.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setTopMargin(room);
  cursor.mergeBlockFormat(format);
  // The layout leaves out the first paragraph's top margin, so the document's own margin
  // makes the room above the first line.
  QTextFrameFormat frame = document.rootFrame()->frameFormat();
  frame.setTopMargin(document.documentMargin() + room);
  document.rootFrame()->setFrameFormat(frame);
}

std::vector<ReadingMark> ReadingOverlay::Marks(const QTextEdit& window, const RubyList& list) {
  std::vector<ReadingMark> marks;
  if (list.empty()) return marks;
  const QTextDocument* document = window.document();
  const QWidget* viewport = window.viewport();
  const qreal dx = window.horizontalScrollBar()->value();
  const qreal dy = window.verticalScrollBar()->value();
  const QFontMetricsF metrics(ReadingFont(window.font()));
  const qreal room = RoomAbove(window.font());
  const qreal height = room - kBracketGap;

  // Every paragraph from the one at the viewport's top to the one below its bottom edge (whose
  // readings may reach into view).
  const QTextBlock first = window.cursorForPosition(QPoint(0, 0)).block();
  const QTextBlock last =
      window.cursorForPosition(QPoint(0, viewport->height() + static_cast<int>(room))).block();
  if (!first.isValid() || !last.isValid()) return marks;
  const std::int32_t from = first.position();
  const std::int32_t to = last.position() + last.length();
  const QRectF view(0, 0, viewport->width(), viewport->height());

  QTextBlock block = first;
  list.ForEachTouching(from, to, [&](const RubyEntry& e) {
    if (e.start < from || e.start >= to) return;
    if (!block.contains(e.start)) block = document->findBlock(e.start);
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return;
    const int a = e.start - block.position();
    const int b = std::min(e.end - block.position(), block.length() - 1);
    const QTextLine line = layout->lineForTextPosition(a);
    if (!line.isValid()) return;
    const qreal top = layout->position().y() + line.y() - dy;
    const qreal x1 = layout->position().x() + line.cursorToX(a) - dx;
    const qreal x2 = layout->position().x() + line.cursorToX(b) - dx;
    ReadingMark mark;
    mark.id = e.id;
    mark.base = QRectF(x1, top, x2 - x1, line.height());
    mark.text = ToQString(e.reading);
    const qreal width = mark.text.isEmpty() ? x2 - x1 : metrics.horizontalAdvance(mark.text);
    mark.reading = QRectF((x1 + x2 - width) / 2, top - room, width, height);
    if (!mark.reading.united(mark.base).intersects(view)) return;
    marks.push_back(std::move(mark));
  });
  return marks;
}

void ReadingOverlay::Paint(QPainter& painter, const std::vector<ReadingMark>& marks,
                           const QFont& reading_font, const QPalette& palette) {
  if (marks.empty()) return;
  painter.save();
  painter.setFont(reading_font);
  QPen bracket(kBracketColour, 1);
  QColor faint = palette.color(QPalette::Text);
  faint.setAlpha(90);
  QPen marker(faint, 1, Qt::DotLine);
  const QPen text_pen(palette.color(QPalette::Text));
  for (const ReadingMark& m : marks) {
    // A bracket over the run, inset by a pixel at each end, so that two runs that touch show
    // two brackets with a gap between them.
    const qreal y = m.base.top() - 1.5;
    const qreal left = m.base.left() + 1.5;
    const qreal right = std::max(left, m.base.right() - 1.5);
    painter.setPen(bracket);
    painter.drawLine(QPointF(left, y - 2), QPointF(left, y));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    painter.drawLine(QPointF(right, y), QPointF(right, y - 2));
    if (m.text.isEmpty()) {
      const qreal mid = m.reading.center().y() + m.reading.height() / 4;
      painter.setPen(marker);
      painter.drawLine(QPointF(left + 1, mid), QPointF(right - 1, mid));
    } else {
      painter.setPen(text_pen);
      painter.drawText(m.reading, Qt::AlignCenter | Qt::TextDontClip, m.text);
    }
  }
  painter.restore();
}

}  // namespace orvi
