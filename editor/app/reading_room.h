#pragma once

// The room above the text window's lines where the readings are drawn: given while readings can
// show (in Ruby Mode, with Readings Above Text on) and taken otherwise, with the Verify pane's
// lines kept level with the text's; and on the first line the view kept at the very top, so
// that the line's readings are not cut off.

#include <QObject>

namespace orvi {

class TextWindow;
class VerifyPane;

class ReadingRoom : public QObject {
 public:
  ReadingRoom(QObject* parent, TextWindow& text) : QObject(parent), text_(text) {}

  // Gives the room when `shown`, takes it otherwise; `verify` is the Verify pane while shown.
  void Apply(bool shown, VerifyPane* verify);
  // The text's document is being changed for the room: no edit of the user's.
  bool changing() const { return changing_; }
  // The caret is now on `line` (from 0).
  void CaretMoved(int line);

 private:
  void KeepFirstReadingsInView();

  TextWindow& text_;
  int room_ = 0;  // the room given above the lines now
  bool changing_ = false;
  int line_ = 0;
};

}  // namespace orvi
