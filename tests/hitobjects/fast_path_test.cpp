// Lines read by the vector reading of the leading fields: the same objects as the general reading,
// counted in HitObjectFastPathCount instead (vector build only).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hit_objects_fixture.h"
#include "simd/backend.h"

namespace tarn::test {
namespace {

struct PathCase {
  std::string line;
  uint32_t fast;     // in the vector build
  uint32_t general;  // in the vector build
  uint32_t errors;
};

// Which lines the vector reading of the leading fields takes (fast 1) and which it leaves to the
// general reading, seen through the counters of whole parses.
TEST(HitObjectFastPath, CountersAndStoredObjects) {
  const PathCase cases[] = {
      {"256,192,12345,1,0,0:0:0:0:", 1, 0, 0},
      {"256,192,1000,1,0", 1, 0, 0},
      {"256,192,1000,5,2,0:0:0:0:,junk", 1, 0, 0},
      {"256,192,2147483647,1,0", 1, 0, 0},
      {"256,192,2147483648,1,0", 0, 0, 1},
      {"256.0,192,1000,1,0", 0, 1, 0},
      {"-1,192,1000,1,0", 0, 1, 0},
      {" 256,192,1000,1,0", 0, 1, 0},
      {"1000,192,1000,1,0", 0, 1, 0},
      {"256,192,1000,1,100", 0, 1, 0},
      {std::string("256,192,1000,1,0\0", 17), 1, 0, 1},
      {"256,192,1000,2,0", 1, 0, 1},  // a slider ending after its hit sound
      {"256,192,1000,2,0,L|300:200,1,100", 1, 0, 0},
      {"256,192,1000,12,0,2000", 1, 0, 0},
      {"256,192,1000,128,0,2000:0:0:0:0:", 1, 0, 0},
      {"256,192,1000,0,0", 1, 0, 1},  // no kind bit
      {"256,192,1000,1,0,1:2:3:4:x.wav", 1, 0, 0},
      {"256,192,1000,1,0,x", 1, 0, 1},
      {"256,192,123456,1,0", 1, 0, 0},
      {"256,192,1000,1,0:", 0, 0, 1},
      // Fractions and signs in x and y: lines of the general path, whichever reading takes them.
      {"469.85,-70.5,2402,1,0,0:0:0:70:clap.wav", 0, 1, 0},
      {"1.5,2.25,100,6,0,B|1.5:-2|3:4,1,50.5", 0, 1, 0},
      {"65536.00390625,0,100,1,0", 0, 1, 0},  // halfway between two floats
      {"1.5,2,1000,1,100", 0, 1, 0},
      {"1.5,2,1000.5,1,0", 0, 1, 0},
      {"1.5,2,1000,1,0,", 0, 1, 0},
      {"131072.5,0,100,1,0", 0, 0, 1},  // past the position limit
      {"1.5,2,2147483648,1,0", 0, 0, 1},
      {std::string("1.5,2,1000,1,0\0", 15), 0, 0, 1},
      {"1.5,2,1000,2,0", 0, 1, 1},  // a slider ending after its hit sound
  };
  for (const PathCase& c : cases) {
    for (int version : {4, 14, 128}) {
      const Parsed r = parse_hit_objects(c.line, version);
      EXPECT_EQ(r.map.ErrorCount, c.errors) << testing::PrintToString(c.line);
      if (simd::kVectorBuild) {
        EXPECT_EQ(r.map.HitObjectFastPathCount, c.fast) << testing::PrintToString(c.line);
        EXPECT_EQ(r.map.HitObjectGeneralPathCount, c.general) << testing::PrintToString(c.line);
      } else {
        // The general reading counts the lines whose five fields it could read.
        const bool fields_read = c.fast + c.general == 1 && c.line.find('\0') == std::string::npos;
        EXPECT_EQ(r.map.HitObjectFastPathCount, 0u);
        EXPECT_EQ(r.map.HitObjectGeneralPathCount, fields_read ? 1u : 0u)
            << testing::PrintToString(c.line);
      }
    }
  }
}

TEST(HitObjectFastPath, StoresWhatTheGeneralReadingStores) {
  const Parsed r = parse_hit_objects(
      "256,192,12345,1,0,0:0:0:0:\n"
      "0,0,0,6,0,B|1:2|3:4,2,50.5\n"
      "511,383,2000000000,12,3,2000000001\n"
      "7,8,99,21,1,1:2:0:0:\n");
  ASSERT_EQ(r.map.HitObjects.count, 4u);
  const auto o = r.HitObjects();
  EXPECT_EQ(o[0].X, 256.0f);
  EXPECT_EQ(o[0].Y, 192.0f);
  EXPECT_EQ(o[0].Time, 12345.0);
  EXPECT_EQ(o[0].EndTime, 12345.0);
  EXPECT_EQ(str(o[0].HitSample), "0:0:0:0:");
  EXPECT_TRUE(points_into_input(r, o[0].HitSample));
  EXPECT_EQ(o[0].NewCombo, 1);
  EXPECT_EQ(o[1].SliderIndex, 0);
  EXPECT_EQ(r.Sliders()[0].Slides, 2u);
  EXPECT_EQ(r.Sliders()[0].Length, 50.5);
  EXPECT_EQ(r.map.ControlPoints.count, 2u);
  EXPECT_EQ(o[2].X, 256.0f);  // spinners sit at the centre
  EXPECT_EQ(o[2].EndTime, 2000000001.0);
  EXPECT_EQ(o[2].HitSound, 3);
  EXPECT_EQ(o[3].ComboOffset, 1);  // type 21: new combo with offset bits 1
  EXPECT_EQ(o[3].NewCombo, 1);     // follows a spinner
  EXPECT_EQ(str(o[3].HitSample), "1:2:0:0:");
}

// The last line ends the input bare, or with the input's last byte a line end: a lone CR there
// must not make the reader look for an LF after it.
// Lines with fractional and signed positions store what the general reading stores, in every
// format (the older ones truncate toward zero).
TEST(HitObjectFastPath, DecimalPositionsStoreWhatTheGeneralReadingStores) {
  const std::string line = "469.85,-70.5,2402,5,2,0:0:0:0:";
  for (int version : {9, 14, 128}) {
    const Parsed r = parse_hit_objects(line + "\n-0.75,0.999,7,2,0,L|-1.5:2.5,1,10\n", version);
    ASSERT_EQ(r.map.HitObjects.count, 2u) << version;
    const auto o = r.HitObjects();
    const bool keeps = version >= 128;
    EXPECT_EQ(o[0].X, keeps ? 469.85f : 469.0f) << version;
    EXPECT_EQ(o[0].Y, keeps ? -70.5f : -70.0f) << version;
    EXPECT_EQ(o[0].Time, 2402.0);
    EXPECT_EQ(o[0].Type, 5);
    EXPECT_EQ(o[0].HitSound, 2);
    EXPECT_EQ(str(o[0].HitSample), "0:0:0:0:");
    EXPECT_EQ(o[1].X, keeps ? -0.75f : 0.0f) << version;
    EXPECT_EQ(o[1].Y, keeps ? 0.999f : 0.0f) << version;
    ASSERT_EQ(r.map.ControlPoints.count, 1u);
    EXPECT_EQ(r.map.ControlPoints.data[0].X, keeps ? -1.5f : -1.0f) << version;
  }
}

TEST(HitObjectFastPath, LastLineAtThePageEnd) {
  for (const char* line : {"256,192,1000,1,0", "1,2,3,1,0,0:0:0:0:", "1,2,3,1,0,", "1,2,3,1,1"}) {
    for (const char* ending : {"", "\n", "\r", "\r\n"}) {
      const Parsed r = parse_at_page_end(hit_objects_file(std::string(line) + ending));
      EXPECT_EQ(r.map.HitObjects.count, 1u) << testing::PrintToString(line + std::string(ending));
    }
  }
}

// The vector loop finds each line end in the first 32 or 64 bytes or searches on; lines of every
// length up to well past those steps, with every ending, at the input end and before another line.
TEST(HitObjectFastPath, LineEndsAtEveryDistance) {
  for (std::size_t name_length = 0; name_length <= 140; ++name_length) {
    const std::string sample = "0:0:0:0:" + std::string(name_length, 'n');
    const std::string line = "1,2,3,1,0," + sample;
    for (const char* ending : {"\n", "\r\n", "\r"}) {
      for (const char* last_ending : {"", "\r", "\r\n"}) {
        const std::string lines = line + ending + line + last_ending;
        for (const Parsed& r :
             {parse_hit_objects(lines), parse_at_page_end(hit_objects_file(lines))}) {
          ASSERT_EQ(r.map.HitObjects.count, 2u) << name_length;
          EXPECT_EQ(str(r.HitObjects()[0].HitSample), sample) << name_length;
          EXPECT_EQ(str(r.HitObjects()[1].HitSample), sample) << name_length;
          EXPECT_EQ(r.map.ErrorCount, 0u) << name_length;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarn::test
