#pragma once

// The text window's view of the annotations: every annotated run in the annotated colour,
// the current entry bold and underlined, and the readings above the lines measured afresh
// whenever the entries change. The colours are drawn from the list over the lines on screen,
// without changing the document's formats; only the current entry's emphasis is a format.

#include <QColor>
#include <cstdint>
#include <unordered_set>

#include "editor/app/text_window.h"
#include "editor/core/document_observer.h"

namespace orvi {

class RubyList;

// The colour of an annotated run, in the text window and the Verify pane alike.
inline const QColor kAnnotatedColour(255, 0, 128);

// The mark of an annotated run.
QTextCharFormat AnnotatedFormat();

class AnnotationMarks : public DocumentObserver, public MarkSource {
 public:
  AnnotationMarks(TextWindow& text, const RubyList& list);
  ~AnnotationMarks() override;

  // [start, end) is drawn again from the list: in the annotated colour where an entry is,
  // plain elsewhere.
  void ColourRun(std::int32_t start, std::int32_t end);
  // Every entry's run is drawn again (after the text was replaced).
  void ColourAll();
  // Bold and underline on or off over [start, end), apart from the current entry's marks.
  void SetEmphasis(std::int32_t start, std::int32_t end, bool on);
  // The text is being replaced: the current entry's marks go with it.
  void Forget() { highlight_start_ = highlight_end_ = -1; }

  // MarkSource
  void MarksOf(const QTextBlock& block, QList<QTextLayout::FormatRange>& marks) override;

  // DocumentObserver
  void EntryAdded(const RubyEntry& entry) override;
  void EntryAnnotated(const RubyEntry& entry) override;
  void EntryDeleting(const RubyEntry& entry) override;
  void ChangesReplayed(const std::vector<RubyChange>& made) override;
  void Cleared() override;
  void TextReplaced() override { ColourAll(); }
  void CountsChanged(int filled, int total) override;
  void CurrentCleared() override;
  void CurrentSet(const RubyEntry& entry) override;

 private:
  TextWindow& text_;
  const RubyList& list_;
  // Entries put in the list by whoever does not colour them (a parser, before the import
  // colours them all): drawn plain until they are coloured.
  std::unordered_set<std::int32_t> uncoloured_;
  // The range shown bold and underlined, kept apart from the list so that the marks can be
  // taken off even after the entry is gone.
  std::int32_t highlight_start_ = -1;
  std::int32_t highlight_end_ = -1;
};

}  // namespace orvi
