// Both section loops over bodies that end exactly at an unreadable page: a load at or past the
// input end (for instance a 64-byte line load near the end) faults instead of passing.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "timing/events.h"
#include "timing/timing_points.h"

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

TEST(SectionBounds, TimingPointsNeverReadPastTheInput) {
  GuardedBuffer buffer;
  ASSERT_TRUE(buffer.ready());
  const std::string typical = "12345,333.333333333333,4,2,1,60,1,0";
  const std::string longest = "12345678,-12345678.1234567890,1234,3,1234,1234,1234,1234";
  // Every position of the last lines relative to the end, with and without a terminator.
  for (const std::string& last_line : {typical, longest, std::string("1,1,1,1,1,1,1,1")}) {
    for (std::size_t pad = 0; pad < 70; ++pad) {
      for (const char* tail : {"", "\n"}) {
        const std::string body = typical + "\r\n" + last_line + std::string(pad, ' ') + tail;
        std::vector<TimingPoint> points(4);
        Beatmap map{};
        map.TimingPoints = {points.data(), points.size()};
        uint64_t count = 0;
        const unsigned char* first = buffer.place(body);
        EXPECT_EQ(parse_timing_points_section(&map, &count, first, buffer.end(), 0), buffer.end());
        EXPECT_EQ(count, 2u) << pad;
        EXPECT_EQ(map.ErrorCount, 0u) << pad;
      }
    }
  }
}

TEST(SectionBounds, EventsNeverReadPastTheInput) {
  GuardedBuffer buffer;
  ASSERT_TRUE(buffer.ready());
  for (const char* body :
       {"2,100,200", "Break,1,2 ", "0,0,\"bg.jpg\"", "0,0", "0,", "0", "Br", "Video", "_", " "}) {
    std::vector<BreakPeriod> breaks(2);
    Beatmap map{};
    map.Breaks = {breaks.data(), breaks.size()};
    uint64_t count = 0;
    const unsigned char* first = buffer.place(body);
    EXPECT_EQ(parse_events_section(&map, &count, first, buffer.end(), 0), buffer.end()) << body;
  }
}

}  // namespace
}  // namespace tarn
