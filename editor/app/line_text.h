#pragma once

// The text of a read-only line view: one string of UTF-16 code units with LF between the lines,
// and the start of every line, kept so that a run of small changes in text order costs what
// the changes themselves cost, not a copy of the text and a pass over the lines for each.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvi {

// The string holds a gap where the last change was made: a change moves the gap to its place
// (a copy of the text between the two places) and writes into it. The line starts after the
// last changed line are moved by a pending amount that is settled only when a change before
// them or a look at them needs it, so changes that walk down the text settle each line once.
class LineText {
 public:
  LineText() { Assign({}); }

  // Takes `text` as the whole text.
  void Assign(std::u16string text);
  // Replaces [start, end) with `text`; both are clamped to the text.
  void Replace(std::int32_t start, std::int32_t end, std::u16string_view text);

  std::int32_t size() const { return static_cast<std::int32_t>(buffer_.size() - GapSize()); }
  // At least one: an empty text is one empty line.
  int line_count() const { return static_cast<int>(starts_.size()); }
  std::int32_t LineStart(int line) const;
  // The end of the line before its break (the text's end on the last line).
  std::int32_t LineEnd(int line) const;
  // The line holding offset p; the text's end is on the last line.
  int LineOf(std::int32_t p) const;

  char16_t At(std::int32_t p) const {
    const auto at = static_cast<std::size_t>(p);
    return buffer_[at < gap_start_ ? at : at + GapSize()];
  }
  // The units of [a, b), clamped to the text.
  std::u16string Text(std::int32_t a, std::int32_t b) const;

 private:
  std::size_t GapSize() const { return gap_end_ - gap_start_; }
  void MoveGap(std::size_t to);
  void MakeGap(std::size_t units);
  // Lines after `line` moved by `delta`.
  void ShiftAfter(int line, std::int32_t delta);
  // Every line start made exact.
  void Settle();

  std::u16string buffer_;
  std::size_t gap_start_ = 0;
  std::size_t gap_end_ = 0;
  // Line starts; those at and after shift_from_ are still to be moved by shift_.
  std::vector<std::int32_t> starts_;
  int shift_from_ = 0;
  std::int32_t shift_ = 0;
};

}  // namespace orvi
