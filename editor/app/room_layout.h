#pragma once

// The text window's layout: plain lines, laid out only as they are looked at, each with room
// above it for the readings.

#include <QPlainTextDocumentLayout>

namespace orvi {

// A plain text layout whose every line is moved down by the room, so that the room belongs to
// the line below it (a click in it goes to that line, the caret and the view keep the line and
// its readings together). Lines are laid out only when they are looked at (painted, scrolled
// past, asked for their place), so a long text costs nothing until it is seen; a change of
// the room moves each line the next time it is looked at.
class RoomLayout : public QPlainTextDocumentLayout {
  Q_OBJECT
 public:
  explicit RoomLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

  int room() const { return room_; }
  void set_room(int room);

  QRectF blockBoundingRect(const QTextBlock& block) const override;

 private:
  int room_ = 0;
};

}  // namespace orvi
