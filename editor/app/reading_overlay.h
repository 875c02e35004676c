#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;
class QPalette;
class QTextDocument;
class QTextEdit;

namespace orvi {

class RubyList;

// One entry's reading as the text window draws it above the text, in viewport coordinates.
struct ReadingMark {
  std::int32_t id = 0;
  QRectF base;     // the annotated run on its line, from the line's top to its bottom
  QRectF reading;  // the reading's box, centred over the run and ending just above the line
  QString text;    // the reading; empty when the entry has none (a faint marker is drawn)
};

// Readings drawn above the text window's lines, as ruby is set: a small kana font centred over
// each annotated run (wider readings overhang), a thin bracket over every run so that
// neighbouring entries stay apart, and a faint dotted marker over runs without a reading. The
// room above the lines is made by a top margin on every paragraph; the text and its offsets
// are not touched.
class ReadingOverlay {
 public:
  static QFont ReadingFont(const QFont& text_font);
  // The room every line needs above it for the readings of the text font.
  static int RoomAbove(const QFont& text_font);
  // Gives every paragraph of the document this much room above it (0: none, as without
  // readings). A change of the formats only: the text and the undo history are left alone
  // when the document's undo is off, as in Ruby Mode.
  static void SetRoom(QTextDocument& document, int room);
  // The marks of the entries visible in the window's viewport, in text order.
  static std::vector<ReadingMark> Marks(const QTextEdit& window, const RubyList& list);
  static void Paint(QPainter& painter, const std::vector<ReadingMark>& marks,
                    const QFont& reading_font, const QPalette& palette);
};

}  // namespace orvi
