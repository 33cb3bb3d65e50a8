/*
 * Reserves an anonymous mapping that starts on a 2 MiB boundary and hands its ownership on by
 * move. The kernel promises only page alignment, so the constructor maps too much and gives back
 * the excess; the size kept is the rounded one, which the later unmapping relies on.
 */
#include "huge_page_memory.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace tarn::tool {
namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

HugePageMemory::HugePageMemory(std::size_t bytes) {
  // Rounds up to whole huge pages: 3 MiB becomes 4 MiB, and 4 MiB stays as it is.
  const std::size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  // Mapped one huge page larger than asked, then trimmed to a 2 MiB boundary on both sides.
  void* raw =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw);
  // For a 4 MiB size mapped from 5 MiB to 11 MiB, this gives 6 MiB; the pieces from 5 to 6 and
  // from 10 to 11 are then unmapped.
  const std::uintptr_t aligned = (first + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = first + size + kHugePage;
  if (aligned > first) ::munmap(raw, aligned - first);
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  data_ = reinterpret_cast<unsigned char*>(aligned);
  size_ = size;
  ::madvise(data_, size_, MADV_HUGEPAGE);  // advice only: refused where huge pages are off
}

// The source is left null and empty, so its destructor does not unmap memory that now belongs
// here.
HugePageMemory::HugePageMemory(HugePageMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

HugePageMemory& HugePageMemory::operator=(HugePageMemory&& other) noexcept {
  if (this != &other) {
    if (data_) ::munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

HugePageMemory::~HugePageMemory() {
  if (data_) ::munmap(data_, size_);
}

}  // namespace tarn::tool
