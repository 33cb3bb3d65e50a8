// Memory for buffers the tool fills once per file and keeps: an anonymous mapping aligned to
// 2 MiB that the kernel is asked to back with transparent huge pages.
//
// Why: the first write to each fresh page is a page fault, and on a virtual machine each fault of
// a 4 KiB page is also a fault on the host. Measured on the development machine (a 2-core virtual
// machine): about 17 us per fresh 4 KiB page, against 0.3 us per 4 KiB of a 2 MiB huge page, so a
// 1 MiB input buffer costs 4 ms to make ready with small pages and a fifth of a millisecond with a
// huge one. Where huge pages are off the advice does nothing and the pages stay small.
#pragma once

#include <cstddef>

namespace tarn::tool {

class HugePageMemory {
 public:
  HugePageMemory() noexcept = default;
  // At least `bytes` bytes, unwritten (the system backs them as they are first written). Throws
  // std::bad_alloc.
  explicit HugePageMemory(std::size_t bytes);
  HugePageMemory(HugePageMemory&& other) noexcept;
  HugePageMemory& operator=(HugePageMemory&& other) noexcept;
  ~HugePageMemory();

  unsigned char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tarn::tool
