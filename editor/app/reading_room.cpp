#include "editor/app/reading_room.h"

#include <QScrollBar>
#include <QTimer>

#include "editor/app/reading_overlay.h"
#include "editor/app/text_window.h"
#include "editor/app/verify_pane.h"

namespace orvi {

void ReadingRoom::Apply(bool shown, VerifyPane* verify) {
  // Readings exist only in Ruby Mode, where the text's undo is off, so the room is given and
  // taken there only: outside Ruby Mode the window is left exactly as it is without readings.
  const int room = shown ? ReadingOverlay::RoomAbove(text_.font()) : 0;
  // The Verify pane's lines keep level with the text window's, so that the two scroll
  // together line by line.
  if (verify) verify->SetRoom(room);
  // A room given again is set again: a replaced text has lost it.
  if (room == room_ && room == 0) return;
  room_ = room;
  changing_ = true;
  ReadingOverlay::SetRoom(*text_.document(), room);
  changing_ = false;
}

void ReadingRoom::CaretMoved(int line) {
  line_ = line;
  // After the text window has scrolled to the caret; a scroll by the wheel or the bar is left
  // alone.
  if (line_ == 0 && room_ > 0) QTimer::singleShot(0, this, [this] { KeepFirstReadingsInView(); });
}

void ReadingRoom::KeepFirstReadingsInView() {
  // Scrolled to the caret on the first line, the view would start at the line itself and cut
  // off the readings in the room above it: the view goes to the very top instead.
  if (line_ != 0 || room_ == 0) return;
  QScrollBar* bar = text_.verticalScrollBar();
  if (bar->value() == 0) return;
  const int caret_bottom = text_.cursorRect().bottom() + bar->value();
  if (caret_bottom < text_.viewport()->height()) bar->setValue(0);
}

}  // namespace orvi
