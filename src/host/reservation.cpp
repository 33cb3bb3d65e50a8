/*
 * Holds one anonymous mapping and replaces it when a larger one is asked for. A null data_ goes
 * with a zero size_, so release can be repeated and a moved-from object unmaps nothing.
 */
#include "reservation.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

#include "pages.hpp"

namespace tarn {
using pages::kHugePage;

Reservation::Reservation(Reservation&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

Reservation& Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

Reservation::~Reservation() { release(); }

void Reservation::release() noexcept {
  if (data_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

void Reservation::reserve(std::size_t bytes, bool huge_pages) {
  if (bytes <= size_) return;
  // Unmapped before the new mapping is made, so a failed mmap leaves the object empty.
  release();
  const std::size_t size = pages::round_up(bytes, huge_pages ? kHugePage : pages::kPage);
  // For huge pages, mapped one huge page larger, then trimmed to a 2 MiB boundary on both sides.
  const std::size_t mapped = huge_pages ? size + kHugePage : size;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  auto first = reinterpret_cast<std::uintptr_t>(raw);
  // For 3 MiB asked, size is 4 MiB and mapped 6 MiB; with raw at 5 MiB, aligned is 6 MiB and end
  // 11 MiB, so 1 MiB is trimmed from each side.
  if (huge_pages) {
    const std::uintptr_t aligned = pages::round_up(first, kHugePage);
    const std::uintptr_t end = first + mapped;
    if (aligned > first) ::munmap(raw, aligned - first);
    if (end > aligned + size)
      ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    first = aligned;
    pages::advise_huge_pages(reinterpret_cast<std::byte*>(first), size);
  }
  data_ = reinterpret_cast<std::byte*>(first);
  // The rounded size without the trimmed margin, which is what release must unmap.
  size_ = size;
}

}  // namespace tarn
