/*
 * Parses small beatmap texts held in memory and checks which timing points are stored and how many
 * errors are counted. Single-line cases go through parse_line, which wraps the text in a version
 * 14 section and keeps the stored point with the error count. Cases about whole sections call
 * test::parse themselves, so they can vary the version, flags, capacities or starting Beatmap.
 * Accepted lines are compared by expect_point, bit for bit in the two floating-point columns. The
 * last test calls parse_beat_length directly and checks where it stops.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "support/parse.h"
#include "timing/beat_length.h"

namespace tarn {
namespace {

constexpr ParseFlags kTiming = ParseTimingPoints;

// The body is appended as it stands, so it must bring its own line ends. The default version
// leaves times as written; version 4 would shift them and break the plain expectations.
std::string section(const std::string& body, int version = 14) {
  return "osu file format v" + std::to_string(version) + "\n[TimingPoints]\n" + body;
}

// One line parsed as a whole section: the stored point, if any, and the errors counted.
struct OneLine {
  // Empty when the line stored nothing, which is how the callers tell a rejected line from an
  // accepted one.
  std::optional<TimingPoint> point;
  uint32_t errors;
};

OneLine parse_line(const std::string& line) {
  const test::Parsed r = test::parse(section(line + "\n"), kTiming);
  OneLine result{std::nullopt, r.map.ErrorCount};
  if (!r.TimingPoints().empty()) result.point = r.TimingPoints()[0];
  return result;
}

// The defaults are what a line with only two columns gets, so a case lists just its leading
// values: "1000,500,3" is expected as {1000, 500, 3} with volume 100 and uninherited true.
struct Expected {
  double time;
  double beat_length;
  int32_t meter = 4;
  int32_t sample_set = 0;
  int32_t sample_index = 0;
  int32_t volume = 100;
  bool uninherited = true;
  int32_t effects = 0;
};

void expect_point(const TimingPoint& p, const Expected& e, const std::string& line) {
  SCOPED_TRACE(line);
  // Bit patterns are compared because 0.0 == -0.0 as doubles. The line "-0,-0,..." must store a
  // positive zero as time and a negative zero as beat length, and == would miss a mix-up. It also
  // demands correct rounding down to the last bit.
  EXPECT_EQ(std::bit_cast<uint64_t>(p.Time), std::bit_cast<uint64_t>(e.time)) << p.Time;
  EXPECT_EQ(std::bit_cast<uint64_t>(p.BeatLength), std::bit_cast<uint64_t>(e.beat_length))
      << p.BeatLength;
  EXPECT_EQ(p.Meter, e.meter);
  EXPECT_EQ(p.SampleSet, e.sample_set);
  EXPECT_EQ(p.SampleIndex, e.sample_index);
  EXPECT_EQ(p.Volume, e.volume);
  EXPECT_EQ(p.Uninherited, e.uninherited);
  EXPECT_EQ(p.Effects, e.effects);
}

// A missing column takes its default, and whatever follows the eighth column is ignored. Spaces
// are accepted around numbers, but not in front of column 7: in "1000,500,4,2,1,60, 1,0" its first
// byte is a space, so the point is stored as inherited.
TEST(TimingPointLine, AcceptedLines) {
  struct Case {
    std::string line;
    Expected expected;
  };
  const Case cases[] = {
      {"1000,500", {1000, 500}},
      {"1000,500,4,2,1,60,1,0", {1000, 500, 4, 2, 1, 60, true, 0}},
      {"1000,500,4,2,1,60,1,0,", {1000, 500, 4, 2, 1, 60, true, 0}},
      {"1000,500,4,2,1,60,1,0,junk,more", {1000, 500, 4, 2, 1, 60, true, 0}},
      {"  1000 , 500 , 4 , 2 , 1 , 60 ,1, 0", {1000, 500, 4, 2, 1, 60, true, 0}},
      {"1000,500,4,2,1,60, 1,0", {1000, 500, 4, 2, 1, 60, false, 0}},
      {"\t1000,500", {1000, 500}},
      {"1000,-100,4,2,0,80,0,1", {1000, -100, 4, 2, 0, 80, false, 1}},
      {"12345,333.333333333333,4,2,1,60,1,0", {12345, 333.333333333333, 4, 2, 1, 60, true, 0}},
      {"-0,-0,4,0,0,100,0,0", {0.0, -0.0, 4, 0, 0, 100, false, 0}},
      // Fewer columns: the rest keep their defaults.
      {"1000,500,3", {1000, 500, 3}},
      {"1000,500,3,1,7", {1000, 500, 3, 1, 7}},
      {"1000,500,3,1,7,40,0", {1000, 500, 3, 1, 7, 40, false}},
      // Meter: a leading "0" keeps a whole integer, else falls back to 4.
      {"1000,500,0,0,0,100,1,0", {1000, 500, 0}},
      {"1000,500,012,0,0,100,1,0", {1000, 500, 12}},
      {"1000,500,0.5,0,0,100,1,0", {1000, 500, 4}},
      {"1000,500,0x,0,0,100,1,0", {1000, 500, 4}},
      {"1000,500,3 ,0,0,100,1,0", {1000, 500, 3}},
      // Volume, SampleIndex and Effects are stored as read.
      {"1000,500,4,3,-2,250,1,-9", {1000, 500, 4, 3, -2, 250, true, -9}},
      {"1000,500,4,1,0,-5,1,2147483647", {1000, 500, 4, 1, 0, -5, true, 2147483647}},
      {"1000,500,4,+1,0,100,1,0", {1000, 500, 4, 1, 0, 100, true, 0}},
      // Uninherited looks only at the first byte.
      {"1000,500,4,0,0,100,10,0", {1000, 500, 4, 0, 0, 100, true, 0}},
      {"1000,500,4,0,0,100,1x,0", {1000, 500, 4, 0, 0, 100, true, 0}},
      {"1000,500,4,0,0,100,2,0", {1000, 500, 4, 0, 0, 100, false, 0}},
      {"1000,500,4,0,0,100,0,0", {1000, 500, 4, 0, 0, 100, false, 0}},
      // Column 1 through the general conversion and at the limit.
      {"1e3,500", {1000, 500}},
      {"2147483647,500", {2147483647.0, 500}},
      {"-2147483647,500", {-2147483647.0, 500}},
      {"+7.25,500", {7.25, 500}},
      // Column 2 edge shapes.
      {"0,2147483647,4,0,0,100,1,0", {0, 2147483647.0}},
      {"0,5.,4,0,0,100,1,0", {0, 5.0}},
      {"0,.5", {0, 0.5}},
      {"0,1e2", {0, 100}},
      {"0,90071992.54740993,4,0,0,100,1,0", {0, 90071992.54740993}},
      {"0,0.1234567890123456789,4,0,0,100,1,0", {0, 0.1234567890123456789}},
      {"0,500.000000000000000000000001,4,0,0,100,1,0", {0, 500.0}},
  };
  for (const Case& c : cases) {
    const OneLine r = parse_line(c.line);
    // Stops the test here on a missing point, since expect_point below dereferences the optional.
    ASSERT_TRUE(r.point.has_value()) << c.line;
    EXPECT_EQ(r.errors, 0u) << c.line;
    expect_point(*r.point, c.expected, c.line);
  }
}

TEST(TimingPointLine, NotANumberBeatLength) {
  // Allowed on inherited points only; any sign and letter case give a NaN with a clear sign bit.
  for (const char* line :
       {"1000,nan,4,2,0,80,0,0", "1000,-NaN,4,2,0,80,0,0", "1000, +nAN ,4,2,0,80,0,0"}) {
    // All three lines have 0 in column 7. With 1 there, or with the column left out so that it
    // defaults to true, the same word is rejected, as RejectedLines checks.
    const OneLine r = parse_line(line);
    ASSERT_TRUE(r.point.has_value()) << line;
    // NaN compares unequal even to itself, so expect_point's kind of check is replaced by isnan,
    // and signbit catches a sign carried over from "-NaN".
    EXPECT_TRUE(std::isnan(r.point->BeatLength)) << line;
    EXPECT_FALSE(std::signbit(r.point->BeatLength)) << line;
    EXPECT_FALSE(r.point->Uninherited);
  }
}

// Each line must store nothing and add exactly one error. A column that is present but empty is a
// fault, as in "1000,500,", although leaving it out is not. A meter of "0" is accepted while " 0"
// is rejected, because the rule for a leading zero needs it as the first byte. In columns 1 and 2,
// 2147483647 is still accepted and 2147483648 is not.
TEST(TimingPointLine, RejectedLines) {
  const char* lines[] = {
      "1000",
      "1000,",
      "1000,500,",
      "1000 500",
      "1000;500",
      "1000,,4",
      "1000,500,4,,1,60,1,0",
      "1000,500,4,2,1,60,1,",
      "1000,500,4,2,1,60,,0",
      "1000,NaN,4,2,0,80,1,0",
      "1000,nan",
      "1000,nanx,4,2,0,80,0,0",
      "nan,500",
      "inf,500",
      "2147483648,500",
      "1000,2147483648",
      "1000,inf,4,2,0,80,0,0",
      "1000,1e400,4,2,0,80,0,0",
      "1000,500,-1,2,1,60,1,0",
      "1000,500, 0,2,1,60,1,0",
      "1000,500,x,2,1,60,1,0",
      "1000,500,4,4,1,60,1,0",
      "1000,500,4,-1,1,60,1,0",
      "1000,500,4,2,1,1e2,1,0",
      "1000,500,4,2,1,60.5,1,0",
      "1000,500,4,2,1,2147483648,1,0",
      "1000,500,4,2,1,60,1,0x",
      "[Colours",
      "_1000,500",
  };
  for (const char* line : lines) {
    const OneLine r = parse_line(line);
    EXPECT_FALSE(r.point.has_value()) << line;
    EXPECT_EQ(r.errors, 1u) << line;
  }
}

TEST(TimingPointLine, LongLinesReadAsShortOnes) {
  const OneLine short_line = parse_line("1000,333.3333,4,2,1,60,1,0");
  // The added zeros make the line longer without changing the number, so the beat length must
  // still equal 333.3333 to the last bit.
  const OneLine long_line =
      parse_line("1000,333.333300000000000000000000000000000000000000,4,2,1,60,1,0");
  ASSERT_TRUE(short_line.point && long_line.point);
  expect_point(*long_line.point, {1000, 333.3333, 4, 2, 1, 60, true, 0}, "long");
}

// Version 4 adds 24 to the time, so 1000 becomes 1024. Version 5 adds nothing, which puts the
// boundary between the two.
TEST(TimingPointsSection, TimeOffsetOfOldFormats) {
  const test::Parsed r = test::parse(section("1000,500\n", 4), kTiming);
  ASSERT_EQ(r.TimingPoints().size(), 1u);
  EXPECT_EQ(r.TimingPoints()[0].Time, 1024.0);
  EXPECT_EQ(r.TimingPoints()[0].BeatLength, 500.0);  // never offset
  EXPECT_EQ(test::parse(section("1000,500\n", 5), kTiming).TimingPoints()[0].Time, 1000.0);
}

// Comments, blank lines and "\r\n" endings pass without an error. "[Colours" has no closing
// bracket, so it counts as a bad timing line and the section goes on to store 2000. "[Colours]"
// does end the section, so 3000 is not stored.
TEST(TimingPointsSection, IgnoredLinesAndSectionEnd) {
  const test::Parsed r = test::parse(
      section("// note\n  \t\n\r\n   // indented note\n1000,500\r\n[Colours\n2000,250,4,1,0,"
              "100,1,0\n[Colours]\n3000,500\n"),
      kTiming | ContinuePastUnknownSections);
  ASSERT_EQ(r.TimingPoints().size(), 2u);
  EXPECT_EQ(r.TimingPoints()[0].Time, 1000.0);
  EXPECT_EQ(r.TimingPoints()[1].Time, 2000.0);
  EXPECT_EQ(r.map.ErrorCount, 1u);  // only "[Colours"
}

TEST(TimingPointsSection, EmptySectionChangesNothing) {
  Beatmap preset{};
  // A nonzero start shows a counter that was reset as well as one that was raised.
  preset.ErrorCount = 5;
  for (const char* body : {"", "\n", "\n[Colours]\n"}) {
    const test::Parsed r = test::parse(section(body), kTiming, {}, preset);
    EXPECT_EQ(r.TimingPoints().size(), 0u);
    EXPECT_EQ(r.map.ErrorCount, 5u);
  }
}

// The second section must add to the array and not start it over: times 1, 2 and 3 end up at
// indexes 0, 1 and 2 even with another section parsed in between.
TEST(TimingPointsSection, RepeatedSectionsAppendInFileOrder) {
  const test::Parsed r = test::parse(
      "osu file format v14\n[TimingPoints]\n1,500\n2,500\n[General]\nMode: 0\n"
      "[TimingPoints]\n3,500\n",
      ParseTimingPoints | ParseGeneral);
  ASSERT_EQ(r.TimingPoints().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.TimingPoints()[i].Time, i + 1.0);
}

TEST(TimingPointsSection, FullArrayCountsEachFurtherValidLine) {
  test::Capacities capacities;
  capacities.timing_points = 2;
  const test::Parsed r =
      test::parse(section("1,500\n2,500\nbad\n3,500\n4,500,4,1,0,100,1,0\n"), kTiming, capacities);
  ASSERT_EQ(r.TimingPoints().size(), 2u);
  EXPECT_EQ(r.TimingPoints()[1].Time, 2.0);
  // One error for "bad" and one each for the valid lines at 3 and 4, which no longer fit. The two
  // stored points stay as they were.
  EXPECT_EQ(r.map.ErrorCount, 3u);

  // With no room at all, even the first valid line is counted as an error.
  capacities.timing_points = 0;
  const test::Parsed none = test::parse(section("1,500\n"), kTiming, capacities);
  EXPECT_EQ(none.TimingPoints().size(), 0u);
  EXPECT_EQ(none.map.ErrorCount, 1u);
}

TEST(BeatLength, PositionsAndFailures) {
  struct Case {
    std::string text;
    std::ptrdiff_t end;  // 0: rejected
  };
  const Case cases[] = {
      {" 500 ,4", 5}, {"nan", 3}, {"-nan  x", 6}, {"na", 0}, {"  ", 0},
      {"", 0},        {"+", 0},   {" inf", 0},    {"x", 0},  {"-2147483647", 11},
  };
  for (const Case& c : cases) {
    const auto* first = reinterpret_cast<const unsigned char*>(c.text.data());
    double v = 0;
    // The result is a position, and returning first itself means failure. Spaces after the number
    // are consumed: " 500 ,4" ends at 5, on the comma, and "-nan  x" at 6, on the "x".
    EXPECT_EQ(parse_beat_length(first, first + c.text.size(), &v) - first, c.end) << c.text;
  }
}

}  // namespace
}  // namespace tarn
