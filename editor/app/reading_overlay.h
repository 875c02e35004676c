#pragma once

// Draws the readings above their runs in the text window, and a faint marker for runs without
// a reading.

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QTextBlock>

class QPainter;
class QPalette;
class QTextDocument;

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

// A paragraph on screen and its top left in the viewport.
struct ShownBlock {
  QTextBlock block;
  QPointF origin;
};

// Readings drawn above the text window's lines, as ruby is set: a small kana font centred over
// each annotated run (wider readings overhang, up to half the way to the next entry's run on
// the line, and narrow when even that is too little, so that two readings never overlap),
// a thin bracket over every run so that
// neighbouring entries stay apart, and a faint dotted marker over runs without a reading. The
// room above the lines is the text window's layout's; the text and its offsets are not
// touched.
class ReadingOverlay {
 public:
  static QFont ReadingFont(const QFont& text_font);
  // The room every line needs above it for the readings of the text font.
  static int RoomAbove(const QFont& text_font);
  // The marks of the entries whose run or reading lies in `area` of the window's viewport,
  // in text order, for the paragraphs shown (laid out, in `text_font`). They are kept for
  // Paint.
  const std::vector<ReadingMark>& Marks(const QFont& text_font,
                                        const std::vector<ShownBlock>& shown,
                                        const RubyList& list, const QRect& area);
  // Draws the marks the last call of Marks answered.
  void Paint(QPainter& painter, const QPalette& palette);

  // Each paragraph's marks are kept between paints. The formats of [from, to) changed (a
  // highlight, a colour): at the next paint those paragraphs are checked, and measured again
  // only when a run or a line in them has moved.
  void FormatsChanged(const QTextDocument& document, int from, int to);
  // The text, the list or the layout changed: everything is measured again.
  void Forget();

 private:
  // One run's place on its line, relative to its paragraph's layout.
  struct Run {
    int start, end;  // in the paragraph, the end cut at the paragraph's break
    int line;        // the line holding the start
    qreal x1, x2;    // where start and end are on that line
  };
  // One line of a paragraph as it was laid out when the runs were measured.
  struct LineShape {
    int start, length;
    qreal y, height, width;
    bool operator==(const LineShape&) const = default;
  };
  // A paragraph's runs and their marks, relative to the paragraph's layout.
  struct Paragraph {
    std::vector<Run> runs;
    std::vector<LineShape> lines;
    std::vector<ReadingMark> marks;  // one per run, the readings kept apart
    std::vector<int> shapes;         // each mark's shaped reading; -1: none
    bool simple = true;  // left-to-right text only: a run's width moves only what follows
    // Format changes since the runs were measured, in the paragraph's positions.
    std::vector<std::pair<int, int>> changed;
  };
  // A reading laid out in the reading font: its glyphs relative to its box's top left.
  struct Shape {
    qreal width = 0;
    std::vector<int> fonts;  // index into fonts_, per glyph
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
  };

  const Paragraph* Measured(const QTextBlock& block, const RubyList& list);
  void Measure(const QTextBlock& block, const RubyList& list, Paragraph& paragraph);
  static bool StillLaidOut(const QTextBlock& block, const Paragraph& paragraph);
  static void KeepApart(std::vector<ReadingMark>& marks);
  int ShapeOf(const QString& reading);

  QFont font_;
  QFont text_font_;
  std::vector<QRawFont> fonts_;
  std::vector<Shape> shapes_;
  QHash<QString, int> shape_index_;
  std::unordered_map<int, Paragraph> paragraphs_;  // by paragraph position
  std::size_t kept_marks_ = 0;
  std::vector<ReadingMark> marks_;  // the last Marks, for Paint
  std::vector<int> mark_shapes_;
};

}  // namespace orvi
