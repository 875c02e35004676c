#include "editor/app/verify_pane.h"

#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "editor/app/annotation_marks.h"
#include "editor/app/qt_text.h"
#include "editor/app/work_progress.h"
#include "editor/core/ruby_list.h"
#include "editor/core/document.h"

namespace orvi {

VerifyPane::VerifyPane(QWidget* parent, Document& shown, TextWindow& text,
                       std::function<bool(QEvent*)> handler)
    : LineView(parent), doc_(shown), text_(text), handler_(std::move(handler)) {
  set_event_handler(this);
  doc_.AddObserver(this);
}

VerifyPane::~VerifyPane() { doc_.RemoveObserver(this); }

bool VerifyPane::Build(bool cancellable) {
  // The verify text in one piece: the text between the runs, each run's reading in its place.
  // Its colours are marks, drawn as the lines come on screen.
  const QString plain = text_.PlainText();
  const auto* units = reinterpret_cast<const char16_t*>(plain.utf16());
  std::u16string verify;
  verify.reserve(static_cast<std::size_t>(plain.size() + plain.size() / 4));
  std::unique_ptr<WorkProgress> progress;
  if (cancellable) {
    progress = std::make_unique<WorkProgress>(text_.window(), QStringLiteral("Verifying..."));
  }
  constexpr int kEntriesPerStep = 4096;
  int count = 0;
  bool cancelled = false;
  qsizetype pos = 0;
  doc_.list().ForEach([&](const RubyEntry& e) {
    if (cancelled) return;
    if (progress && ++count % kEntriesPerStep == 0 && !progress->Step(e.start, plain.size())) {
      cancelled = true;
      return;
    }
    if (e.start > pos) verify.append(units + pos, static_cast<std::size_t>(e.start - pos));
    verify.append(e.reading);
    pos = e.end;
  });
  // Cancelled: the pane's text is left as it was.
  if (cancelled || (progress && !progress->Step(plain.size(), plain.size()))) return false;
  if (pos < plain.size()) verify.append(units + pos, static_cast<std::size_t>(plain.size() - pos));
  rebuilding_ = true;
  const int scroll = verticalScrollBar()->value();
  highlight_start_ = highlight_end_ = -1;
  SetText(std::move(verify));  // the caret at the start, the scroll position kept
  verticalScrollBar()->setValue(scroll);
  rebuilding_ = false;
  return true;
}

void VerifyPane::MarksOf(int line_number, std::int32_t start,
                         QList<QTextLayout::FormatRange>& marks) const {
  if (line_number < 0 || line_number >= text_.LineCount()) return;
  const std::int32_t from = text_.LineStart(line_number);
  // The line's break (or the text's end).
  const std::int32_t to = line_number + 1 < text_.LineCount() ? text_.LineStart(line_number + 1) - 1
                                                              : text_.TextLength();
  // A run's reading starts where its base starts, moved by the readings before it on the line.
  std::int32_t shift = 0;
  const QTextCharFormat annotated = AnnotatedFormat();
  doc_.list().ForEachTouching(from, to, [&](const RubyEntry& e) {
    if (e.start < from || e.start >= to) return;
    const auto reading = static_cast<std::int32_t>(e.reading.size());
    if (reading > 0) marks.append({e.start - from + shift, reading, annotated});
    shift += reading - static_cast<std::int32_t>(e.base.size());
  });
  // The current entry, bold and underlined over its colour.
  const std::int32_t end = start + (to - from) + shift;
  if (highlight_start_ >= 0 && highlight_start_ < end && highlight_end_ > start) {
    QTextCharFormat current;
    current.setFontWeight(QFont::Bold);
    current.setFontUnderline(true);
    const std::int32_t a = std::max(highlight_start_, start);
    const std::int32_t b = std::min(highlight_end_, end);
    marks.append({a - start, b - a, current});
  }
}

qreal VerifyPane::RowHeight(int line_number) const {
  if (line_number < 0 || line_number >= text_.LineCount()) {
    return LineView::RowHeight(line_number);
  }
  return text_.LineHeight(line_number);
}

qreal VerifyPane::ScrolledRowShift(int line_number) const {
  if (line_number < 0 || line_number >= text_.LineCount()) return 0;
  return text_.ScrolledRowShift(line_number);
}

void VerifyPane::FollowText() {
  sync_point_ = QPoint(text_.horizontalScrollBar()->value(), text_.verticalScrollBar()->value());
  horizontalScrollBar()->setValue(sync_point_.x());
  verticalScrollBar()->setValue(sync_point_.y());
  connect(text_.verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { SyncScroll(false); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SyncScroll(true); });
}

void VerifyPane::ShowEntry(const RubyEntry& entry) {
  VerifySpan span;
  if (!doc_.list().VerifyRange(entry, span)) return;
  // Both panes show the entry: the text window's scroll position becomes the shared one.
  PutCaret(span.end);
  sync_point_ = QPoint(text_.horizontalScrollBar()->value(), text_.verticalScrollBar()->value());
  syncing_ = true;
  horizontalScrollBar()->setValue(sync_point_.x());
  verticalScrollBar()->setValue(sync_point_.y());
  syncing_ = false;
}

void VerifyPane::SyncScroll(bool from_verify) {
  if (syncing_ || (from_verify && rebuilding_)) return;
  syncing_ = true;
  if (from_verify) {
    sync_point_.setY(verticalScrollBar()->value());
    text_.verticalScrollBar()->setValue(sync_point_.y());
  } else if (text_.verticalScrollBar()->value() != sync_point_.y()) {
    sync_point_.setY(text_.verticalScrollBar()->value());
    verticalScrollBar()->setValue(sync_point_.y());
  }
  syncing_ = false;
}

// --- the document's changes, one entry at a time ----------------------------------------------

void VerifyPane::ReplaceSpan(std::int32_t start, std::int32_t end, const std::u16string& text) {
  Replace(start, end, text);
  const auto delta = static_cast<std::int32_t>(text.size()) - (end - start);
  if (highlight_start_ == start && highlight_end_ == end) {
    highlight_end_ = start + static_cast<std::int32_t>(text.size());
  } else if (highlight_start_ >= end) {
    highlight_start_ += delta;
    highlight_end_ += delta;
  }
}

void VerifyPane::EntryAdded(const RubyEntry& entry) {
  if (rebuilding_) return;
  // The run's place in the verify text is what it was before the entry existed: entries that
  // start before it shift it, the new one does not.
  const std::int32_t va = doc_.list().ToVerifyOffset(entry.start);
  ReplaceSpan(va, va + static_cast<std::int32_t>(entry.base.size()), entry.reading);
  PutCaret(va + static_cast<std::int32_t>(entry.reading.size()));
}

void VerifyPane::ReadingChanged(const RubyEntry& entry, const std::u16string& old_reading) {
  VerifySpan span;
  if (!doc_.list().VerifyRange(entry, span)) return;
  // The span the old reading took; the new reading keeps its look (the current entry's
  // emphasis).
  const std::int32_t old_end = span.start + static_cast<std::int32_t>(old_reading.size());
  ReplaceSpan(span.start, old_end, entry.reading);
}

void VerifyPane::EntryDeleting(const RubyEntry& entry) {
  VerifySpan span;
  if (!doc_.list().VerifyRange(entry, span)) return;
  ReplaceSpan(span.start, span.end, entry.base);
}

void VerifyPane::CurrentSet(const RubyEntry& entry) {
  VerifySpan span;
  if (!doc_.list().VerifyRange(entry, span)) return;
  highlight_start_ = span.start;
  highlight_end_ = span.end;
  MarkCurrent(true);
}

void VerifyPane::MarkCurrent(bool on) {
  if (highlight_start_ < 0) return;
  if (!on) highlight_start_ = highlight_end_ = -1;
  MarksChanged();
}

}  // namespace orvi
