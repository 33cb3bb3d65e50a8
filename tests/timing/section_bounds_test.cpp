// Both section loops over bodies that end exactly at an unreadable page: a load at or past the
// input end (for instance a 64-byte line load near the end) faults instead of passing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/guard_pages.h"
#include "timing/events.h"
#include "timing/timing_points.h"

namespace tarn {
namespace {

TEST(SectionBounds, TimingPointsNeverReadPastTheInput) {
  test::GuardedText buffer;
  const std::string typical = "12345,333.333333333333,4,2,1,60,1,0";
  const std::string longest = "12345678,-12345678.1234567890,1234,3,1234,1234,1234,1234";
  // Every position of the last lines relative to the end, with and without a terminator.
  for (const std::string& last_line : {typical, longest, std::string("1,1,1,1,1,1,1,1")}) {
    for (std::size_t pad = 0; pad < 70; ++pad) {
      for (const char* tail : {"", "\n", "\r", "\r\n"}) {
        const std::string body = typical + "\r\n" + last_line + std::string(pad, ' ') + tail;
        std::vector<TimingPoint> points(4);
        Beatmap map{};
        map.TimingPoints = {points.data(), points.size()};
        uint64_t count = 0;
        const unsigned char* first = buffer.place(body);
        EXPECT_EQ(parse_timing_points_section(&map, &count, first, buffer.last(), 0),
                  buffer.last());
        EXPECT_EQ(count, 2u) << pad;
        EXPECT_EQ(map.ErrorCount, 0u) << pad;
      }
    }
  }
}

TEST(SectionBounds, EventsNeverReadPastTheInput) {
  test::GuardedText buffer;
  for (const char* line :
       {"2,100,200", "Break,1,2 ", "0,0,\"bg.jpg\"", "0,0", "0,", "0", "Br", "Video", "_", " "}) {
    for (const char* tail : {"", "\n", "\r", "\r\n"}) {
      const std::string body = std::string(line) + tail;
      std::vector<BreakPeriod> breaks(2);
      Beatmap map{};
      map.Breaks = {breaks.data(), breaks.size()};
      uint64_t count = 0;
      const unsigned char* first = buffer.place(body);
      EXPECT_EQ(parse_events_section(&map, &count, first, buffer.last(), 0), buffer.last())
          << testing::PrintToString(body);
    }
  }
}

}  // namespace
}  // namespace tarn
