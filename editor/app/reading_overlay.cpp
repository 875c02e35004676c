#include "editor/app/reading_overlay.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>

#include "editor/app/qt_text.h"
#include "editor/core/ruby_list.h"

namespace orvi {

namespace {

constexpr qreal kBracketGap = 3;  // between the reading's box and the line's top
const QColor kBracketColour(255, 0, 128, 170);

}  // namespace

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

int ReadingOverlay::RoomAbove(const QFont& text_font) {
  return QFontMetrics(ReadingFont(text_font)).height() + static_cast<int>(kBracketGap);
}

void ReadingOverlay::SetRoom(QTextDocument& document, int room) {
  QTextCursor cursor(&document);
  cursor.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setTopMargin(room);
  cursor.mergeBlockFormat(format);
  // The layout leaves out the first paragraph's top margin, so the document's own margin
  // makes the room above the first line.
  QTextFrameFormat frame = document.rootFrame()->frameFormat();
  frame.setTopMargin(document.documentMargin() + room);
  document.rootFrame()->setFrameFormat(frame);
}

const QStaticText& ReadingOverlay::Prepared(const QString& reading) {
  auto it = prepared_.find(reading);
  if (it == prepared_.end()) {
    if (prepared_.size() > 4096) prepared_.clear();
    QStaticText text(reading);
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    text.prepare(QTransform(), font_);
    it = prepared_.insert(reading, text);
  }
  return *it;
}

void ReadingOverlay::Forget() { runs_.clear(); }

void ReadingOverlay::FormatsChanged(const QTextDocument& document, int from, int to) {
  if (runs_.empty()) return;
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
       block = block.next()) {
    runs_.erase(block.position());
  }
}

const std::vector<ReadingOverlay::Run>& ReadingOverlay::RunsOf(const QTextBlock& block,
                                                               const RubyList& list) {
  static const std::vector<Run> kNone;
  const auto found = runs_.find(block.position());
  if (found != runs_.end()) return found->second;
  const QTextLayout* layout = block.layout();
  if (!layout || layout->lineCount() == 0) return kNone;  // not laid out yet: nothing kept
  std::vector<Run>& runs = runs_[block.position()];
  const std::int32_t first = block.position();
  const std::int32_t last = first + block.length() - 1;  // the paragraph's break
  list.ForEachTouching(first, last, [&](const RubyEntry& e) {
    if (e.start < first || e.start >= last) return;
    const int a = e.start - first;
    const int b = std::min(e.end, last) - first;
    const QTextLine line = layout->lineForTextPosition(a);
    if (!line.isValid()) return;
    runs.push_back({e.id, line.cursorToX(a), line.cursorToX(b), line.y(), line.height()});
  });
  return runs;
}

std::vector<ReadingMark> ReadingOverlay::Marks(const QTextEdit& window, const RubyList& list,
                                               const QRect& area) {
  std::vector<ReadingMark> marks;
  if (window.font() != text_font_) {
    text_font_ = window.font();
    font_ = ReadingFont(text_font_);
    prepared_.clear();
    runs_.clear();
  }
  if (list.empty()) return marks;
  const qreal dx = window.horizontalScrollBar()->value();
  const qreal dy = window.verticalScrollBar()->value();
  const qreal room = RoomAbove(text_font_);
  const qreal height = room - kBracketGap;

  // Every paragraph from the one at the area's top to the one just below its bottom edge
  // (whose readings may reach into the area).
  const QTextBlock first = window.cursorForPosition(QPoint(0, area.top())).block();
  const QTextBlock last =
      window.cursorForPosition(QPoint(0, area.bottom() + static_cast<int>(room) + 1)).block();
  if (!first.isValid() || !last.isValid()) return marks;
  const QRectF view(area);

  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    const QPointF origin = block.layout()->position() - QPointF(dx, dy);
    for (const Run& run : RunsOf(block, list)) {
      const RubyEntry* e = list.FindById(run.id);
      if (!e) continue;
      const qreal top = origin.y() + run.top;
      const qreal x1 = origin.x() + run.x1;
      const qreal x2 = origin.x() + run.x2;
      if (top - room > view.bottom() || top + run.height < view.top()) break;
      if (x2 < view.left() - 200 || x1 > view.right() + 200) continue;  // readings overhang
      ReadingMark mark;
      mark.id = run.id;
      mark.base = QRectF(x1, top, x2 - x1, run.height);
      mark.line_left = origin.x();
      mark.text = ToQString(e->reading);
      const qreal width = mark.text.isEmpty() ? x2 - x1 : Prepared(mark.text).size().width();
      mark.reading = QRectF((x1 + x2 - width) / 2, top - room, width, height);
      if (!mark.reading.united(mark.base).intersects(view)) continue;
      marks.push_back(std::move(mark));
    }
    if (block == last) break;
  }
  KeepApart(marks);
  return marks;
}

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

void ReadingOverlay::Paint(QPainter& painter, const std::vector<ReadingMark>& marks,
                           const QPalette& palette) {
  if (marks.empty()) return;
  painter.save();
  painter.setFont(font_);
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
  for (const ReadingMark& m : marks) {
    if (m.text.isEmpty()) continue;
    if (m.squeeze < 1) {
      painter.save();
      painter.translate(m.reading.topLeft());
      painter.scale(m.squeeze, 1);
      painter.drawStaticText(QPointF(0, 0), Prepared(m.text));
      painter.restore();
    } else {
      painter.drawStaticText(m.reading.topLeft(), Prepared(m.text));
    }
  }
  painter.restore();
}

}  // namespace orvi
