#pragma once

// The text window's view of the annotations: every annotated run in the annotated colour,
// the current entry bold and underlined, and the readings above the lines measured afresh
// whenever the entries change.

#include <QColor>
#include <cstdint>

#include "editor/core/document_observer.h"

namespace orvi {

class RubyList;
class TextWindow;

// The colour of an annotated run, in the text window and the Verify pane alike.
inline const QColor kAnnotatedColour(255, 0, 128);

class AnnotationMarks : public DocumentObserver {
 public:
  AnnotationMarks(TextWindow& text, const RubyList& list) : text_(text), list_(list) {}

  // Gives [start, end) the annotated colour, or takes it back to black.
  void ColourRun(std::int32_t start, std::int32_t end, bool annotated);
  // Colours every entry's run (after the text was replaced).
  void ColourAll();
  // Bold and underline on or off over [start, end), apart from the current entry's marks.
  void SetEmphasis(std::int32_t start, std::int32_t end, bool on);
  // The text is being replaced: the current entry's marks go with it.
  void Forget() { highlight_start_ = highlight_end_ = -1; }

  // DocumentObserver
  void EntryAnnotated(const RubyEntry& entry) override;
  void EntryDeleting(const RubyEntry& entry) override;
  void ChangesReplayed(const std::vector<RubyChange>& made) override;
  void Cleared() override { Forget(); }
  void CountsChanged(int filled, int total) override;
  void CurrentCleared() override;
  void CurrentSet(const RubyEntry& entry) override;

 private:
  TextWindow& text_;
  const RubyList& list_;
  // The range shown bold and underlined, kept apart from the list so that the marks can be
  // taken off even after the entry is gone.
  std::int32_t highlight_start_ = -1;
  std::int32_t highlight_end_ = -1;
};

}  // namespace orvi
