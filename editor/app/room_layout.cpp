#include "editor/app/room_layout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace orvi {

void RoomLayout::set_room(int room) {
  if (room == room_) return;
  room_ = room;
  // Every line's height changed: the view measures its pages again and paints afresh.
  emit documentSizeChanged(documentSize());
  emit update();
}

QRectF RoomLayout::blockBoundingRect(const QTextBlock& block) const {
  // The base lays the block out when it has no lines yet, with its first line at the top.
  const QRectF laid = QPlainTextDocumentLayout::blockBoundingRect(block);
  QTextLayout* layout = block.layout();
  if (!layout || layout->lineCount() == 0) return laid;
  const qreal shift = room_ - layout->lineAt(0).y();
  if (shift == 0) return laid;
  for (int i = 0; i < layout->lineCount(); ++i) {
    QTextLine line = layout->lineAt(i);
    line.setPosition(line.position() + QPointF(0, shift));
  }
  return QPlainTextDocumentLayout::blockBoundingRect(block);
}

}  // namespace orvi
