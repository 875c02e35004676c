/*
 * Shows a long read-only text, keeping it in a LineText and laying out only the lines it needs,
 * each as a one-line QTextLayout cached in rows_ by line index. The vertical scroll value is the
 * index of the first line shown: RowTop places rows outward from that line, AdjustScrollBars sizes
 * the range from the last page of rows, and EnsureCaretVisible turns a caret offset back into a
 * scroll value. Keys, clicks and timers move anchor_ and position_ through MoveCaret or
 * ExtendToPoint, and painting draws the selection and caret from them. Any change to the text,
 * marks, room or font must drop the cached rows, since rows are keyed by line and hold the font
 * and marks; widest_ only grows as rows are laid out and feeds the horizontal range.
 */
#include "editor/app/line_view.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLine>
#include <QTextOption>
#include <cmath>
#include <limits>

#include "editor/app/pane_event_handler.h"
#include "editor/app/qt_text.h"

namespace orvi {

namespace {

// The selection as Copy puts it on the clipboard: its text, and the same text as HTML in the
// view's font, made only when a program asks for it (a long selection costs a document).
class SelectionData : public QMimeData {
 public:
  // The plain text is stored at once; only the font is kept for the HTML, which is built on first
  // request.
  SelectionData(const QString& text, const QFont& font) : font_(font) { setText(text); }

  // The base class would list only stored formats, so HTML is advertised here without having been
  // built.
  QStringList formats() const override {
    return {QStringLiteral("text/plain"), QStringLiteral("text/html")};
  }
  bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

 protected:
  // Non-HTML requests fall to the stored text. The HTML is built once and kept in the mutable
  // html_, whose null state means not built yet.
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    if (mime != QStringLiteral("text/html")) return QMimeData::retrieveData(mime, type);
    if (html_.isNull()) {
      QTextDocument document;
      document.setDefaultFont(font_);
      document.setPlainText(text());
      html_ = document.toHtml();
    }
    return html_;
  }

 private:
  QFont font_;
  mutable QString html_;
};

// Rows further than this from the first one shown are placed by the height of a plain line,
// so that asking where a far caret stands lays out no more than a few screens.
constexpr int kExactRows = 256;
// The layouts kept for the lines drawn last; more are dropped all at once.
constexpr std::size_t kKeptRows = 1024;
// The interval of the drag autoscroll timer; each tick scrolls one line or 20 pixels towards the
// mouse.
constexpr int kAutoScrollMs = 50;

}  // namespace

// With both bars always on, a range change never shows or hides a bar, so it cannot change the
// viewport's size in the middle of a layout pass.
LineView::LineView(QWidget* parent) : QAbstractScrollArea(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // plain_height_ is measured before anything places rows, since RowTop uses it for far lines.
  MeasurePlainLine();
  AdjustScrollBars();
  // A scroll the owner asks for after putting the caret stands: the caret is not brought back
  // into view over it.
  const auto owner_scrolled = [this] {
    // EnsureCaretVisible sets ensuring_ around its own scrolls, so only scrolls from elsewhere
    // cancel the pending one.
    if (!ensuring_) ensure_.stop();
  };
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, owner_scrolled);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, owner_scrolled);
}

LineView::~LineView() = default;

// The plain view draws no marks; a subclass supplies them.
void LineView::MarksOf(int, std::int32_t, QList<QTextLayout::FormatRange>&) const {}

// Lays the line out through RowOf when its row is not cached.
qreal LineView::RowHeight(int line) const { return room_ + RowOf(line).line_height; }

// Lays out an empty line with leading included, as RowOf does, so far rows can be estimated from
// an unmarked row's height.
void LineView::MeasurePlainLine() {
  QTextLayout probe(QString(), font());
  probe.beginLayout();
  QTextLine line = probe.createLine();
  line.setLeadingIncluded(true);
  probe.endLayout();
  plain_height_ = line.height();
}

// --- the text ---------------------------------------------------------------------------------

void LineView::SetText(std::u16string text) {
  // A pending scroll to the old caret is cancelled before the text goes.
  ensure_.stop();
  text_.Assign(std::move(text));
  anchor_ = position_ = 0;
  wanted_x_ = -1;
  widest_ = 0;
  // Cached rows and the widest width belong to the old lines, so both are reset; AdjustScrollBars
  // then shrinks the range, which clamps the scroll value.
  Forget();
  AdjustScrollBars();
  viewport()->update();
}

void LineView::Replace(std::int32_t start, std::int32_t end, std::u16string_view text) {
  start = std::clamp(start, 0, TextLength());
  end = std::clamp(end, start, TextLength());
  // The line and the line count are taken before the change, while they still describe the old
  // text.
  const int line = text_.LineOf(start);
  const int lines = LineCount();
  text_.Replace(start, end, text);
  const auto added = static_cast<std::int32_t>(text.size());
  // Offsets at or past the old end shift by the length change, offsets strictly inside the
  // replaced span go to the end of the new text, and the rest stay. Example: replacing [10, 15)
  // with 3 units maps 20 to 18, 15 to 13, 12 to 13 and 10 to 10.
  const auto follow = [&](std::int32_t p) {
    if (p >= end) return p + added - (end - start);
    if (p > start) return start + added;
    return p;
  };
  anchor_ = follow(anchor_);
  position_ = follow(position_);
  // A change in line count moves every later line's index, so every cached row is dropped;
  // otherwise only the start line's row is dropped.
  if (LineCount() != lines) {
    Forget();
    AdjustScrollBars();
  } else {
    rows_.erase(line);
    // The scroll range depends on the heights of the last page of lines.
    if (line + verticalScrollBar()->pageStep() + 1 >= lines) AdjustScrollBars();
  }
  viewport()->update();
}

QString LineView::toPlainText() const { return ToQString(text_.Text(0, TextLength())); }

// --- the caret and the selection --------------------------------------------------------------

void LineView::SetSelection(std::int32_t anchor, std::int32_t position) {
  // Both ends are clamped, and the column that vertical moves keep to is reset.
  anchor_ = std::clamp(anchor, 0, TextLength());
  position_ = std::clamp(position, 0, TextLength());
  wanted_x_ = -1;
  RestartBlink();
  // The caret is brought into view once the work at hand is done, so that a run of changes
  // that each put the caret scrolls once, to the last place.
  if (!ensure_.isActive()) ensure_.start(0, this);
  viewport()->update();
}

QString LineView::SelectedText() const {
  return ToQString(text_.Text(SelectionStart(), SelectionEnd()));
}

// Unlike SetSelection, no scroll to the caret is requested.
void LineView::selectAll() {
  anchor_ = 0;
  position_ = TextLength();
  wanted_x_ = -1;
  RestartBlink();
  viewport()->update();
}

// The handler may supply its own data; otherwise SelectionData is made. The clipboard takes
// ownership of whatever is returned.
QMimeData* LineView::SelectionMimeData() const {
  if (handler_) {
    if (QMimeData* data = handler_->SelectionMimeData()) return data;
  }
  return new SelectionData(SelectedText(), font());
}

void LineView::copy() {
  // An empty selection leaves the clipboard as it was.
  if (SelectionStart() == SelectionEnd()) return;
  QApplication::clipboard()->setMimeData(SelectionMimeData());
}

// x is the margin, less the horizontal scroll, plus the caret's x within its line; the top adds
// the line's y within the row, which RowOf sets to the room. Example: a horizontal scroll of 10
// and an in-line x of 30 give x = 4 - 10 + 30 = 24.
QRect LineView::CaretRect(std::int32_t p) const {
  p = std::clamp(p, 0, TextLength());
  const int line = text_.LineOf(p);
  const qreal row_top = RowTop(line);
  const QTextLine text_line = RowOf(line).layout->lineAt(0);
  const qreal x = kMargin - horizontalScrollBar()->value() +
                  text_line.cursorToX(static_cast<int>(p - text_.LineStart(line)));
  const qreal top = row_top + text_line.y();
  return QRect(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(top)), 1,
               static_cast<int>(std::ceil(text_line.height())));
}

// Walks row by row from the first line shown, up or down, until the row spanning point.y() is
// found. Points above the first line or below the last land on it, and rows off screen are laid
// out on the way.
std::int32_t LineView::OffsetAt(const QPoint& point) const {
  int line = FirstShownLine();
  qreal top = RowTop(line);
  if (point.y() < top) {
    while (line > 0 && point.y() < top) top -= RowHeight(--line);
  } else {
    while (line + 1 < LineCount() && point.y() >= top + RowHeight(line)) {
      top += RowHeight(line);
      ++line;
    }
  }
  const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
  // xToCursor gives the nearest cursor position in the line, so points past a line's end give its
  // end.
  const int column = RowOf(line).layout->lineAt(0).xToCursor(x);
  return text_.LineStart(line) + column;
}

// The anchor follows unless selecting, and keep_x lets Up and Down keep their column. Any pending
// deferred scroll is dropped because the caret is brought into view now.
void LineView::MoveCaret(std::int32_t to, bool select, bool keep_x) {
  position_ = std::clamp(to, 0, TextLength());
  if (!select) anchor_ = position_;
  if (!keep_x) wanted_x_ = -1;
  RestartBlink();
  ensure_.stop();
  EnsureCaretVisible();
  viewport()->update();
}

// --- the looks --------------------------------------------------------------------------------

void LineView::SetRoom(int room) {
  // The room changes each row's height and the y each layout's line was placed at, so every row is
  // laid out again.
  if (room == room_) return;
  room_ = room;
  Forget();
  AdjustScrollBars();
  viewport()->update();
}

// Offsets outside the text, including its end, give the default format. Marks come straight from
// MarksOf rather than the cached layout, and those covering p are merged in order, so later marks
// override earlier ones.
QTextCharFormat LineView::FormatAt(std::int32_t p) const {
  QTextCharFormat format;
  if (p < 0 || p >= TextLength()) return format;
  const int line = text_.LineOf(p);
  const std::int32_t start = text_.LineStart(line);
  QList<QTextLayout::FormatRange> marks;
  MarksOf(line, start, marks);
  const int at = static_cast<int>(p - start);
  for (const QTextLayout::FormatRange& mark : marks) {
    if (mark.start <= at && at < mark.start + mark.length) format.merge(mark.format);
  }
  return format;
}

void LineView::MarksChanged() {
  Forget();
  viewport()->update();
}

void LineView::Forget() const { rows_.clear(); }

const LineView::Row& LineView::RowOf(int line) const {
  // A reference returned here stays valid until Forget, an erase in Replace, or a later miss that
  // finds the cache full.
  if (auto found = rows_.find(line); found != rows_.end()) return found->second;
  // Once 1024 rows are kept, a miss drops them all before adding its own row.
  if (rows_.size() >= kKeptRows) rows_.clear();
  const std::int32_t start = text_.LineStart(line);
  Row row;
  QString shown = ToQString(text_.Text(start, text_.LineEnd(line)));
  // A line separator inside a line would start a second line in the row: it shows as a space.
  shown.replace(QChar::LineSeparator, QChar(u' '));
  // The layout holds the view's font and the line's marks at this moment, which is why font and
  // mark changes call Forget.
  row.layout = std::make_unique<QTextLayout>(shown, font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  row.layout->setTextOption(option);
  QList<QTextLayout::FormatRange> marks;
  MarksOf(line, start, marks);
  row.layout->setFormats(marks);
  row.layout->setCacheEnabled(true);
  row.layout->beginLayout();
  QTextLine text_line = row.layout->createLine();
  text_line.setLeadingIncluded(true);
  // A very wide line width with no wrapping keeps the whole line in one QTextLine, so lineAt(0)
  // always covers it.
  text_line.setLineWidth(std::numeric_limits<int>::max() / 256);
  // The line sits below the room inside its row, so drawing at the row's top leaves the room above
  // the text.
  text_line.setPosition(QPointF(0, room_));
  row.layout->endLayout();
  row.line_height = text_line.height();
  // widest_ only grows; it is reset by SetText and font changes.
  widest_ = std::max(widest_, text_line.naturalTextWidth());
  ++laid_out_lines_;
  return rows_.emplace(line, std::move(row)).first->second;
}

int LineView::FirstShownLine() const {
  // The scroll range can lag the text, so the value is clamped to a real line.
  return std::clamp(verticalScrollBar()->value(), 0, LineCount() - 1);
}

qreal LineView::RowTop(int line) const {
  const int first = FirstShownLine();
  // Scrolled to the top, the text starts a margin below it; otherwise the first line shown
  // starts at the top.
  qreal top = first == 0 ? kMargin : ScrolledRowShift(first);
  const qreal plain_row = room_ + plain_height_;
  const auto height = [&](int i) {
    return std::abs(i - first) < kExactRows ? RowHeight(i) : plain_row;
  };
  for (int i = first; i < line; ++i) top += height(i);
  for (int i = line; i < first; ++i) top -= height(i);
  return top;
}

void LineView::AdjustScrollBars() {
  QScrollBar* vertical = verticalScrollBar();
  const int count = LineCount();
  const int viewport_height = viewport()->height();
  // Laying out rows is only meaningful once the widget is shown; before that the range is
  // estimated.
  if (isVisible()) {
    // The lines that fit below the last one's bottom margin: the last page.
    const qreal visible = viewport_height - kMargin - 1;
    qreal y = kMargin;
    int fitting = 0;
    for (int line = count - 1; line >= 0; --line) {
      y += RowHeight(line);
      if (y > visible) break;
      ++fitting;
    }
    vertical->setRange(0, std::max(0, count - fitting));
    vertical->setPageStep(fitting);
  } else {
    // Without layouts any line may be first, and the page is estimated from the font's line
    // spacing.
    vertical->setRange(0, std::max(0, count - 1));
    const int spacing = fontMetrics().lineSpacing();
    vertical->setPageStep(spacing > 0 ? viewport_height / spacing : 0);
  }
  vertical->setSingleStep(1);
  // The horizontal range covers the lines on screen, laid out now so that a position set
  // before the next paint is not cut short.
  if (isVisible()) {
    // Laying out the rows on screen here makes widest_ cover them before the horizontal range is
    // set.
    int line = FirstShownLine();
    for (qreal top = RowTop(line); line < count && top < viewport_height; ++line) {
      RowOf(line);
      top += RowHeight(line);
    }
  }
  QScrollBar* horizontal = horizontalScrollBar();
  const int width = static_cast<int>(std::ceil(widest_)) + 2 * kMargin + 1;
  horizontal->setRange(0, std::max(0, width - viewport()->width()));
  horizontal->setPageStep(viewport()->width());
  horizontal->setSingleStep(20);
}

void LineView::EnsureCaretVisible() {
  // The rollback clears ensuring_ on every return, including the early one.
  const QScopedValueRollback<bool> ensuring(ensuring_, true);
  const int line = text_.LineOf(position_);
  const int first = FirstShownLine();
  const int height = viewport()->height();
  QScrollBar* vertical = verticalScrollBar();
  // A caret above the screen makes its line the first shown.
  if (line < first) {
    vertical->setValue(line);
  } else if (line - first >= kExactRows || RowTop(line) + RowHeight(line) > height) {
    // The caret's line becomes the last one shown whole.
    qreal h = RowHeight(line);
    int top = line;
    while (h < height && top > 0) h += RowHeight(--top);
    if (h + (top == 0 ? kMargin : 0) > height && top < line) ++top;
    vertical->setValue(top);
  }
  const int width = viewport()->width();
  QScrollBar* horizontal = horizontalScrollBar();
  // A caret near the start of a line shows without scrolling: a character is never wider
  // than the font's widest one or a full-width one (as wide as the font is high).
  const QFontMetrics metrics = fontMetrics();
  const qreal widest = std::max(metrics.maxWidth(), metrics.height());
  // Without scrolling, a caret with column c fits if the margin plus c+1 widest characters fit.
  // Example: width 400 and widest 16 let columns up to 23 return here without laying out the line.
  if (horizontal->value() == 0 &&
      kMargin + (position_ - text_.LineStart(line) + 1) * widest < width) {
    return;
  }
  const QRect caret = CaretRect(position_);
  // The ranges are adjusted first so that the range includes the caret's line, then the caret is
  // centred horizontally.
  if (caret.left() < 0 || caret.right() > width) {
    AdjustScrollBars();
    horizontal->setValue(caret.center().x() + horizontal->value() - width / 2);
  }
}

void LineView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  // A copy of widest_ from before painting, to tell whether painting laid out a wider line.
  const qreal widest = widest_;
  const qreal x = kMargin - horizontalScrollBar()->value();
  const std::int32_t a = SelectionStart();
  const std::int32_t b = SelectionEnd();
  QTextCharFormat selected;
  selected.setBackground(palette().brush(QPalette::Highlight));
  selected.setForeground(palette().brush(QPalette::HighlightedText));
  const bool caret = hasFocus() && caret_shown_;
  painter.setPen(palette().color(QPalette::Text));
  const int height = viewport()->height();
  int line = FirstShownLine();
  for (qreal top = RowTop(line); line < LineCount() && top < height; ++line) {
    const qreal row_height = RowHeight(line);
    // Rows outside the update rect are stepped over by height without being drawn.
    if (top + row_height >= area.top() && top <= area.bottom()) {
      const Row& row = RowOf(line);
      const std::int32_t start = text_.LineStart(line);
      const std::int32_t end = text_.LineEnd(line);
      QList<QTextLayout::FormatRange> selection;
      // A selection that goes on past the line's end shows its break as well.
      const std::int32_t from = std::max(a, start);
      // Example: selection [5, 20) on a line spanning [10, 15) gives from 10 and to 16, range
      // start 0 and length 6, one past the text for the break.
      const std::int32_t to = std::min(b, end + 1);
      if (a < b && from < to) {
        selection.append({static_cast<int>(from - start), static_cast<int>(to - from), selected});
      }
      row.layout->draw(&painter, QPointF(x, top), selection);
      // The caret may sit at the line's end, after its last character.
      if (caret && start <= position_ && position_ <= end) {
        row.layout->drawCursor(&painter, QPointF(x, top), static_cast<int>(position_ - start));
      }
    }
    top += row_height;
  }
  // Lines wider than any laid out before widen the horizontal range.
  if (widest_ > widest) AdjustScrollBars();
}

void LineView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Both ranges depend on the viewport's size.
  AdjustScrollBars();
}

void LineView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // The font is built into every layout and the plain row height, so all are measured again.
  if (event->type() == QEvent::FontChange) {
    MeasurePlainLine();
    widest_ = 0;
    Forget();
    AdjustScrollBars();
  }
  // Selection colours come from the palette at paint time, so palette and activation changes only
  // need a repaint.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
      event->type() == QEvent::ActivationChange) {
    viewport()->update();
  }
}

// Rows are placed from the scroll values at paint time, so the viewport is repainted rather than
// its pixels moved.
void LineView::scrollContentsBy(int, int) { viewport()->update(); }

// --- input ------------------------------------------------------------------------------------

bool LineView::event(QEvent* event) {
  // The handler sees pane input before anything else here and can swallow it.
  if (handler_ && IsPaneInput(event->type()) && handler_->PaneEvent(event)) return true;
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // The view's own keys win over the window's shortcuts, as in a text pane.
      if (IsOwnKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
      }
      break;
    case QEvent::Show:
      // Once shown, the ranges can be worked out from real row heights instead of the estimate.
      AdjustScrollBars();
      break;
    default:
      break;
  }
  return QAbstractScrollArea::event(event);
}

bool LineView::viewportEvent(QEvent* event) {
  if (handler_ && IsPaneInput(event->type()) && handler_->PaneEvent(event)) return true;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    // Returning true with the event ignored stops the base class from acting on drops and input
    // methods.
    case QEvent::InputMethod:
      // Nothing comes into the text.
      event->ignore();
      return true;
    default:
      return QAbstractScrollArea::viewportEvent(event);
  }
}

void LineView::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }

bool LineView::IsOwnKey(QKeyEvent* key) {
  // The keys HandleKey acts on, so that only those win over shortcuts.
  static const QKeySequence::StandardKey kOwn[] = {
      QKeySequence::Copy,
      QKeySequence::SelectAll,
      QKeySequence::MoveToNextChar,
      QKeySequence::MoveToPreviousChar,
      QKeySequence::MoveToNextWord,
      QKeySequence::MoveToPreviousWord,
      QKeySequence::MoveToNextLine,
      QKeySequence::MoveToPreviousLine,
      QKeySequence::MoveToNextPage,
      QKeySequence::MoveToPreviousPage,
      QKeySequence::MoveToStartOfLine,
      QKeySequence::MoveToEndOfLine,
      QKeySequence::MoveToStartOfDocument,
      QKeySequence::MoveToEndOfDocument,
      QKeySequence::SelectNextChar,
      QKeySequence::SelectPreviousChar,
      QKeySequence::SelectNextWord,
      QKeySequence::SelectPreviousWord,
      QKeySequence::SelectNextLine,
      QKeySequence::SelectPreviousLine,
      QKeySequence::SelectNextPage,
      QKeySequence::SelectPreviousPage,
      QKeySequence::SelectStartOfLine,
      QKeySequence::SelectEndOfLine,
      QKeySequence::SelectStartOfDocument,
      QKeySequence::SelectEndOfDocument,
  };
  for (QKeySequence::StandardKey own : kOwn) {
    if (key->matches(own)) return true;
  }
  return false;
}

std::int32_t LineView::WordBoundary(std::int32_t p, bool forward) const {
  const int line = text_.LineOf(p);
  const std::int32_t start = text_.LineStart(line);
  const std::int32_t end = text_.LineEnd(line);
  // Across a line's end the caret goes to the next line's start or the previous line's end.
  if (forward && p >= end) return line + 1 < LineCount() ? text_.LineStart(line + 1) : p;
  if (!forward && p <= start) return line > 0 ? text_.LineEnd(line - 1) : p;
  const QTextLayout& layout = *RowOf(line).layout;
  const int column = static_cast<int>(p - start);
  // Inside the line the word stops come from the row's layout.
  return start + (forward ? layout.nextCursorPosition(column, QTextLayout::SkipWords)
                          : layout.previousCursorPosition(column, QTextLayout::SkipWords));
}

bool LineView::HandleKey(QKeyEvent* key) {
  if (key->matches(QKeySequence::Copy)) {
    copy();
    return true;
  }
  if (key->matches(QKeySequence::SelectAll)) {
    selectAll();
    return true;
  }
  using K = QKeySequence;
  const auto is = [key](K::StandardKey move, K::StandardKey select) {
    return key->matches(move) || key->matches(select);
  };
  // Selecting follows Shift itself, so the move and select sequences share one branch each.
  const bool select = key->modifiers() & Qt::ShiftModifier;
  const int line = text_.LineOf(position_);
  const std::int32_t start = text_.LineStart(line);
  const std::int32_t end = text_.LineEnd(line);
  // Up, Down and the Page keys keep to the column the caret had when they began.
  const auto to_line = [&](int target) {
    target = std::clamp(target, 0, LineCount() - 1);
    const QTextLine here = RowOf(line).layout->lineAt(0);
    // The column is taken only on the first vertical move; keep_x then carries it, so a caret at x
    // 80 passing a short line returns to x 80 on the next long one.
    if (wanted_x_ < 0) wanted_x_ = here.cursorToX(static_cast<int>(position_ - start));
    const int column = RowOf(target).layout->lineAt(0).xToCursor(wanted_x_);
    MoveCaret(text_.LineStart(target) + column, select, true);
  };
  if (is(K::MoveToNextChar, K::SelectNextChar)) {
    const QTextLayout& layout = *RowOf(line).layout;
    // nextCursorPosition steps by cursor position in the line; at the line's end the caret crosses
    // the break to the next line.
    MoveCaret(position_ < end ? start + layout.nextCursorPosition(static_cast<int>(position_ - start))
                              : (line + 1 < LineCount() ? text_.LineStart(line + 1) : position_),
              select);
  } else if (is(K::MoveToPreviousChar, K::SelectPreviousChar)) {
    const QTextLayout& layout = *RowOf(line).layout;
    MoveCaret(position_ > start
                  ? start + layout.previousCursorPosition(static_cast<int>(position_ - start))
                  : (line > 0 ? text_.LineEnd(line - 1) : position_),
              select);
  } else if (is(K::MoveToNextWord, K::SelectNextWord)) {
    MoveCaret(WordBoundary(position_, true), select);
  } else if (is(K::MoveToPreviousWord, K::SelectPreviousWord)) {
    MoveCaret(WordBoundary(position_, false), select);
  } else if (is(K::MoveToNextLine, K::SelectNextLine)) {
    if (line + 1 < LineCount()) {
      to_line(line + 1);
    } else {
      MoveCaret(end, select);
    }
  } else if (is(K::MoveToPreviousLine, K::SelectPreviousLine)) {
    if (line > 0) {
      to_line(line - 1);
    } else {
      MoveCaret(start, select);
    }
  } else if (is(K::MoveToNextPage, K::SelectNextPage) ||
             is(K::MoveToPreviousPage, K::SelectPreviousPage)) {
    const bool down = is(K::MoveToNextPage, K::SelectNextPage);
    // A page is at least one line, even when no row fits.
    const int page = std::max(1, verticalScrollBar()->pageStep());
    // The text moves by a page and the caret with it.
    QScrollBar* vertical = verticalScrollBar();
    // The text is scrolled first, then the caret moves the same number of lines; MoveCaret scrolls
    // again only if the caret is then out of view.
    vertical->setValue(vertical->value() + (down ? page : -page));
    to_line(line + (down ? page : -page));
  } else if (is(K::MoveToStartOfLine, K::SelectStartOfLine)) {
    // Start and end are those of the caret's logical line.
    MoveCaret(start, select);
  } else if (is(K::MoveToEndOfLine, K::SelectEndOfLine)) {
    MoveCaret(end, select);
  } else if (is(K::MoveToStartOfDocument, K::SelectStartOfDocument)) {
    MoveCaret(0, select);
  } else if (is(K::MoveToEndOfDocument, K::SelectEndOfDocument)) {
    MoveCaret(TextLength(), select);
  } else {
    return false;
  }
  return true;
}

void LineView::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event)) {
    event->accept();
  } else {
    // Whatever else is pressed types nothing here.
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void LineView::mousePressEvent(QMouseEvent* event) {
  // Other buttons neither move the caret nor start a drag.
  if (event->button() != Qt::LeftButton) return;
  const std::int32_t at = OffsetAt(event->position().toPoint());
  MoveCaret(at, event->modifiers() & Qt::ShiftModifier);
  dragging_ = true;
  drag_point_ = event->position().toPoint();
}

void LineView::ExtendToPoint(const QPoint& point) {
  // Only the caret moves; the anchor stays where the press left it, and no scroll to the caret is
  // made.
  position_ = OffsetAt(point);
  wanted_x_ = -1;
  RestartBlink();
  viewport()->update();
}

void LineView::mouseMoveEvent(QMouseEvent* event) {
  // A move counts only after a press here with the left button still down.
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  drag_point_ = event->position().toPoint();
  ExtendToPoint(drag_point_);
  // Dragged past the viewport's edge: the text scrolls towards the mouse while it stays there.
  if (viewport()->rect().contains(drag_point_)) {
    autoscroll_.stop();
  } else if (!autoscroll_.isActive()) {
    autoscroll_.start(kAutoScrollMs, this);
  }
}

void LineView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  autoscroll_.stop();
}

void LineView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The word under the mouse is selected.
  const std::int32_t at = OffsetAt(event->position().toPoint());
  const int line = text_.LineOf(at);
  const std::int32_t start = text_.LineStart(line);
  const QString text = ToQString(text_.Text(start, text_.LineEnd(line)));
  // Word boundaries are found in the line's own text, so a word never spans a break.
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
  words.setPosition(static_cast<qsizetype>(at - start));
  // Example: in "foo bar" with the click at 5, the previous boundary is 4 and the next is 7,
  // selecting "bar". A missing boundary gives -1, which becomes the line's start or end.
  const qsizetype from = words.isAtBoundary() ? words.position() : words.toPreviousBoundary();
  words.setPosition(static_cast<qsizetype>(at - start));
  const qsizetype to = words.toNextBoundary();
  anchor_ = start + static_cast<std::int32_t>(std::max<qsizetype>(from, 0));
  // The anchor is set directly, and select keeps it while MoveCaret places the caret.
  MoveCaret(to < 0 ? text_.LineEnd(line) : start + static_cast<std::int32_t>(to), true);
  // A drag after a double-click moves the caret while the anchor stays at the word's start.
  dragging_ = true;
}

void LineView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    caret_shown_ = !caret_shown_;
    // Only the caret's rectangle, widened a pixel each way, is repainted.
    viewport()->update(CaretRect(position_).adjusted(-1, 0, 1, 0));
    return;
  }
  if (event->timerId() == ensure_.timerId()) {
    // Stopped first, so the deferred scroll runs once per start.
    ensure_.stop();
    EnsureCaretVisible();
    return;
  }
  if (event->timerId() == autoscroll_.timerId()) {
    const QRect shown = viewport()->rect();
    QScrollBar* vertical = verticalScrollBar();
    // Each tick scrolls towards the mouse, then the caret is placed again at the same viewport
    // point, which now lies over other text.
    if (drag_point_.y() < shown.top()) vertical->setValue(vertical->value() - 1);
    if (drag_point_.y() > shown.bottom()) vertical->setValue(vertical->value() + 1);
    QScrollBar* horizontal = horizontalScrollBar();
    if (drag_point_.x() < shown.left()) horizontal->setValue(horizontal->value() - 20);
    if (drag_point_.x() > shown.right()) horizontal->setValue(horizontal->value() + 20);
    ExtendToPoint(drag_point_);
    return;
  }
  QAbstractScrollArea::timerEvent(event);
}

void LineView::RestartBlink() {
  // The caret shows solid after every move, and each toggle takes half the flash time; without
  // focus or with no flash time it does not blink.
  caret_shown_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) {
    blink_.start(flash / 2, this);
  } else {
    blink_.stop();
  }
}

void LineView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartBlink();
  viewport()->update();
}

void LineView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // paintEvent also needs focus to draw the caret, so the repaint hides it.
  blink_.stop();
  viewport()->update();
}

}  // namespace orvi
