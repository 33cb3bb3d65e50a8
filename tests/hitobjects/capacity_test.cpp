// Full arrays: a line that does not fit in any one of the four arrays is rejected whole, every
// running count stays where it was, and later lines that fit go on from there.
#include <gtest/gtest.h>

#include "hit_objects_fixture.h"

namespace tarn::test {
namespace {

void expect_counts(const Parsed& r, uint64_t objects, uint64_t sliders, uint64_t segments,
                   uint64_t points, uint32_t errors) {
  EXPECT_EQ(r.map.HitObjects.count, objects);
  EXPECT_EQ(r.map.Sliders.count, sliders);
  EXPECT_EQ(r.map.PathSegments.count, segments);
  EXPECT_EQ(r.map.ControlPoints.count, points);
  EXPECT_EQ(r.map.ErrorCount, errors);
}

TEST(Capacity, FullHitObjectsLeavesNoSliderBehind) {
  Capacities caps;
  caps.hit_objects = 2;
  const Parsed r = parse_hit_objects(
      "0,0,0,1,0\n"
      "0,0,1,2,0,B|1:1|L|2:2,1,1\n"
      "0,0,2,2,0,B|3:3|L|4:4,1,1\n"  // HitObjects full
      "0,0,3,1,0\n"
      "0,0,4,8,0,5\n",
      128, caps);
  expect_counts(r, 2, 1, 2, 2, 3);
  EXPECT_EQ(r.map.HitObjectGeneralPathCount + r.map.HitObjectFastPathCount, 5u);
}

TEST(Capacity, FullSlidersLeavesNoPointsOrSegments) {
  Capacities caps;
  caps.sliders = 1;
  const Parsed r = parse_hit_objects(
      "0,0,0,2,0,L|1:1,1,1\n"
      "0,0,1,2,0,B3|2:2|L|3:3,1,1\n"  // Sliders full
      "0,0,2,1,0\n",
      128, caps);
  expect_counts(r, 2, 1, 0, 1, 1);
  EXPECT_EQ(r.HitObjects()[1].Time, 2.0);
  EXPECT_EQ(r.HitObjects()[1].SliderIndex, -1);
}

TEST(Capacity, FullPathSegmentsTakesBackTheSegmentsOfTheLine) {
  Capacities caps;
  caps.path_segments = 3;
  const Parsed r = parse_hit_objects(
      "0,0,0,2,0,B|0:0|L|1:1,1,1\n"  // two segments
      "0,0,1,2,0,B|2:2|L|3:3,1,1\n"  // the second of its two does not fit
      "0,0,2,2,0,L|4:4|5:5,1,1\n"    // no segment needed
      "0,0,3,2,0,B4|6:6,1,1\n"       // one segment: the last slot
      "0,0,4,2,0,B4|7:7,1,1\n",      // none left
      128, caps);
  expect_counts(r, 3, 3, 3, 5, 2);
  const auto s = r.Sliders();
  EXPECT_EQ(s[1].FirstPoint, 2u);
  EXPECT_EQ(s[1].SegmentCount, 0u);
  EXPECT_EQ(s[2].FirstPoint, 4u);
  EXPECT_EQ(s[2].FirstSegment, 2u);
  EXPECT_EQ(r.PathSegments()[2].Degree, 4u);
  EXPECT_EQ(r.PathSegments()[2].PointCount, 1u);
  EXPECT_EQ(r.ControlPoints()[4].X, 6.0f);
}

TEST(Capacity, FullControlPointsTakesBackThePointsOfTheLine) {
  Capacities caps;
  caps.control_points = 5;
  const Parsed r = parse_hit_objects(
      "0,0,0,2,0,L|1:1|2:2|3:3,1,1\n"
      "0,0,1,2,0,L|4:4|5:5|6:6,1,1\n"  // the third point does not fit
      "0,0,2,2,0,L|7:7|8:8,1,1\n"      // fills the pool exactly
      "0,0,3,2,0,L|9:9,1,1\n"
      "0,0,4,2,0,B,1\n",  // needs no point
      14, caps);
  expect_counts(r, 3, 3, 0, 5, 2);
  EXPECT_EQ(r.ControlPoints()[3].X, 7.0f);
  EXPECT_EQ(r.ControlPoints()[4].X, 8.0f);
  EXPECT_EQ(r.Sliders()[2].PointCount, 0u);
  EXPECT_EQ(r.Sliders()[2].FirstPoint, 5u);
}

TEST(Capacity, NoRoomAtAll) {
  Capacities caps;
  caps.hit_objects = 0;
  caps.sliders = 0;
  caps.path_segments = 0;
  caps.control_points = 0;
  const Parsed r =
      parse_hit_objects("0,0,0,1,0\n0,0,0,2,0,B,1\n0,0,0,8,0,1\n0,0,0,128,0\n", 128, caps);
  expect_counts(r, 0, 0, 0, 0, 4);
}

TEST(Capacity, ObjectsStillFitWhenOnlyTheSliderPoolsAreFull) {
  Capacities caps;
  caps.sliders = 0;
  caps.control_points = 0;
  const Parsed r = parse_hit_objects("0,0,0,1,0\n0,0,0,2,0,B,1\n0,0,0,8,0,1\n", 14, caps);
  expect_counts(r, 2, 0, 0, 0, 1);
}

}  // namespace
}  // namespace tarn::test
