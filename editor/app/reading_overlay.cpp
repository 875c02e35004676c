/*
 * Works out and draws the readings above annotated runs. Marks runs once per paint: for each shown
 * paragraph it asks Measured for a Paragraph, cached by block position, which is measured once and
 * reused while StillLaidOut finds its lines and run edges unchanged. It then copies the marks that
 * meet the area into marks_, shifted into viewport coordinates, with their shape indexes in
 * mark_shapes_. Paint draws only from marks_, so it shows whatever the last Marks call left.
 * Shaped readings are cached by text in shapes_, with their raw fonts in fonts_; a new text font
 * or too many shapes clears both caches along with every paragraph.
 */
#include "editor/app/reading_overlay.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "editor/app/qt_text.h"
#include "editor/core/ruby_list.h"

namespace orvi {

namespace {

constexpr qreal kBracketGap = 3;  // between the reading's box and the line's top
const QColor kBracketColour(255, 0, 128, 170);

}  // namespace

// Half the text font's pixel size, never under 8: 20 px gives 10, 14 px gives 8. A point-sized
// font has no pixel size (pixelSize is not positive), so its metrics' line height stands in.
QFont ReadingOverlay::ReadingFont(const QFont& text_font) {
  QFont font = text_font;
  font.setBold(false);
  font.setUnderline(false);
  const int pixels = text_font.pixelSize() > 0
                         ? text_font.pixelSize()
                         : QFontMetrics(text_font).height();
  font.setPixelSize(std::max(8, pixels / 2));
  return font;
}

// Measure makes each reading box this room minus kBracketGap tall and puts it this far above the
// line, so the gap is left between the box and the line's top.
int ReadingOverlay::RoomAbove(const QFont& text_font) {
  return QFontMetrics(ReadingFont(text_font)).height() + static_cast<int>(kBracketGap);
}

// Each distinct reading is laid out once and its glyphs stored as indexes into fonts_, so that
// Paint can send glyphs of many readings in one run per font. An index stays valid until Marks
// clears shapes_.
int ReadingOverlay::ShapeOf(const QString& reading) {
  const auto found = shape_index_.constFind(reading);
  if (found != shape_index_.constEnd()) return *found;
  Shape shape;
  QTextLayout layout(reading, font_);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(1e6);  // one line, however long
    line.setPosition(QPointF(0, y));
    y += line.height();
    shape.width = std::max(shape.width, line.naturalTextWidth());
  }
  layout.endLayout();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont font = run.rawFont();
    // Raw fonts are compared by value and each is stored once, so a glyph carries only a small
    // index.
    auto it = std::find(fonts_.begin(), fonts_.end(), font);
    if (it == fonts_.end()) it = fonts_.insert(fonts_.end(), font);
    const int index = static_cast<int>(it - fonts_.begin());
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    // Glyph and position lists are walked to the shorter of the two, so a length mismatch cannot
    // index past either.
    for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
      shape.fonts.push_back(index);
      shape.glyphs.push_back(glyphs[g]);
      shape.positions.push_back(positions[g]);
    }
  }
  const int index = static_cast<int>(shapes_.size());
  shapes_.push_back(std::move(shape));
  shape_index_.insert(reading, index);
  return index;
}

// kept_marks_ counts the marks held by all cached paragraphs, so it returns to zero with them.
void ReadingOverlay::Forget() {
  paragraphs_.clear();
  kept_marks_ = 0;
}

// With nothing cached there is nothing to check later. Each cached paragraph touching [from, to]
// notes the range in its own positions: for from 5, to 40 and a block at 30 of length 20 the note
// is (0, 10).
void ReadingOverlay::FormatsChanged(const QTextDocument& document, int from, int to) {
  if (paragraphs_.empty()) return;
  constexpr std::size_t kMostChanges = 8;  // past these, measuring again is as quick
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
       block = block.next()) {
    const auto found = paragraphs_.find(block.position());
    if (found == paragraphs_.end()) continue;
    Paragraph& paragraph = found->second;
    // A paragraph that is not simple, or already has 8 notes, is dropped and its marks uncounted;
    // the next paint measures it afresh.
    if (!paragraph.simple || paragraph.changed.size() >= kMostChanges) {
      kept_marks_ -= paragraph.marks.size();
      paragraphs_.erase(found);
      continue;
    }
    const int length = block.length();
    paragraph.changed.emplace_back(std::clamp(from - block.position(), 0, length),
                                   std::clamp(to - block.position(), 0, length));
  }
}

// Any line whose start, length, top, height or width differs means the layout moved and the answer
// is false.
bool ReadingOverlay::StillLaidOut(const QTextBlock& block, const Paragraph& paragraph) {
  const QTextLayout* layout = block.layout();
  if (layout->lineCount() != static_cast<int>(paragraph.lines.size())) return false;
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    const LineShape now{line.textStart(), line.textLength(), line.y(), line.height(),
                        line.naturalTextWidth()};
    if (!(now == paragraph.lines[static_cast<std::size_t>(i)])) return false;
  }
  // In left-to-right text a change of width inside [a, b) moves the run edges inside it and
  // shifts everything after it by one amount: the edges in it and the first edge after it
  // tell whether anything moved.
  for (const auto& [a, b] : paragraph.changed) {
    // Runs ending before the change are skipped. A run starting inside it has its start edge
    // compared; the first run starting past b is checked at its start only and ends the walk; a
    // run straddling b has its end compared, then ends the walk.
    for (const Run& run : paragraph.runs) {
      if (run.end < a) continue;
      const QTextLine line = layout->lineAt(run.line);
      if (run.start >= a && line.cursorToX(run.start) != run.x1) return false;
      if (run.start > b) break;  // the first edge after the change
      if (line.cursorToX(run.end) != run.x2) return false;
      if (run.end > b) break;
    }
  }
  return true;
}

// Starts from an empty Paragraph, first taking its old marks off kept_marks_. It records the
// lines, marks the paragraph not simple when its text or direction is not plainly left-to-right,
// and builds one run and one mark per entry starting in it. Then it shapes the readings, centres
// their boxes over the runs and calls KeepApart.
void ReadingOverlay::Measure(const QTextBlock& block, const RubyList& list,
                             Paragraph& paragraph) {
  kept_marks_ -= paragraph.marks.size();
  paragraph = Paragraph();
  const QTextLayout* layout = block.layout();
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    paragraph.lines.push_back(
        {line.textStart(), line.textLength(), line.y(), line.height(), line.naturalTextWidth()});
  }
  const QString text = block.text();
  // Right-to-left, Arabic-number and right-to-left embedding or isolate characters clear simple,
  // because the edge check in StillLaidOut holds only for left-to-right text.
  for (const QChar c : text) {
    switch (c.direction()) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
      case QChar::DirFSI:
        paragraph.simple = false;
        break;
      default:
        break;
    }
  }
  if (block.textDirection() != Qt::LeftToRight) paragraph.simple = false;

  const std::int32_t first = block.position();
  // block.length() counts the break, so last is the break's position. For a block at 100 of length
  // 11, last is 110, and an entry from 105 to 120 gives the run (5, 10).
  const std::int32_t last = first + block.length() - 1;  // the paragraph's break
  list.ForEachTouching(first, last, [&](const RubyEntry& e) {
    if (e.start < first || e.start >= last) return;
    const int a = e.start - first;
    const int b = std::min(e.end, last) - first;
    // Both ends are measured with cursorToX on the line holding the start.
    const QTextLine line = layout->lineForTextPosition(a);
    if (!line.isValid()) return;
    const Run run{a, b, line.lineNumber(), line.cursorToX(a), line.cursorToX(b)};
    paragraph.runs.push_back(run);
    ReadingMark mark;
    mark.id = e.id;
    mark.line_left = line.x();
    mark.base = QRectF(run.x1, line.y(), run.x2 - run.x1, line.height());
    mark.text = ToQString(e.reading);
    paragraph.marks.push_back(std::move(mark));
  });
  const qreal room = RoomAbove(text_font_);
  const qreal height = room - kBracketGap;
  paragraph.shapes.reserve(paragraph.marks.size());
  for (ReadingMark& mark : paragraph.marks) {
    // An empty reading has no shape (-1), and its box takes the run's width, so that the dotted
    // marker spans the run.
    const int shape = mark.text.isEmpty() ? -1 : ShapeOf(mark.text);
    paragraph.shapes.push_back(shape);
    const qreal width =
        shape < 0 ? mark.base.width() : shapes_[static_cast<std::size_t>(shape)].width;
    mark.reading = QRectF(mark.base.center().x() - width / 2, mark.base.top() - room, width,
                          height);
  }
  KeepApart(paragraph.marks);
  kept_marks_ += paragraph.marks.size();
}

// The block must be laid out.
const ReadingOverlay::Paragraph* ReadingOverlay::Measured(const QTextBlock& block,
                                                          const RubyList& list) {
  // try_emplace adds an empty Paragraph when the position is new, which is then measured. A cached
  // one is kept when StillLaidOut confirms it, its notes cleared, and is measured again otherwise.
  // The pointer refers into paragraphs_ and stays good until that entry is erased or the map
  // cleared.
  const auto [it, made] = paragraphs_.try_emplace(block.position());
  Paragraph& paragraph = it->second;
  if (made) {
    Measure(block, list, paragraph);
  } else if (StillLaidOut(block, paragraph)) {
    paragraph.changed.clear();
  } else {
    Measure(block, list, paragraph);
  }
  return &paragraph;
}

// A new text font, or more than 4096 cached shapes, clears the shapes, raw fonts and paragraphs
// together. More than 50000 kept marks drops only the paragraphs.
const std::vector<ReadingMark>& ReadingOverlay::Marks(const QFont& text_font,
                                                      const std::vector<ShownBlock>& shown,
                                                      const RubyList& list, const QRect& area) {
  marks_.clear();
  mark_shapes_.clear();
  constexpr std::size_t kMostShapes = 4096;
  constexpr std::size_t kMostKept = 50000;  // marks kept for paragraphs scrolled past
  if (text_font != text_font_ || shapes_.size() > kMostShapes) {
    text_font_ = text_font;
    font_ = ReadingFont(text_font_);
    shapes_.clear();
    shape_index_.clear();
    fonts_.clear();
    Forget();
  }
  if (kept_marks_ > kMostKept) Forget();
  // With an empty list marks_ stays empty and Paint draws nothing; the cache is left as it is.
  if (list.empty()) return marks_;
  const qreal room = RoomAbove(text_font_);
  const QRectF view(area);

  for (const ShownBlock& at : shown) {
    const QTextBlock& block = at.block;
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) continue;  // not laid out: nothing drawn
    const QPointF origin = at.origin;
    // The room is taken off the first line's top so that a paragraph whose readings alone reach
    // into the area still counts. The walk stops at the first paragraph that starts below the
    // area.
    if (origin.y() + layout->lineAt(0).y() - room > view.bottom()) break;
    const Paragraph* paragraph = Measured(block, list);
    for (std::size_t i = 0; i < paragraph->marks.size(); ++i) {
      const ReadingMark& kept = paragraph->marks[i];
      const QRectF base = kept.base.translated(origin);
      // The first mark whose reading would start below the area ends this paragraph's walk.
      if (base.top() - room > view.bottom()) break;
      if (base.bottom() < view.top()) continue;
      const QRectF reading = kept.reading.translated(origin);
      // A mark is kept when its reading box or its run meets the area.
      if (!reading.united(base).intersects(view)) continue;
      // The copy's boxes and line_left move into viewport coordinates; mark_shapes_ grows in step,
      // so the two stay parallel for Paint.
      ReadingMark& mark = marks_.emplace_back(kept);
      mark.base = base;
      mark.reading = reading;
      mark.line_left = kept.line_left + origin.x();
      mark_shapes_.push_back(paragraph->shapes[i]);
    }
  }
  return marks_;
}

// Marks count as one line's neighbours when their run tops are equal. Example: runs [0, 20] and
// [30, 50] share the gap at 25. A 40-wide reading over the first run starts at [-10, 30]; with
// line_left 0 its room is [0, 25], so squeeze becomes 0.625 and the box is cut to [0, 25]. A
// reading that fits is moved inside its room instead.
void ReadingOverlay::KeepApart(std::vector<ReadingMark>& marks) {
  // Neighbours on one line share the gap between their runs: each reading may reach to the
  // middle of it. A reading that does not fit its share moves into it, and narrows when the
  // share is narrower than the reading.
  constexpr qreal kNone = 1e9;  // no neighbour on the right: the line goes on
  for (std::size_t i = 0; i < marks.size(); ++i) {
    ReadingMark& m = marks[i];
    const bool prev_on_line = i > 0 && marks[i - 1].base.top() == m.base.top();
    const bool next_on_line = i + 1 < marks.size() && marks[i + 1].base.top() == m.base.top();
    const qreal left =
        prev_on_line ? (marks[i - 1].base.right() + m.base.left()) / 2 : m.line_left;
    const qreal right =
        next_on_line ? (m.base.right() + marks[i + 1].base.left()) / 2 : kNone;
    QRectF box = m.reading;
    if (box.width() > right - left) {
      m.squeeze = (right - left) / box.width();
      box.setLeft(left);
      box.setRight(right);
    } else if (box.left() < left) {
      box.moveLeft(left);
    } else if (box.right() > right) {
      box.moveRight(right);
    }
    m.reading = box;
  }
}

void ReadingOverlay::Paint(QPainter& painter, const QPalette& palette) {
  const std::vector<ReadingMark>& marks = marks_;
  if (marks.empty()) return;
  painter.save();
  // A bracket over every run, inset at each end, so that two runs that touch show two
  // brackets with a gap between them; a dotted line where a reading is missing.
  std::vector<QLineF> brackets;
  std::vector<QLineF> missing;
  brackets.reserve(marks.size() * 3);
  for (const ReadingMark& m : marks) {
    const qreal y = m.base.top() - 1.5;
    const qreal left = m.base.left() + 1.5;
    const qreal right = std::max(left, m.base.right() - 1.5);
    brackets.emplace_back(QPointF(left, y - 2), QPointF(left, y));
    brackets.emplace_back(QPointF(left, y), QPointF(right, y));
    brackets.emplace_back(QPointF(right, y), QPointF(right, y - 2));
    if (m.text.isEmpty()) {
      // The dotted line sits a quarter of the box's height below its centre.
      const qreal mid = m.reading.center().y() + m.reading.height() / 4;
      missing.emplace_back(QPointF(left + 1, mid), QPointF(right - 1, mid));
    }
  }
  painter.setPen(QPen(kBracketColour, 1));
  painter.drawLines(brackets.data(), static_cast<int>(brackets.size()));
  if (!missing.empty()) {
    QColor faint = palette.color(QPalette::Text);
    faint.setAlpha(90);
    painter.setPen(QPen(faint, 1, Qt::DotLine));
    painter.drawLines(missing.data(), static_cast<int>(missing.size()));
  }
  painter.setPen(palette.color(QPalette::Text));
  // The readings' glyphs go to the painter in one run per font; a reading narrowed to its
  // room is drawn on its own, scaled.
  std::vector<QList<quint32>> glyphs(fonts_.size());
  std::vector<QList<QPointF>> positions(fonts_.size());
  const auto draw = [&](const QPointF& at) {
    for (std::size_t f = 0; f < fonts_.size(); ++f) {
      if (glyphs[f].isEmpty()) continue;
      QGlyphRun run;
      run.setRawFont(fonts_[f]);
      run.setGlyphIndexes(glyphs[f]);
      run.setPositions(positions[f]);
      painter.drawGlyphRun(at, run);
      glyphs[f].clear();
      positions[f].clear();
    }
  };
  // First pass: every unsqueezed reading's glyphs at absolute positions, drawn in a single call.
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const ReadingMark& m = marks[i];
    const int index = mark_shapes_[i];
    if (index < 0) continue;
    const Shape& shape = shapes_[static_cast<std::size_t>(index)];
    if (m.squeeze < 1) continue;
    for (std::size_t g = 0; g < shape.glyphs.size(); ++g) {
      const auto f = static_cast<std::size_t>(shape.fonts[g]);
      glyphs[f].push_back(shape.glyphs[g]);
      positions[f].push_back(m.reading.topLeft() + shape.positions[g]);
    }
  }
  draw(QPointF(0, 0));
  // Second pass: each squeezed reading on its own, with positions relative to its box and the
  // painter moved to the box and scaled across by squeeze.
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const ReadingMark& m = marks[i];
    const int index = mark_shapes_[i];
    if (index < 0 || m.squeeze >= 1) continue;
    const Shape& shape = shapes_[static_cast<std::size_t>(index)];
    for (std::size_t g = 0; g < shape.glyphs.size(); ++g) {
      const auto f = static_cast<std::size_t>(shape.fonts[g]);
      glyphs[f].push_back(shape.glyphs[g]);
      positions[f].push_back(shape.positions[g]);
    }
    painter.save();
    painter.translate(m.reading.topLeft());
    painter.scale(m.squeeze, 1);
    draw(QPointF(0, 0));
    painter.restore();
  }
  painter.restore();
}

}  // namespace orvi
