// Address space reserved up front, of which only the pages written cost memory: an anonymous
// private mapping made with MAP_NORESERVE. The system backs a page when it is first written and
// keeps it until the mapping goes, so memory written once is written again without page faults.
// A fresh page costs more than parsing a few kilobytes (about 12-17 us on the development
// machine, a virtual machine), so a parser that keeps its memory from file to file spends nothing
// on memory once its largest file has been seen.
#pragma once

#include <cstddef>

namespace tarn {

class Reservation {
 public:
  Reservation() noexcept = default;
  Reservation(Reservation&& other) noexcept;
  Reservation& operator=(Reservation&& other) noexcept;
  ~Reservation();

  // Makes the reservation at least `bytes` long. Growing it maps a new range (what the old one
  // held is gone, and its pages are returned). With huge_pages, the range is aligned to 2 MiB
  // and the system asked to back it with huge pages (advice only: nothing changes where they are
  // off). Throws std::bad_alloc.
  void reserve(std::size_t bytes, bool huge_pages = false);
  // Unmaps the range.
  void release() noexcept;

  std::byte* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tarn
