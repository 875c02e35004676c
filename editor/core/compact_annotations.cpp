/*
 * Gathers the annotations of one base: FillBase sets the base, CanAnnotate checks a span against
 * it, and Annotate appends an entry that points into one shared readings string.
 */
#include "editor/core/compact_annotations.h"

#include "editor/core/ruby_list.h"

namespace orvi {

bool CompactAnnotations::FillBase(std::u16string_view base) {
  base_.clear();
  // A base that is too long leaves base_ empty, so every later CanAnnotate answers false.
  if (base.size() > RubyList::kBaseCapacity) return false;
  base_.assign(base);
  return true;
}

bool CompactAnnotations::CanAnnotate(std::int32_t start, std::int32_t end) const {
  if (start >= end || base_.empty()) return false;
  if (static_cast<std::size_t>(end - start) != base_.size()) return false;
  if (base_.find_first_of(u"\r\n \u3000") != std::u16string::npos) return false;
  // Spans must come in order without overlap; for example, after [0,2) a span starting at 1 is
  // refused.
  return entries_.empty() || entries_.back().end <= start;
}

void CompactAnnotations::Annotate(std::int32_t start, std::int32_t end,
                                  std::u16string_view reading) {
  // A reading that is too long is stored as empty; the entry is still added, so the spans stay in
  // step.
  if (reading.size() > RubyList::kReadingCapacity) reading = {};
  entries_.push_back({start, end, static_cast<std::uint32_t>(readings_.size()),
                      static_cast<std::uint32_t>(reading.size())});
  readings_.append(reading);
}

}  // namespace orvi
