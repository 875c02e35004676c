#pragma once

// The text window's layout: plain lines, laid out only as they are looked at, each with room
// above it for the readings.

#include <QPlainTextDocumentLayout>

namespace orvi {

// A plain text layout whose every line is moved down by the room (the n-th line of a paragraph
// by n rooms), so that the room belongs to the line below it (a click in it goes to that line, the caret and the view keep the line and
// its readings together). Lines are laid out only when they are looked at (painted, scrolled
// past, asked for their place), so a long text costs nothing until it is seen; a change of
// the room moves each line the next time it is looked at.
class RoomLayout : public QPlainTextDocumentLayout {
  Q_OBJECT
 public:
  explicit RoomLayout(QTextDocument* document);

  int room() const { return room_; }
  void set_room(int room);

  QRectF blockBoundingRect(const QTextBlock& block) const override;

 protected:
  // A paragraph not laid out yet counts as many lines as its line separators make, so that the
  // scroll range and the line numbers are right before it is seen.
  void documentChanged(int from, int removed, int added) override;

 private:
  // Qt's plain layout counts every paragraph as one line again whenever the view's width
  // changes (as wrapped lines would need): the lines are counted again then.
  void KeepLinesCounted();

  int room_ = 0;
  int counted_lines_ = 1;   // the document's lines when they were last counted
  bool changing_ = false;  // inside documentChanged, which counts its own paragraphs
};

}  // namespace orvi
