#pragma once

// The editor's text pane: a plain text edit that hands its input to a handler first, lays out
// only the lines it shows, keeps room above them for the readings and draws the marks a view
// gives it over the lines on screen, without changing the document.

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QTextFormat>
#include <QTextLayout>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/app/pane_event_handler.h"
#include "editor/app/reading_overlay.h"

class QMimeData;

namespace orvi {

class RoomLayout;
class WorkProgress;

// What a view draws over a paragraph in colour without touching the document's formats: the
// paragraph's marks, in positions within the paragraph. They are asked for each time the
// paragraph is drawn, so a change of the marks costs nothing until then and no layout at all
// (a change of the document's formats lays out every paragraph after it again).
class MarkSource {
 public:
  virtual ~MarkSource() = default;
  virtual void MarksOf(const QTextBlock& block, QList<QTextLayout::FormatRange>& marks) = 0;
};

// The text window: plain text with character formats. Document positions are text offsets (a
// line break counts as one); whole-text reads give CR LF line ends. A text put in by
// ReplaceText goes into the document as paragraphs of several lines joined by line separators
// (Qt's document costs microseconds per paragraph and nothing per separator); a line break the
// user types is a paragraph break. Both are line breaks alike to everything here, so lines are
// counted and found through LineCount, LineOf and LineStart, never by paragraph.
class TextWindow : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TextWindow(QWidget* parent = nullptr);

  // Every key, character, mouse and input-method event of the window and its viewport goes
  // to the handler first.
  void set_event_handler(PaneEventHandler* handler) { handler_ = handler; }

  // The whole text with CR LF between lines.
  std::u16string WholeText() const;
  // The whole text with LF between lines.
  QString PlainText() const;
  // The text of [a, b) with paragraph breaks as LF.
  std::u16string TextOf(std::int32_t a, std::int32_t b) const;
  // The code unit before a and after b in the CR LF text; "_" at the text's start or end.
  char16_t UnitBefore(std::int32_t a) const;
  char16_t UnitAfter(std::int32_t b) const;

  std::int32_t SelectionStart() const;
  std::int32_t SelectionEnd() const;
  std::int32_t TextLength() const;
  // The lines (from 0), the line holding offset p, and where a line starts.
  int LineCount() const;
  int LineOf(std::int32_t p) const;
  std::int32_t LineStart(int line) const;
  // The height of a line's row on screen: the room above it and the line.
  qreal LineHeight(int line) const;
  // How far below the view's top the row of the first line shown starts, when the view is
  // scrolled to `line` (0 otherwise): 0 for a paragraph's first line, up to a pixel inside a
  // paragraph.
  qreal ScrolledRowShift(int line) const;
  void SetSelection(std::int32_t anchor, std::int32_t position);
  void PutCaret(std::int32_t p) { SetSelection(p, p); }

  // Replaces the whole text, drawn in the plain format: setPlainText alone would give all of
  // it the caret's format, the marks' colours whenever the caret stands in an annotated run.
  // With progress the text goes in a piece at a time, and Cancel puts the old text back
  // (its caret and selection too): false then.
  bool ReplaceText(const QString& text, WorkProgress* progress = nullptr);

  // Merges a character format over [a, b) without touching the user's selection.
  void MergeFormat(std::int32_t a, std::int32_t b, const QTextCharFormat& format);
  // The format the character at p is drawn with: its own, with the marks over it.
  QTextCharFormat FormatAt(std::int32_t p) const;

  // Draws the source's marks over the paragraphs; none: no marks.
  void set_mark_source(MarkSource* source);
  // The marks changed: they are drawn again.
  void MarksChanged();

  // The room above every line for the readings, in pixels (0: none).
  int room() const;
  void SetRoom(int room);
  // The paragraphs on screen, from the first one shown down to the viewport's bottom, each
  // with its top left in the viewport.
  std::vector<ShownBlock> ShownBlocks() const;

  // Draws the readings of this list's entries above the text; none: no readings.
  void set_readings(const RubyList* list);
  const RubyList* readings() const { return readings_; }
  // The list's entries changed: the readings are measured again at the next paint.
  void ReadingsChanged();
  // The readings handed to the painter at the last paint.
  const std::vector<ReadingMark>& painted_readings() const { return painted_readings_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  // Clears the text and inserts this one a piece at a time; false when the progress was
  // cancelled.
  bool InsertInPieces(const QString& text, WorkProgress* progress);
  // The marks of the lines on screen (in these paragraphs) become the window's extra
  // selections, which are drawn over the text without laying it out again.
  void ShowVisibleMarks(const std::vector<ShownBlock>& shown_blocks);
  // Draws the lines in the exposed area with their selections, marks and the caret, as the
  // plain edit does, but a line at a time.
  void PaintLines(const QRect& exposed);

  // The paragraph holding a line, and the line's index in it.
  QTextBlock ParagraphOfLine(int line, int& index) const;

  RoomLayout* layout_ = nullptr;
  PaneEventHandler* handler_ = nullptr;
  MarkSource* mark_source_ = nullptr;
  const RubyList* readings_ = nullptr;
  ReadingOverlay overlay_;
  std::vector<ReadingMark> painted_readings_;
};

}  // namespace orvi
