#include "editor/app/room_layout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace orvi {

RoomLayout::RoomLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {
  connect(this, &QAbstractTextDocumentLayout::update, this, [this] { KeepLinesCounted(); });
}

void RoomLayout::set_room(int room) {
  if (room == room_) return;
  room_ = room;
  // Every line's height changed: the view measures its pages again and paints afresh.
  emit documentSizeChanged(documentSize());
  emit update();
}

QRectF RoomLayout::blockBoundingRect(const QTextBlock& block) const {
  // The base lays the block out when it has no lines yet, its first line at the top and each
  // next one right below the one before, on whole pixels.
  const QRectF laid = QPlainTextDocumentLayout::blockBoundingRect(block);
  QTextLayout* layout = block.layout();
  if (!layout || layout->lineCount() == 0) return laid;
  const qreal given = layout->lineAt(0).y();  // the room given when the lines were last moved
  if (given == room_) return laid;
  for (int i = 0; i < layout->lineCount(); ++i) {
    QTextLine line = layout->lineAt(i);
    line.setPosition(line.position() + QPointF(0, (room_ - given) * (i + 1)));
  }
  return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void RoomLayout::documentChanged(int from, int removed, int added) {
  changing_ = true;
  QPlainTextDocumentLayout::documentChanged(from, removed, added);
  changing_ = false;
  QTextDocument* text = document();
  const QTextBlock last = text->findBlock(std::max(0, from + added - 1));
  bool counted = false;
  for (QTextBlock block = text->findBlock(from); block.isValid(); block = block.next()) {
    if (block.layout()->lineCount() == 0) {
      const int lines = static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
      if (block.lineCount() != lines) {
        block.setLineCount(lines);
        counted = true;
      }
    }
    if (block == last) break;
  }
  counted_lines_ = text->lineCount();
  if (counted) emit documentSizeChanged(documentSize());
}

void RoomLayout::KeepLinesCounted() {
  // Laid out or counted here, a paragraph has its true count: the total changes only when the
  // plain layout has set every count back to one.
  QTextDocument* text = document();
  if (changing_ || text->lineCount() == counted_lines_) return;
  for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
    if (block.layout()->lineCount() == 0) {
      block.setLineCount(static_cast<int>(block.text().count(QChar::LineSeparator)) + 1);
    }
  }
  counted_lines_ = text->lineCount();
  emit documentSizeChanged(documentSize());
}

}  // namespace orvi
