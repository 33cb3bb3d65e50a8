// One line at a time: which lines are stored, which are rejected, and the values stored.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hit_objects_fixture.h"
#include "simd/backend.h"

namespace tarn::test {
namespace {

struct AcceptCase {
  const char* line;
  int version;
  bool stored;
  uint32_t read;  // lines whose five leading fields were read, by either path
};

// A failing case names its line.
void PrintTo(const AcceptCase& c, std::ostream* os) {
  *os << '"' << c.line << "\" (format v" << c.version << ")";
}

class HitObjectLineAccept : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(HitObjectLineAccept, StoredOrRejectedAndCounted) {
  const AcceptCase& c = GetParam();
  const Parsed r = parse_hit_objects(std::string(c.line) + "\n", c.version);
  EXPECT_EQ(r.map.HitObjects.count, c.stored ? 1u : 0u);
  EXPECT_EQ(r.map.ErrorCount, c.stored ? 0u : 1u);
  // Which path read the line differs between the builds; that it was read does not.
  EXPECT_EQ(r.map.HitObjectFastPathCount + r.map.HitObjectGeneralPathCount, c.read);
  if (!simd::kVectorBuild) {
    EXPECT_EQ(r.map.HitObjectFastPathCount, 0u);
  }
  if (!c.stored) {
    EXPECT_EQ(r.map.Sliders.count, 0u);
    EXPECT_EQ(r.map.PathSegments.count, 0u);
    EXPECT_EQ(r.map.ControlPoints.count, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HitObjectLineAccept,
    ::testing::Values(
        // Leading fields.
        AcceptCase{"256,192,1000,1,0", 14, true, 1},
        AcceptCase{"256,192,1000,1", 14, false, 0},     // no hit sound
        AcceptCase{"256,192,1000,1,", 14, false, 0},    // empty hit sound
        AcceptCase{"256,192,1000,0,0", 14, false, 1},   // no kind bit
        AcceptCase{"256,192,1000,64,0", 14, false, 1},  // no kind bit
        AcceptCase{"256", 14, false, 0},                // ends after x
        AcceptCase{"256,", 14, false, 0}, AcceptCase{"256,192", 14, false, 0},
        AcceptCase{"256,192,1000", 14, false, 0}, AcceptCase{",192,1000,1,0", 14, false, 0},
        AcceptCase{"256,,1000,1,0", 14, false, 0},
        AcceptCase{"131072,-131072,0,1,0", 14, true, 1},  // limits themselves
        AcceptCase{"131073,0,0,1,0", 14, false, 0}, AcceptCase{"0,-131073,0,1,0", 14, false, 0},
        AcceptCase{"0,0,2147483647,1,0", 14, true, 1},
        AcceptCase{"0,0,-2147483647,1,0", 14, true, 1},
        AcceptCase{"0,0,2147483648,1,0", 14, false, 0}, AcceptCase{"0,0,1e3,1,0", 14, true, 1},
        AcceptCase{"0,0,nan,1,0", 14, false, 0}, AcceptCase{"0,0,inf,1,0", 14, false, 0},
        AcceptCase{"0,0,0,2147483647,0", 14, true, 1},  // every kind bit set: a circle
        AcceptCase{"0,0,0,2147483648,0", 14, false, 0},
        AcceptCase{"0,0,0,1,-2147483647", 14, true, 1},
        AcceptCase{"0,0,0,1.0,0", 14, false, 0},  // type is an integer
        AcceptCase{"0,0,0,1,0.5", 14, false, 0}, AcceptCase{"0,0,0,1,0x", 14, false, 0},
        AcceptCase{"1234567890,0,0,1,0", 14, false, 0},  // 10 digits everywhere
        AcceptCase{"0,1234567890,0,1,0", 14, false, 0},
        AcceptCase{"0,0,1234567890,1,0", 14, true, 1},
        AcceptCase{"0,0,0,1234567891,0", 14, true, 1},  // odd: a circle
        AcceptCase{"0,0,0,1,1234567890", 14, true, 1},
        AcceptCase{"0,0,9999999999,1,0", 14, false, 0},
        // Signs and spaces: the number readers take ASCII space around each number.
        AcceptCase{" +1 , -2 , +3 , +1 , +0 ", 14, true, 1},
        AcceptCase{"\t1\t,\t2\t,\t3\t,\t1\t,\t0\t,\t0:0:0:0:", 14, true, 1},
        AcceptCase{"+-1,0,0,1,0", 14, false, 0}, AcceptCase{"- 1,0,0,1,0", 14, false, 0},
        AcceptCase{"1 2,0,0,1,0", 14, false, 0}, AcceptCase{"0,0,0,+ 1,0", 14, false, 0},
        AcceptCase{"[oops", 14, false, 0}, AcceptCase{"[0,0,0,1,0", 14, false, 0},
        // Circle tails.
        AcceptCase{"0,0,0,1,0,", 14, true, 1}, AcceptCase{"0,0,0,1,0,0:0:0:0:", 14, true, 1},
        AcceptCase{"0,0,0,1,0,0:0:0:0:,junk", 14, true, 1},
        AcceptCase{"0,0,0,1,0,1:2", 14, true, 1},
        AcceptCase{"0,0,0,1,0,1:2:3:4:hit.wav", 14, true, 1},
        AcceptCase{"0,0,0,1,0,1", 14, false, 1}, AcceptCase{"0,0,0,1,0,1:", 14, false, 1},
        AcceptCase{"0,0,0,1,0,1:2:", 14, false, 1}, AcceptCase{"0,0,0,1,0,0:0:abc", 14, false, 1},
        AcceptCase{"0,0,0,1,0;0:0:0:0:", 14, false, 0},
        // Spinner tails.
        AcceptCase{"0,0,0,8,0", 14, false, 1}, AcceptCase{"0,0,0,8,0,", 14, false, 1},
        AcceptCase{"0,0,0,8,0,2000", 14, true, 1}, AcceptCase{"0,0,0,8,0,2000,", 14, true, 1},
        AcceptCase{"0,0,0,8,0,2000,0:0:0:0:", 14, true, 1},
        AcceptCase{"0,0,0,8,0,2000:0:0:0:0:", 14, false, 1},
        AcceptCase{"0,0,0,8,0,2147483648", 14, false, 1},
        AcceptCase{"0,0,0,8,0,2000,x", 14, false, 1},
        // Hold tails.
        AcceptCase{"0,0,0,128,0", 14, true, 1}, AcceptCase{"0,0,0,128,0,", 14, true, 1},
        AcceptCase{"0,0,0,128,0,2000", 14, true, 1},
        AcceptCase{"0,0,0,128,0,2000:0:0:0:0:", 14, true, 1},
        AcceptCase{"0,0,0,128,0,2000,0:0:0:0:", 14, true, 1},
        AcceptCase{"0,0,0,128,0,2000:x", 14, false, 1},
        AcceptCase{"0,0,0,128,0,:0:0:0:0:", 14, false, 1},
        AcceptCase{"0,0,0,128,0,,", 14, false, 1}, AcceptCase{"0,0,0,128,0,2000;", 14, false, 1},
        // Sliders: only the shape of the tail here; values in the slider suite.
        AcceptCase{"0,0,0,2,0", 14, false, 1}, AcceptCase{"0,0,0,2,0,", 14, false, 1},
        AcceptCase{"0,0,0,2,0,B,1", 14, true, 1},
        AcceptCase{"0,0,0,2,0,L|1:1,1,100", 14, true, 1}));

// Values of the stored object, read after a first circle so NewCombo is not forced.
struct ValueCase {
  const char* line;
  int version;
  float x, y;
  double time, end_time;
  int new_combo, combo_offset;
  const char* hit_sample;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << '"' << c.line << "\" (format v" << c.version << ")";
}

class HitObjectLineValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(HitObjectLineValues, CompletedAsTheKindSays) {
  const ValueCase& c = GetParam();
  const Parsed r = parse_hit_objects("0,0,0,1,0\n" + std::string(c.line) + "\n", c.version);
  ASSERT_EQ(r.map.HitObjects.count, 2u);
  ASSERT_EQ(r.map.ErrorCount, 0u);
  const HitObject& o = r.HitObjects()[1];
  EXPECT_EQ(o.X, c.x);
  EXPECT_EQ(o.Y, c.y);
  EXPECT_EQ(o.Time, c.time);
  EXPECT_EQ(o.EndTime, c.end_time);
  EXPECT_EQ(o.NewCombo, c.new_combo);
  EXPECT_EQ(o.ComboOffset, c.combo_offset);
  EXPECT_EQ(str(o.HitSample), c.hit_sample);
  if (o.HitSample.length != 0) {
    EXPECT_TRUE(points_into_input(r, o.HitSample));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HitObjectLineValues,
    ::testing::Values(
        ValueCase{"256,192,1000,1,0", 14, 256, 192, 1000, 1000, 0, 0, ""},
        ValueCase{"256,192,1000,1,0", 4, 256, 192, 1024, 1024, 0, 0, ""},
        ValueCase{"256,192,1000,5,0,0:0:0:0:", 14, 256, 192, 1000, 1000, 1, 0, "0:0:0:0:"},
        ValueCase{"256,192,1000,37,0", 14, 256, 192, 1000, 1000, 1, 2, ""},
        ValueCase{"256,192,1000,117,0", 14, 256, 192, 1000, 1000, 1, 7, ""},
        ValueCase{"256,192,1000,33,0", 14, 256, 192, 1000, 1000, 0, 0, ""},
        ValueCase{"256,192,1000.5,1,0", 14, 256, 192, 1000.5, 1000.5, 0, 0, ""},
        ValueCase{"256,192,-20,1,0", 4, 256, 192, 4, 4, 0, 0, ""},
        ValueCase{"256,192,1e3,1,0", 14, 256, 192, 1000, 1000, 0, 0, ""},
        // Positions: truncated toward zero up to version 127, fractional from 128.
        ValueCase{"10.7,-3.9,0,1,0", 14, 10, -3, 0, 0, 0, 0, ""},
        ValueCase{"10.7,-3.9,0,1,0", 127, 10, -3, 0, 0, 0, 0, ""},
        ValueCase{"10.7,-3.9,0,1,0", 128, 10.7f, -3.9f, 0, 0, 0, 0, ""},
        ValueCase{"1e2,-0.5,0,1,0", 14, 100, 0, 0, 0, 0, 0, ""},
        // Circle tails.
        ValueCase{"0,0,0,1,0,0:0:0:0:,junk", 14, 0, 0, 0, 0, 0, 0, "0:0:0:0:"},
        ValueCase{"0,0,0,1,0, 1 : 2 ", 14, 0, 0, 0, 0, 0, 0, " 1 : 2 "},
        ValueCase{"0,0,0,1,0,1:2:3:4:hit.wav,x", 14, 0, 0, 0, 0, 0, 0, "1:2:3:4:hit.wav"},
        // Spinners: centred, never ending before they start, combo from bit 2 only.
        ValueCase{"100,100,1000,8,0,2000", 14, 256, 192, 1000, 2000, 0, 0, ""},
        ValueCase{"100,100,1000,8,0,2000", 4, 256, 192, 1024, 2024, 0, 0, ""},
        ValueCase{"100,100,1000,12,0,500", 14, 256, 192, 1000, 1000, 1, 0, ""},
        ValueCase{"100,100,1000,108,0,2000,1:2:3:4:", 14, 256, 192, 1000, 2000, 1, 0, "1:2:3:4:"},
        // Holds: end after ":", never before the start, no combo.
        ValueCase{"64,192,1000,128,0,900:0:0:0:0:", 14, 64, 192, 1000, 1000, 0, 0, "0:0:0:0:"},
        ValueCase{"64,192,1000,128,0,900:0:0:0:0:", 4, 64, 192, 1024, 1024, 0, 0, "0:0:0:0:"},
        ValueCase{"64,192,1000,132,0,2000:0:0:0:0:", 14, 64, 192, 1000, 2000, 0, 0, "0:0:0:0:"},
        ValueCase{"64,192,1000,128,0,2000:0:0:0:0:", 4, 64, 192, 1024, 2024, 0, 0, "0:0:0:0:"},
        ValueCase{"64,192,1000,128,0", 14, 64, 192, 1000, 1000, 0, 0, ""},
        ValueCase{"64,192,1000,128,0,", 4, 64, 192, 1024, 1024, 0, 0, ""},
        ValueCase{"64,192,1000,128,0,2000,0:0:0:0:", 14, 64, 192, 1000, 2000, 0, 0, ""},
        ValueCase{"64,192,1000,128,0,2000", 14, 64, 192, 1000, 2000, 0, 0, ""}));

TEST(HitObjectLine, StoresTypeAndHitSoundAsWritten) {
  const Parsed r = parse_hit_objects("1,2,3,-2147483647,2147483647\n");
  ASSERT_EQ(r.map.HitObjects.count, 1u);
  const HitObject& o = r.HitObjects()[0];
  EXPECT_EQ(o.Type, -2147483647);
  EXPECT_EQ(o.HitSound, 2147483647);
  EXPECT_EQ(o.SliderIndex, -1);
  EXPECT_EQ(o.NewCombo, 1);  // odd type: a circle, and the first object
}

TEST(HitObjectLine, FirstCircleOrSliderStartsACombo) {
  const Parsed circle = parse_hit_objects("0,0,0,1,0\n0,0,0,1,0\n");
  ASSERT_EQ(circle.map.HitObjects.count, 2u);
  EXPECT_EQ(circle.HitObjects()[0].NewCombo, 1);
  EXPECT_EQ(circle.HitObjects()[0].ComboOffset, 0);  // forced, not from bit 2
  EXPECT_EQ(circle.HitObjects()[1].NewCombo, 0);

  const Parsed slider = parse_hit_objects("0,0,0,98,0,B,1\n");
  ASSERT_EQ(slider.map.HitObjects.count, 1u);
  EXPECT_EQ(slider.HitObjects()[0].NewCombo, 1);
  EXPECT_EQ(slider.HitObjects()[0].ComboOffset, 0);
  EXPECT_EQ(slider.HitObjects()[0].EndTime, 0.0);

  const Parsed spinner = parse_hit_objects("0,0,0,8,0,10\n0,0,0,128,0\n");
  ASSERT_EQ(spinner.map.HitObjects.count, 2u);
  EXPECT_EQ(spinner.HitObjects()[0].NewCombo, 0);
  EXPECT_EQ(spinner.HitObjects()[1].NewCombo, 0);
}

TEST(HitObjectLine, SpinnerForcesNextCombo) {
  const Parsed r = parse_hit_objects(
      "0,0,0,1,0\n"
      "0,0,10,8,0,20\n"     // spinner
      "0,0,30,8,0,40\n"     // spinner after spinner: no combo without bit 2
      "0,0,50,1,0\n"        // circle after spinner: combo
      "0,0,60,1,0\n"        // ordinary circle
      "0,0,70,9,0\n"        // bits 0 and 3: a circle, not a spinner
      "0,0,80,2,0,B,1\n"    // so no forced combo here
      "0,0,90,136,0\n"      // bits 3 and 7: a spinner without end time, rejected
      "0,0,95,136,0,99\n"   // a spinner
      "0,0,99,128,0\n"      // hold after spinner: holds never start combos
      "0,0,99,2,0,B,1\n");  // slider after the hold: no combo
  ASSERT_EQ(r.map.HitObjects.count, 10u);
  EXPECT_EQ(r.map.ErrorCount, 1u);
  const auto o = r.HitObjects();
  const int expected[] = {1, 0, 0, 1, 0, 0, 0, 0, 0, 0};  // a hold clears the spinner mark
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(o[i].NewCombo, expected[i]) << i;
}

}  // namespace
}  // namespace tarn::test
