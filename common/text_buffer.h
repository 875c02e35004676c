#pragma once

// Room for the large texts that the code-page conversions write: reserved up front, with
// transparent huge pages asked for on big buffers.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace common::detail {

// Fresh memory costs a page fault per 4 KB page; a whole lyric file or a 100 MB text passes
// through several buffers, so ask for transparent huge pages on big ones before they are
// touched. Only a hint: where the system declines, nothing changes.
inline void PreferHugePages(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (bytes < 4 * kHuge) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

template <typename String>
void Reserve(String& s, std::size_t size) {
  if (size > s.capacity()) {
    s.reserve(size);
    PreferHugePages(s.data(), s.capacity() * sizeof(typename String::value_type));
  }
}

}  // namespace common::detail
