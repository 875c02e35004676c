#pragma once

// The Verify pane: the document with every annotated run replaced by its reading, beside the
// text window, kept in step with the document one entry at a time and scrolling with the text.

#include <QPoint>
#include <cstdint>
#include <functional>
#include <string>

#include "editor/app/line_view.h"
#include "editor/app/text_window.h"
#include "editor/core/document_observer.h"

namespace orvi {

class Document;

// The user moves the caret and selects in the pane but never types into it; its input goes
// to the handler it was given. Its offsets are verify offsets; its lines are the text
// window's lines.
class VerifyPane : public LineView, public DocumentObserver, private PaneEventHandler {
  Q_OBJECT
 public:
  VerifyPane(QWidget* parent, Document& document, TextWindow& text,
             std::function<bool(QEvent*)> handler);
  ~VerifyPane() override;

  // Builds the verify text afresh from the text window's text and the list. Cancellable: a
  // build that takes a while shows progress with Cancel; false when it was cancelled, the
  // pane's text left as it was.
  bool Build(bool cancellable = false);
  // Takes the text window's scroll position and from now on scrolls with it.
  void FollowText();
  // Puts the caret after the entry's reading and scrolls as the text window does.
  void ShowEntry(const RubyEntry& entry);

  // DocumentObserver
  void EntryAdded(const RubyEntry& entry) override;
  void ReadingChanged(const RubyEntry& entry, const std::u16string& old_reading) override;
  void EntryDeleting(const RubyEntry& entry) override;
  void Cleared() override { Build(); }
  void ChangesReplayed(const std::vector<RubyChange>&) override { Build(); }
  void TextReplaced() override { Build(); }
  void CurrentCleared() override { MarkCurrent(false); }
  void CurrentSet(const RubyEntry& entry) override;

 private:
  bool PaneEvent(QEvent* event) override { return handler_(event); }
  // Each reading in the annotated colour, the current entry's bold and underlined; a line of
  // the pane is the same line of the text window.
  void MarksOf(int line, std::int32_t start,
               QList<QTextLayout::FormatRange>& marks) const override;
  // The text window's row for the same line, so that the panes' lines stay level whichever
  // fonts the two lines' characters come from.
  qreal RowHeight(int line) const override;
  qreal ScrolledRowShift(int line) const override;
  // Replaces [start, end) of the verify text; the current entry's range moves with the text.
  void ReplaceSpan(std::int32_t start, std::int32_t end, const std::u16string& text);
  void MarkCurrent(bool on);
  void SyncScroll(bool from_verify);

  Document& doc_;  // the document shown
  TextWindow& text_;
  std::function<bool(QEvent*)> handler_;
  bool rebuilding_ = false;
  bool syncing_ = false;
  QPoint sync_point_;  // the scroll position the panes share
  // The current entry's range here, in verify offsets.
  std::int32_t highlight_start_ = -1;
  std::int32_t highlight_end_ = -1;
};

}  // namespace orvi
