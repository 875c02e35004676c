/*
 * Colours annotated runs while the text is drawn, and bolds and underlines the current entry.
 * AnnotationMarks registers itself as the text window's mark source; for each block drawn, MarksOf
 * asks the list for the entries touching it and returns colour ranges relative to the block. As an
 * observer of the document, it keeps a set of entry ids that must stay plain until they are
 * coloured, and asks the window to redraw or re-measure readings when the list changes. Only the
 * current entry's emphasis is merged into the document; its range is remembered so that
 * CurrentCleared can take it off.
 */
#include "editor/app/annotation_marks.h"

#include <QTextBlock>
#include <algorithm>

#include "editor/core/ruby_history.h"
#include "editor/core/ruby_list.h"

namespace orvi {

QTextCharFormat AnnotatedFormat() {
  // Only the foreground colour is set, so the mark leaves the font and the other attributes of the
  // run unchanged.
  QTextCharFormat format;
  format.setForeground(kAnnotatedColour);
  return format;
}

AnnotationMarks::AnnotationMarks(TextWindow& text, const RubyList& list)
    : text_(text), list_(list) {
  // From here on, every block the window draws calls back into MarksOf.
  text_.set_mark_source(this);
}

// Unregistering stops the window from calling MarksOf on a destroyed object.
AnnotationMarks::~AnnotationMarks() { text_.set_mark_source(nullptr); }

void AnnotationMarks::MarksOf(const QTextBlock& block, QList<QTextLayout::FormatRange>& marks) {
  const std::int32_t from = block.position();
  const std::int32_t to = from + block.length() - 1;  // the paragraph's break
  const QTextCharFormat annotated = AnnotatedFormat();
  // Each entry is clipped to the block and shifted to block-relative offsets. For example, a block
  // at 10 with length 6 gives from 10 and to 15; an entry spanning [8, 12) becomes a = 10 and b =
  // 12, so the range is {0, 2}.
  list_.ForEachTouching(from, to, [&](const RubyEntry& entry) {
    // The emptiness test skips the hash lookup in the usual case, where nothing is waiting to be
    // coloured.
    if (!uncoloured_.empty() && uncoloured_.count(entry.id)) return;
    const std::int32_t a = std::max(entry.start, from);
    const std::int32_t b = std::min(entry.end, to);
    // Entries that touch the block only at its edge give a ≥ b and add no range.
    if (a < b) marks.append({a - from, b - a, annotated});
  });
}

void AnnotationMarks::ColourRun(std::int32_t start, std::int32_t end) {
  if (!uncoloured_.empty() && start < end) {
    // The list is asked about start to end-1. Each entry is then checked again for a real overlap
    // with [start, end) before its id leaves the uncoloured set.
    list_.ForEachTouching(start, end - 1, [&](const RubyEntry& entry) {
      if (entry.start < end && entry.end > start) uncoloured_.erase(entry.id);
    });
  }
  // The window redraws even when nothing changed in the set, so the run is always drawn afresh
  // from the list.
  text_.MarksChanged();
}

void AnnotationMarks::ColourAll() {
  uncoloured_.clear();
  text_.MarksChanged();
}

void AnnotationMarks::SetEmphasis(std::int32_t start, std::int32_t end, bool on) {
  QTextCharFormat format;
  // Turning the emphasis off sets Normal weight and no underline explicitly; it does not restore
  // any earlier format of the run.
  format.setFontWeight(on ? QFont::Bold : QFont::Normal);
  format.setFontUnderline(on);
  text_.MergeFormat(start, end, format);
}

// A new entry stays plain until something colours it, such as EntryAnnotated or ColourAll.
void AnnotationMarks::EntryAdded(const RubyEntry& entry) { uncoloured_.insert(entry.id); }

void AnnotationMarks::EntryAnnotated(const RubyEntry& entry) { ColourRun(entry.start, entry.end); }

void AnnotationMarks::EntryDeleting(const RubyEntry& entry) {
  // The id is dropped so the set does not keep ids of entries that no longer exist.
  uncoloured_.erase(entry.id);
  text_.MarksChanged();
}

void AnnotationMarks::Cleared() {
  uncoloured_.clear();
  // The remembered range is dropped without touching the formats, so a later CurrentCleared does
  // nothing.
  Forget();
}

void AnnotationMarks::ChangesReplayed(const std::vector<RubyChange>& made) {
  // Entries brought back are coloured again; the colours are drawn from the list.
  if (!uncoloured_.empty()) {
    // Each replayed change removes its entry's id, whatever kind of change it was.
    for (const RubyChange& change : made) uncoloured_.erase(change.entry.id);
  }
  text_.MarksChanged();
}

void AnnotationMarks::CountsChanged(int, int) {
  text_.ReadingsChanged();  // every change of the list tells the counts
}

void AnnotationMarks::CurrentCleared() {
  // A start of -1 means no entry is emphasised.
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
