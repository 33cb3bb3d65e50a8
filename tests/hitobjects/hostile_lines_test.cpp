// Lines written to break the reader: huge paths, long numbers, signs and spaces everywhere,
// truncated lines, NUL bytes, and inputs that end where a reader would like to look further.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hit_objects_fixture.h"

namespace tarn::test {
namespace {

std::string long_path(int points, bool with_letters) {
  std::string tail = "B";
  for (int i = 0; i < points; ++i) {
    if (with_letters && i % 2 == 1) tail += "|L";
    tail += '|';
    tail += std::to_string(i % 512);
    tail += ':';
    tail += std::to_string(i % 384);
  }
  return tail + ",1,100";
}

TEST(HostileLines, ThousandsOfControlPoints) {
  const Parsed fits = parse_hit_objects("0,0,0,2,0," + long_path(4000, false) + "\n");
  ASSERT_EQ(fits.map.Sliders.count, 1u);
  EXPECT_EQ(fits.Sliders()[0].PointCount, 4000u);
  EXPECT_EQ(fits.ControlPoints()[3999].X, 3999 % 512);

  const Parsed too_many = parse_hit_objects("0,0,0,2,0," + long_path(5000, false) + "\n");
  EXPECT_EQ(too_many.map.Sliders.count, 0u);
  EXPECT_EQ(too_many.map.ControlPoints.count, 0u);
  EXPECT_EQ(too_many.map.ErrorCount, 1u);

  // A letter before every second point: 510 points make 256 segments, 512 make 257.
  const Parsed segments = parse_hit_objects("0,0,0,2,0," + long_path(510, true) + "\n", 128);
  EXPECT_EQ(segments.map.Sliders.count, 1u);
  EXPECT_EQ(segments.map.PathSegments.count, 256u);
  const Parsed too_many_segments =
      parse_hit_objects("0,0,0,2,0," + long_path(512, true) + "\n", 128);
  EXPECT_EQ(too_many_segments.map.Sliders.count, 0u);
  EXPECT_EQ(too_many_segments.map.PathSegments.count, 0u);
  EXPECT_EQ(too_many_segments.map.ControlPoints.count, 0u);
}

TEST(HostileLines, SignsAndSpacesEverywhere) {
  const Parsed r = parse_hit_objects(
      " +1 ,\t-2\t, +3 , +2 , +0 ,B|+1 : -1 | +2:+2\t, +1 , +10.5 , 0|0 ,+0: -0 ,+1:+2 \n", 128);
  ASSERT_EQ(r.map.Sliders.count, 1u);
  EXPECT_EQ(r.HitObjects()[0].Y, -2.0f);
  EXPECT_EQ(r.Sliders()[0].Length, 10.5);
  EXPECT_EQ(r.ControlPoints()[0].Y, -1.0f);
  EXPECT_EQ(str(r.Sliders()[0].EdgeSounds), " 0|0 ");
  EXPECT_EQ(str(r.HitObjects()[0].HitSample), "+1:+2 ");
}

TEST(HostileLines, NulBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string line;
    bool stored;
  };
  const Case cases[] = {
      {"0,0,0,1,0\0"s, false},
      {"\0"s
       "0,0,0,1,0"s,
       false},
      {"0,0\0,0,1,0"s, false},
      {"0,0,0,1,0,\0"s, false},
      {"0,0,0,1,0,0:0:0:0:\0"s, true},  // any text may follow the fourth ":"
      {"0,0,0,2,0,L|1\0:1,1,1"s, false},
      {"0,0,0,2,0,L|1:1,1\0,1"s, false},
      {"0,0,0,2,0,L|1:1,1,1,\0,0:0"s, true},  // edge sounds are not validated
      {"0,0,0,2,0,L|1:1,1,1,0,\0"s, false},
      {"0,0,0,8,0,1\0"s, false},
      {"0,0,0,128,0,1:\0"s, false},
  };
  for (const Case& c : cases) {
    const Parsed r = parse_hit_objects(c.line + "\n");
    EXPECT_EQ(r.map.HitObjects.count, c.stored ? 1u : 0u) << c.line.size();
    EXPECT_EQ(r.map.ErrorCount, c.stored ? 0u : 1u) << c.line.size();
  }
}

// Every prefix of some long lines, each the last bytes of the input (bare, or ended by CR or CR
// LF), right before a page that cannot be read: stored or rejected and counted, and never a read
// past the end.
TEST(HostileLines, TruncatedAtTheInputEnd) {
  const std::string lines[] = {
      "256,192,12345,6,0,B2|100:100|L|200:200|300.5:-300.5,3,123.5,2|0|8|0,0:0|1:2|0:3|1:1,1:2:0:0:"
      "x",
      " -1.5 , +2.5 , 1e3 , 12 , 3 , 2000 , 0:0:0:0:file",
      "0,0,100,128,0,2000:1:2:3:4:",
  };
  for (int version : {14, 128}) {
    for (const std::string& line : lines) {
      const std::string head = "osu file format v" + std::to_string(version) + "\n[HitObjects]\n";
      for (size_t n = 1; n <= line.size(); ++n) {
        const std::string prefix = line.substr(0, n);
        const bool blank = prefix.find_first_not_of(' ') == std::string::npos;  // counted nowhere
        for (const char* ending : {"", "\r", "\r\n"}) {
          const Parsed r = parse_at_page_end(head + prefix + ending);
          EXPECT_EQ(r.map.HitObjects.count + r.map.ErrorCount, blank ? 0u : 1u)
              << testing::PrintToString(prefix + ending);
        }
      }
    }
  }
  const Parsed bar = parse_at_page_end("osu file format v14\n[HitObjects]\n0,0,0,2,0,B|");
  EXPECT_EQ(bar.map.ErrorCount, 1u);
  const Parsed bar128 = parse_at_page_end("osu file format v128\n[HitObjects]\n0,0,0,2,0,B|1:1|L|");
  EXPECT_EQ(bar128.map.ErrorCount, 1u);
  EXPECT_EQ(bar128.map.ControlPoints.count, 0u);
}

// Random lines from the bytes the grammar cares about: each line is stored whole or counted, and
// the pools always add up to what the sliders claim.
TEST(HostileLines, RandomLinesKeepThePoolsConsistent) {
  using namespace std::string_literals;
  const std::string alphabet = "0123456789,,,,::||.-+ \t\0BLCPe"s;
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    int data_lines = 0;
    for (int l = 0; l < 8; ++l) {
      std::string line = "0,0," + std::to_string(round) + "," + std::to_string(rng() % 256) + ",0,";
      if (rng() % 2) line += "B|1:1|L|2:2,1,1,";
      const size_t extra = rng() % 24;
      for (size_t i = 0; i < extra; ++i) line += alphabet[rng() % alphabet.size()];
      text += line + "\n";
      ++data_lines;
    }
    for (int version : {14, 128}) {
      Capacities caps;
      caps.control_points = 12;
      caps.path_segments = 5;
      caps.sliders = 4;
      const Parsed r = parse_at_page_end(
          "osu file format v" + std::to_string(version) + "\n[HitObjects]\n" + text, caps);
      ASSERT_EQ(r.map.HitObjects.count + r.map.ErrorCount, static_cast<uint64_t>(data_lines));
      uint64_t points = 0;
      uint64_t segments = 0;
      for (const Slider& s : r.Sliders()) {
        EXPECT_EQ(s.FirstPoint, points);
        EXPECT_EQ(s.FirstSegment, segments);
        points += s.PointCount;
        segments += s.SegmentCount;
      }
      EXPECT_EQ(points, r.map.ControlPoints.count);
      EXPECT_EQ(segments, r.map.PathSegments.count);
      uint64_t slider_objects = 0;
      for (const HitObject& o : r.HitObjects()) {
        if (o.SliderIndex >= 0) {
          EXPECT_EQ(static_cast<uint64_t>(o.SliderIndex), slider_objects++);
        }
      }
      EXPECT_EQ(slider_objects, r.map.Sliders.count);
    }
  }
}

}  // namespace
}  // namespace tarn::test
