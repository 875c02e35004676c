#pragma once

// The room above the text window's lines where the readings are drawn: given while readings can
// show (in Ruby Mode, with Readings Above Text on) and taken otherwise, with the Verify pane's
// lines kept level with the text's.

#include <QObject>

namespace orvi {

class TextWindow;
class VerifyPane;

class ReadingRoom : public QObject {
 public:
  ReadingRoom(QObject* parent, TextWindow& text) : QObject(parent), text_(text) {}

  // Gives the room when `shown`, takes it otherwise; `verify` is the Verify pane while shown.
  void Apply(bool shown, VerifyPane* verify);

 private:
  TextWindow& text_;
};

}  // namespace orvi
