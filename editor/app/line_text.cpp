#include "editor/app/line_text.h"

#include <algorithm>
#include <cstring>

namespace orvi {

void LineText::Assign(std::u16string text) {
  buffer_ = std::move(text);
  gap_start_ = gap_end_ = buffer_.size();
  starts_.clear();
  starts_.push_back(0);
  for (std::size_t at = buffer_.find(u'\n'); at != std::u16string::npos;
       at = buffer_.find(u'\n', at + 1)) {
    starts_.push_back(static_cast<std::int32_t>(at + 1));
  }
  shift_from_ = line_count();
  shift_ = 0;
}

std::int32_t LineText::LineStart(int line) const {
  const std::int32_t stored = starts_[static_cast<std::size_t>(line)];
  return line >= shift_from_ ? stored + shift_ : stored;
}

std::int32_t LineText::LineEnd(int line) const {
  return line + 1 < line_count() ? LineStart(line + 1) - 1 : size();
}

int LineText::LineOf(std::int32_t p) const {
  // The last line whose start is at or before p.
  int low = 0;
  int high = line_count() - 1;
  while (low < high) {
    const int mid = low + (high - low + 1) / 2;
    if (LineStart(mid) <= p) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

std::u16string LineText::Text(std::int32_t a, std::int32_t b) const {
  const auto from = static_cast<std::size_t>(std::clamp(a, 0, size()));
  const auto to = static_cast<std::size_t>(std::clamp(b, 0, size()));
  std::u16string out;
  if (to <= from) return out;
  out.reserve(to - from);
  // The units before the gap, then those after it.
  if (from < gap_start_) out.append(buffer_, from, std::min(to, gap_start_) - from);
  if (to > gap_start_) {
    const std::size_t first = std::max(from, gap_start_);
    out.append(buffer_, first + GapSize(), to - first);
  }
  return out;
}

void LineText::MoveGap(std::size_t to) {
  char16_t* data = buffer_.data();
  if (to < gap_start_) {
    const std::size_t count = gap_start_ - to;
    std::memmove(data + gap_end_ - count, data + to, count * sizeof(char16_t));
    gap_start_ -= count;
    gap_end_ -= count;
  } else if (to > gap_start_) {
    const std::size_t count = to - gap_start_;
    std::memmove(data + gap_start_, data + gap_end_, count * sizeof(char16_t));
    gap_start_ += count;
    gap_end_ += count;
  }
}

void LineText::MakeGap(std::size_t units) {
  if (GapSize() >= units) return;
  // The gap grows with the text, so that growing it again is rare.
  const std::size_t text = buffer_.size() - GapSize();
  const std::size_t gap = units + std::max<std::size_t>(4096, text / 8);
  std::u16string grown;
  grown.reserve(text + gap);
  grown.append(buffer_, 0, gap_start_);
  grown.append(gap, u'\0');
  grown.append(buffer_, gap_end_, std::u16string::npos);
  buffer_ = std::move(grown);
  gap_end_ = gap_start_ + gap;
}

void LineText::ShiftAfter(int line, std::int32_t delta) {
  const int first = line + 1;
  auto* starts = starts_.data();
  if (shift_ == 0 || shift_from_ >= line_count()) {
    shift_from_ = first;
    shift_ = delta;
  } else if (first >= shift_from_) {
    // The lines between the pending shift's first line and this change take it now.
    for (int i = shift_from_; i < first && i < line_count(); ++i) starts[i] += shift_;
    shift_from_ = first;
    shift_ += delta;
  } else {
    // A change above the pending shift: the lines between move at once.
    for (int i = first; i < shift_from_; ++i) starts[i] += delta;
    shift_ += delta;
  }
}

void LineText::Settle() {
  for (int i = shift_from_; i < line_count(); ++i) starts_[static_cast<std::size_t>(i)] += shift_;
  shift_from_ = line_count();
  shift_ = 0;
}

void LineText::Replace(std::int32_t start, std::int32_t end, std::u16string_view text) {
  start = std::clamp(start, 0, size());
  end = std::clamp(end, start, size());
  const int line = LineOf(start);
  // A change within one line moves the later lines' starts (lazily); one that takes or brings
  // line breaks renumbers the lines after it.
  const bool breaks = end > LineEnd(line) || text.find(u'\n') != std::u16string_view::npos;
  const auto delta = static_cast<std::int32_t>(text.size()) - (end - start);

  MoveGap(static_cast<std::size_t>(start));
  gap_end_ += static_cast<std::size_t>(end - start);
  MakeGap(text.size());
  std::copy(text.begin(), text.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(gap_start_));
  gap_start_ += text.size();

  if (!breaks) {
    if (delta != 0) ShiftAfter(line, delta);
    return;
  }
  Settle();
  // The starts of the lines the replaced run held go, the later ones move, the new text's
  // breaks give new ones.
  const auto first_gone = starts_.begin() + line + 1;
  auto after = std::upper_bound(first_gone, starts_.end(), end);
  const auto kept = starts_.erase(first_gone, after);
  for (auto it = kept; it != starts_.end(); ++it) *it += delta;
  std::vector<std::int32_t> added;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n') added.push_back(start + static_cast<std::int32_t>(i) + 1);
  }
  starts_.insert(kept, added.begin(), added.end());
  shift_from_ = line_count();
}

}  // namespace orvi
