#pragma once

// A read-only view of a long text, one line to a row, level with the text window's rows: the
// text is one string with the start of each line, and only the lines on screen are laid out,
// so showing a text of many megabytes costs the string and its line starts, and a paint costs
// a screenful. The user moves the caret, selects and copies; nothing typed or dropped changes
// the text, which only its owner replaces.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/app/line_text.h"

class QMimeData;

namespace orvi {

class PaneEventHandler;

// Offsets are positions in the text (a line break counts as one). Rows stand as the text
// window's lines do for the same vertical scroll value (the value is the first line shown):
// the first line documentMargin() below the top when scrolled to the top, each row the room
// above the line and the line itself, the text documentMargin() from the left.
class LineView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // The gap the text window leaves around its text.
  static constexpr int kMargin = 4;

  explicit LineView(QWidget* parent = nullptr);
  ~LineView() override;

  // Every key, mouse, context-menu, input-method and drag event goes to the handler first;
  // answering true swallows it.
  void set_event_handler(PaneEventHandler* handler) { handler_ = handler; }

  // --- the text ---
  // Replaces the whole text (LF between lines); the caret goes to the start.
  void SetText(std::u16string text);
  // Replaces [start, end); the caret and the selection keep to the text around them.
  void Replace(std::int32_t start, std::int32_t end, std::u16string_view text);
  QString toPlainText() const;
  std::int32_t TextLength() const { return text_.size(); }
  int LineCount() const { return text_.line_count(); }
  // The line holding offset p (the text's end is on the last line).
  int LineOf(std::int32_t p) const { return text_.LineOf(std::clamp(p, 0, TextLength())); }

  // --- the caret and the selection ---
  std::int32_t SelectionStart() const { return std::min(anchor_, position_); }
  std::int32_t SelectionEnd() const { return std::max(anchor_, position_); }
  std::int32_t CaretPosition() const { return position_; }
  // Selects from anchor to position (the caret), clamped to the text; the caret is scrolled
  // into view when the work at hand is done, unless the view is scrolled before that.
  void SetSelection(std::int32_t anchor, std::int32_t position);
  void PutCaret(std::int32_t p) { SetSelection(p, p); }
  QString SelectedText() const;
  void selectAll();
  // Puts the selection on the clipboard.
  void copy();
  // Where the caret would stand at p, in the viewport.
  QRect CaretRect(std::int32_t p) const;
  QRect cursorRect() const { return CaretRect(position_); }
  // The offset nearest to a point of the viewport.
  std::int32_t OffsetAt(const QPoint& point) const;

  // --- the looks ---
  // The room above every line, in pixels.
  int room() const { return room_; }
  void SetRoom(int room);
  // The format the character at p is drawn with: the plain one with the marks over it.
  QTextCharFormat FormatAt(std::int32_t p) const;
  // The marks changed: the lines are drawn again with the new ones.
  void MarksChanged();
  // How many lines have been laid out since the view was made.
  int laid_out_lines() const { return laid_out_lines_; }

 protected:
  // The marks drawn over a line whose first offset is `start`, in positions within the line;
  // later marks are merged over earlier ones.
  virtual void MarksOf(int line, std::int32_t start, QList<QTextLayout::FormatRange>& marks) const;
  // The height of a line's row: the room and the line as laid out here.
  virtual qreal RowHeight(int line) const;
  // How far below the top the first row starts when the view is scrolled to that line (not
  // to the very top, where the margin is).
  virtual qreal ScrolledRowShift(int) const { return 0; }

  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  struct Row {
    std::unique_ptr<QTextLayout> layout;
    qreal line_height = 0;  // without the room
  };
  // The line laid out with its marks, kept until the text, the marks or the looks change.
  const Row& RowOf(int line) const;
  void Forget() const;
  // The height of an empty line in the view's font.
  void MeasurePlainLine();
  // The top of a line's row in the viewport; lines far from the screen are placed by the
  // height of an unmarked line.
  qreal RowTop(int line) const;
  int FirstShownLine() const;
  // The scroll bars' ranges for the text, the rows and the viewport.
  void AdjustScrollBars();
  void EnsureCaretVisible();
  // Moves the caret (with the anchor unless `select`).
  void MoveCaret(std::int32_t to, bool select, bool keep_x = false);
  bool HandleKey(QKeyEvent* key);
  // True when the key is one this view handles itself (the window's shortcuts give way).
  static bool IsOwnKey(QKeyEvent* key);
  std::int32_t WordBoundary(std::int32_t p, bool forward) const;
  void ExtendToPoint(const QPoint& point);
  void RestartBlink();
  QMimeData* SelectionMimeData() const;

  LineText text_;
  PaneEventHandler* handler_ = nullptr;
  int room_ = 0;
  std::int32_t anchor_ = 0;
  std::int32_t position_ = 0;
  qreal wanted_x_ = -1;  // the column Up and Down keep to; negative: the caret's own
  bool caret_shown_ = true;
  bool dragging_ = false;
  QPoint drag_point_;
  QBasicTimer blink_;
  QBasicTimer autoscroll_;
  QBasicTimer ensure_;     // brings the caret into view when the work at hand is done
  bool ensuring_ = false;  // the view scrolls itself to the caret
  mutable std::unordered_map<int, Row> rows_;
  mutable qreal widest_ = 0;  // the widest line laid out so far
  mutable int laid_out_lines_ = 0;
  qreal plain_height_ = 0;  // the height of a line in the view's font, without the room
};

}  // namespace orvi
