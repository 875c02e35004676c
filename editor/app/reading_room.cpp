#include "editor/app/reading_room.h"

#include "editor/app/reading_overlay.h"
#include "editor/app/text_window.h"
#include "editor/app/verify_pane.h"

namespace orvi {

void ReadingRoom::Apply(bool shown, VerifyPane* verify) {
  // The room is a matter of the windows' layouts: the text, its formats and its undo history
  // are left alone.
  const int room = shown ? ReadingOverlay::RoomAbove(text_.font()) : 0;
  text_.SetRoom(room);
  // The Verify pane's lines keep level with the text window's, so that the two scroll
  // together line by line.
  if (verify) verify->SetRoom(room);
}

}  // namespace orvi
