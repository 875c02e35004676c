#pragma once

// Annotations held compactly, for converting texts too large for the ruby list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/markup_parser.h"

namespace orvi {

// The annotations of a parsed text, held compactly for converting large texts: each entry is
// its range and its reading, and the base is the text at that range. Entries come in
// ascending order and never overlap. Answers the same as a RubyList would for a parse.
class CompactAnnotations : public AnnotationTarget {
 public:
  struct Entry {
    std::int32_t start;
    std::int32_t end;
    std::uint32_t reading_at;    // index into the readings
    std::uint32_t reading_size;
  };

  bool FillBase(std::u16string_view base) override;
  bool CanAnnotate(std::int32_t start, std::int32_t end) const override;
  void Annotate(std::int32_t start, std::int32_t end, std::u16string_view reading) override;

  const std::vector<Entry>& entries() const { return entries_; }
  std::u16string_view reading(const Entry& e) const {
    return std::u16string_view(readings_).substr(e.reading_at, e.reading_size);
  }

 private:
  std::vector<Entry> entries_;
  std::u16string readings_;
  std::u16string base_;
};

}  // namespace orvi
