// Every number reader over texts that end exactly at an unreadable page: a look at or past the
// end of the range (for instance an eight-byte load near the end) faults instead of passing.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "values/integers.h"
#include "values/reals.h"

namespace tarn {
namespace {

class GuardedBuffer {
 public:
  GuardedBuffer() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void* memory =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    base_ = static_cast<unsigned char*>(memory);
    if (mprotect(base_ + page_, page_, PROT_NONE) != 0) {
      munmap(base_, 2 * page_);
      base_ = nullptr;
    }
  }
  ~GuardedBuffer() {
    if (base_) munmap(base_, 2 * page_);
  }
  bool ready() const { return base_ != nullptr; }
  // Copies text so that its last byte is the last readable byte; returns its first byte.
  const unsigned char* place(const std::string& text) {
    unsigned char* first = base_ + page_ - text.size();
    std::memcpy(first, text.data(), text.size());
    return first;
  }
  const unsigned char* end() const { return base_ + page_; }

 private:
  std::size_t page_;
  unsigned char* base_ = nullptr;
};

TEST(NumberReaders, NeverReadPastTheEndOfTheRange) {
  GuardedBuffer buffer;
  ASSERT_TRUE(buffer.ready());
  const std::string texts[] = {"1",
                               "12345678",
                               "123456789",
                               "1234567890123456",
                               "12345678.1234567",
                               "1.5",
                               "-0.25",
                               "+7",
                               "5.",
                               ".5",
                               "1e5",
                               "1e",
                               "-",
                               "+",
                               " ",
                               "\t\t 42 ",
                               "inf",
                               "nan(abc",
                               "0.1234567890123456789",
                               "99999999999999999999",
                               "2147483647",
                               "12345678901234567.8"};
  for (const std::string& full : texts) {
    // Every prefix, so each number also ends mid-token at the page edge.
    for (std::size_t size = 0; size <= full.size(); ++size) {
      const std::string text = full.substr(0, size);
      const unsigned char* first = buffer.place(text);
      const unsigned char* last = buffer.end();
      const StrView view{text.size(), first};
      int64_t integer = 0;
      double real = 0;
      float single = 0;
      parse_int_prefix(first, last, &integer);
      parse_int_field(view);
      DecimalFastPath::read(first, last, false, &real);
      parse_double_prefix(first, last, &real);
      parse_real_prefix(first, last, &real);
      parse_double_limited(first, last, &real, 2147483647.0);
      parse_real_field(view);
      parse_float_limited(first, last, &single, 2147483648.0f);
      parse_float_field(view);
      parse_rating(view.length, first);
    }
  }
}

}  // namespace
}  // namespace tarn
