#include "editor/app/annotation_marks.h"

#include <QTextCursor>
#include <QTextDocument>

#include "editor/app/text_window.h"
#include "editor/core/ruby_history.h"
#include "editor/core/ruby_list.h"

namespace orvi {

void AnnotationMarks::ColourRun(std::int32_t start, std::int32_t end, bool annotated) {
  QTextCharFormat format;
  format.setForeground(annotated ? kAnnotatedColour : QColor(Qt::black));
  text_.MergeFormat(start, end, format);
}

void AnnotationMarks::ColourAll() {
  // One edit block: the text is laid out once, not once for each entry.
  QTextCursor block(text_.document());
  block.beginEditBlock();
  list_.ForEach([this](const RubyEntry& entry) { ColourRun(entry.start, entry.end, true); });
  block.endEditBlock();
}

void AnnotationMarks::SetEmphasis(std::int32_t start, std::int32_t end, bool on) {
  QTextCharFormat format;
  format.setFontWeight(on ? QFont::Bold : QFont::Normal);
  format.setFontUnderline(on);
  text_.MergeFormat(start, end, format);
}

void AnnotationMarks::EntryAnnotated(const RubyEntry& entry) {
  ColourRun(entry.start, entry.end, true);
}

void AnnotationMarks::EntryDeleting(const RubyEntry& entry) {
  ColourRun(entry.start, entry.end, false);
}

void AnnotationMarks::ChangesReplayed(const std::vector<RubyChange>& made) {
  // One edit block: the text is laid out once for all the colours.
  QTextCursor block(text_.document());
  block.beginEditBlock();
  for (const RubyChange& change : made) {
    if (change.kind == RubyChange::Kind::ReadingChanged) continue;
    ColourRun(change.entry.start, change.entry.end, change.kind == RubyChange::Kind::Inserted);
  }
  block.endEditBlock();
}

void AnnotationMarks::CountsChanged(int, int) {
  text_.ReadingsChanged();  // every change of the list tells the counts
}

void AnnotationMarks::CurrentCleared() {
  if (highlight_start_ < 0) return;
  SetEmphasis(highlight_start_, highlight_end_, false);
  highlight_start_ = highlight_end_ = -1;
}

void AnnotationMarks::CurrentSet(const RubyEntry& entry) {
  SetEmphasis(entry.start, entry.end, true);
  highlight_start_ = entry.start;
  highlight_end_ = entry.end;
}

}  // namespace orvi
