// The page sizes the host's memory is laid out and advised by.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace tarn::pages {

inline constexpr std::size_t kPage = 4096;
// Transparent huge pages on x86-64.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// n rounded up to a multiple of `align` (a power of two).
constexpr std::size_t round_up(std::size_t n, std::size_t align) {
  return (n + align - 1) & ~(align - 1);
}

// Asks the system to back the whole huge pages inside [first, first + bytes) with huge pages:
// one fault then makes 2 MiB ready, against one per 4 KiB. Advice only: nothing changes where it
// is refused.
inline void advise_huge_pages(std::byte* first, std::size_t bytes) noexcept {
  const auto start = reinterpret_cast<std::uintptr_t>(first);
  const std::uintptr_t from = round_up(start, kHugePage);
  const std::uintptr_t to = (start + bytes) & ~(kHugePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace tarn::pages
