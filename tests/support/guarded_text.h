// A text placed at the very end of a readable page followed by an inaccessible one, for calling
// readers directly on [first, last) where any read at or past last faults.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace tarn::test {

class GuardedText {
 public:
  GuardedText() {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mapping =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = static_cast<unsigned char*>(mapping);
    mprotect(base_ + page_, page_, PROT_NONE);
  }
  ~GuardedText() { munmap(base_, 2 * page_); }
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;

  // Copies text (at most one page) so that it ends at the guard page; returns its first byte.
  const unsigned char* place(std::string_view text) {
    unsigned char* first = base_ + page_ - text.size();
    std::memcpy(first, text.data(), text.size());
    return first;
  }
  const unsigned char* last() const { return base_ + page_; }

 private:
  size_t page_ = 0;
  unsigned char* base_ = nullptr;
};

}  // namespace tarn::test
