#pragma once

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

class QPainter;
class QPalette;
class QTextBlock;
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
  qreal squeeze = 1;  // the reading's width over its natural width, when it had to narrow
  qreal line_left = 0;  // where the line's text begins: no reading reaches further left
};

// Readings drawn above the text window's lines, as ruby is set: a small kana font centred over
// each annotated run (wider readings overhang, up to half the way to the next entry's run on
// the line, and narrow when even that is too little, so that two readings never overlap),
// a thin bracket over every run so that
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
  // The marks of the entries whose run or reading lies in `area` of the window's viewport,
  // in text order.
  std::vector<ReadingMark> Marks(const QTextEdit& window, const RubyList& list,
                                 const QRect& area);
  void Paint(QPainter& painter, const std::vector<ReadingMark>& marks, const QPalette& palette);

  // The runs' places are kept per paragraph between paints. The formats of [from, to) changed
  // (a highlight, a colour): their paragraphs are measured again at the next paint.
  void FormatsChanged(const QTextDocument& document, int from, int to);
  // The text, the list or the layout changed: everything is measured again.
  void Forget();

 private:
  // One run's place on its line, relative to its paragraph's layout.
  struct Run {
    std::int32_t id;
    qreal x1, x2, top, height;
  };
  const std::vector<Run>& RunsOf(const QTextBlock& block, const RubyList& list);
  static void KeepApart(std::vector<ReadingMark>& marks);

  // Readings are laid out once per font and text: a caret move repaints the same readings.
  const QStaticText& Prepared(const QString& reading);

  QFont font_;
  QFont text_font_;
  QHash<QString, QStaticText> prepared_;
  std::unordered_map<int, std::vector<Run>> runs_;  // by paragraph position
};

}  // namespace orvi
