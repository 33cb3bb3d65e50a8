// Slider tails: curve letters and degrees, control points, path segments, slides, length,
// edge sounds, edge sets and the slider hit sample.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hit_objects_fixture.h"

namespace tarn::test {
namespace {

// The slider tail goes after "x,y,time,2,0,".
Parsed parse_slider(std::string_view tail, int version = 14) {
  // The tail is copied into a std::string because a string_view cannot be added to one with +. The
  // newline ends the line, so a tail that stops early is cut by the line end and not by the end of
  // the input.
  return parse_hit_objects("0,0,1000,2,0," + std::string(tail) + "\n", version);
}

// One slider tail, the format version it is read under and whether the line must be stored. The
// version matters because the same tail can change outcome between 127 and 128.
struct TailCase {
  const char* tail;
  int version;
  bool stored;
};

// A failing case names its slider tail.
void PrintTo(const TailCase& c, std::ostream* os) {
  *os << "tail \"" << c.tail << "\" (format v" << c.version << ")";
}

// Empty because the fixture only carries the parameter; each TailCase becomes a test of its own,
// so one wrong tail does not hide the others.
class SliderTailAccept : public ::testing::TestWithParam<TailCase> {};

TEST_P(SliderTailAccept, StoredWholeOrNotAtAll) {
  const TailCase& c = GetParam();
  const Parsed r = parse_slider(c.tail, c.version);
  // The expected count of objects and of sliders. Its complement, 1 - n, is the expected error
  // count, so a line that is both stored and counted as an error fails, and so does one that
  // vanishes silently.
  const uint64_t n = c.stored ? 1 : 0;
  EXPECT_EQ(r.map.HitObjects.count, n);
  EXPECT_EQ(r.map.Sliders.count, n);
  EXPECT_EQ(r.map.ErrorCount, 1 - n);
  // Each line is counted by exactly one of the two paths, also when it is rejected. The sum is
  // checked because which path takes a given tail is not part of this test.
  EXPECT_EQ(r.map.HitObjectGeneralPathCount + r.map.HitObjectFastPathCount, 1u);
  // A tail can fail after some of its points were read, as with "L|1:1,1,100,0,0:0,x:0", so the
  // pools must be empty again after a rejection.
  if (!c.stored) {
    EXPECT_EQ(r.map.ControlPoints.count, 0u);
    EXPECT_EQ(r.map.PathSegments.count, 0u);
  }
}

// Limits are pinned by neighbouring values: 131072 passes and 131073 fails, 9000 slides pass and
// 9001 fail, degree 2147483647 passes and 2147483648 fails. When changing a limit, move both sides
// of its pair. Edge sets are checked for slides + 1 entries but never fewer than two, so a bad
// third entry passes with one slide and fails with two.
INSTANTIATE_TEST_SUITE_P(
    Tails, SliderTailAccept,
    ::testing::Values(
        TailCase{"L|100:100|200:100,1,100", 14, true}, TailCase{"B,1", 14, true},
        TailCase{"C|1:1,1", 14, true}, TailCase{"P|1:1|2:2|3:3,1,1", 14, true},
        TailCase{"X|1:1,1,100", 14, false}, TailCase{"b|1:1,1,100", 14, false},
        TailCase{"B", 14, false}, TailCase{"B,", 14, false},
        TailCase{"B|1:1", 14, false},  // the list runs to the line end
        TailCase{"B|1:1|", 14, false}, TailCase{"B|1:1,", 14, false},  // no slide count
        TailCase{"B|", 14, false}, TailCase{"B|1", 14, false}, TailCase{"B|1:", 14, false},
        TailCase{"B|:1,1", 14, false}, TailCase{"B|1,1,1", 14, false},
        TailCase{"B|1:1|,1,1", 14, false}, TailCase{"B||1:1,1,1", 14, false},
        TailCase{"B|1:1;1,1", 14, false}, TailCase{"L| 1 : 1 ,1,1", 14, true},
        TailCase{"L|131072:-131072,1,1", 14, true}, TailCase{"L|131073:0,1,1", 14, false},
        TailCase{"L|0:1e9,1,1", 14, false}, TailCase{"L|nan:0,1,1", 14, false},
        // Degrees after the first letter, in every version.
        TailCase{"B3|0:0|50:50,1,80", 14, true}, TailCase{"B3|0:0|50:50,1,80", 128, true},
        TailCase{"B0|0:0,1,80", 14, false}, TailCase{"B0|0:0,1,80", 128, false},
        TailCase{"B-1|0:0,1,80", 128, false}, TailCase{"B2147483647|0:0,1,1", 128, true},
        TailCase{"B2147483648|0:0,1,1", 128, false}, TailCase{"B3", 128, false},
        TailCase{"B 3|0:0,1,1", 128, false},
        TailCase{"L3|0:0,1,1", 128, false},  // only "B" carries a degree
        // Letters inside the list: segments from version 128, an error before it.
        TailCase{"B|0:0|100:0|L|100:100|200:200,1,300", 14, false},
        TailCase{"B|0:0|100:0|L|100:100|200:200,1,300", 127, false},
        TailCase{"B|0:0|100:0|L|100:100|200:200,1,300", 128, true},
        TailCase{"B|0:0|L,1,1", 128, false}, TailCase{"B|0:0|L", 128, false},
        TailCase{"B|0:0|L|", 128, false}, TailCase{"B|0:0|L|C|1:1,1,1", 128, false},
        TailCase{"B|0:0|L0|1:1,1,1", 128, false}, TailCase{"B|0:0|B0|1:1,1,1", 128, false},
        TailCase{"B|0:0|B7|1:1,1,1", 128, true}, TailCase{"B|0:0|X|1:1,1,1", 128, false},
        // Slides.
        TailCase{"L|1:1,0,1", 14, true}, TailCase{"L|1:1,-5,1", 14, true},
        TailCase{"L|1:1,9000,1", 14, true}, TailCase{"L|1:1,9001,1", 14, false},
        TailCase{"L|1:1,,1", 14, false}, TailCase{"L|1:1,1.5,1", 14, false},
        TailCase{"L|1:1,1;", 14, false},
        // Length.
        TailCase{"L|1:1,1,-50", 14, true}, TailCase{"L|1:1,1,131072", 14, true},
        TailCase{"L|1:1,1,131073", 14, false}, TailCase{"L|1:1,1,", 14, false},
        TailCase{"L|1:1,1,abc", 14, false}, TailCase{"L|1:1,1,100;", 14, false},
        TailCase{"L|1:1,1,100,", 14, true},
        // Edge sounds are not validated; edge sets are, entry by entry.
        TailCase{"L|1:1,1,100,anything goes|x", 14, true},
        TailCase{"L|1:1,1,100,2|0,0:0|1:2", 14, true},
        TailCase{"L|1:1,1,100,2|0,0:0|1:1|x", 14, true},   // two entries for one slide
        TailCase{"L|1:1,2,100,2|0,0:0|1:1|x", 14, false},  // three for two
        TailCase{"L|1:1,0,100,2|0,0:0|x", 14, false},      // at least two entries
        TailCase{"L|1:1,1,100,2|0,3", 14, false},          // one number is not enough
        TailCase{"L|1:1,1,100,2|0,||", 14, true},          // empty entries pass
        TailCase{"L|1:1,1,100,2|0,|x", 14, false},
        TailCase{"L|1:1,1,100,2|0,0:0|0:0:0:0:file.wav", 14, true},
        // The slider hit sample: two fields validated.
        TailCase{"L|1:1,1,100,0,0:0,0:0:abc", 14, true},
        TailCase{"L|1:1,1,100,0,0:0,1:2:", 14, true}, TailCase{"L|1:1,1,100,0,0:0,1", 14, false},
        TailCase{"L|1:1,1,100,0,0:0,x:0", 14, false},
        TailCase{"L|1:1,1,100,0,0:0,0:0:0:0:,more,fields", 14, true}));

TEST(SliderPath, StoresOneLinearSlider) {
  const Parsed r = parse_slider("L|100:100|200:100,1,100");
  ASSERT_EQ(r.map.Sliders.count, 1u);
  const Slider& s = r.Sliders()[0];
  EXPECT_EQ(s.CurveType, 'L');
  EXPECT_EQ(s.FirstPoint, 0u);
  EXPECT_EQ(s.PointCount, 2u);
  // A path with a single letter and no degree gets no segment records; CurveType and the point
  // range already describe it.
  EXPECT_EQ(s.SegmentCount, 0u);
  EXPECT_EQ(s.Slides, 1u);
  EXPECT_EQ(s.Length, 100.0);
  EXPECT_EQ(s.EdgeSounds.length, 0u);
  EXPECT_EQ(s.EdgeSets.length, 0u);
  ASSERT_EQ(r.map.ControlPoints.count, 2u);
  EXPECT_EQ(r.ControlPoints()[0].X, 100.0f);
  EXPECT_EQ(r.ControlPoints()[1].X, 200.0f);
  EXPECT_EQ(r.ControlPoints()[1].Y, 100.0f);
  const HitObject& o = r.HitObjects()[0];
  EXPECT_EQ(o.SliderIndex, 0);
  // A slider line carries no end time, so the field stays 0 here even though the slider has a
  // length.
  EXPECT_EQ(o.EndTime, 0.0);
  EXPECT_EQ(o.HitSample.length, 0u);
}

// Out-of-range values that are accepted are stored adjusted: slide counts of 0 and -5 become 1,
// and a length of -50 becomes 0. A missing length also reads as 0.
TEST(SliderPath, SlidesAndLength) {
  struct Case {
    const char* tail;
    uint32_t slides;
    double length;
  };
  for (const Case& c :
       {Case{"L|1:1,0,10", 1, 10}, Case{"L|1:1,-5,10", 1, 10}, Case{"L|1:1,9000,10", 9000, 10},
        Case{"L|1:1,3,-50", 3, 0.0}, Case{"L|1:1,3,-0", 3, 0.0}, Case{"L|1:1,2", 2, 0.0},
        Case{"L|1:1,2,12.5", 2, 12.5}, Case{"L|1:1, 2 , 1e2 ", 2, 100}}) {
    const Parsed r = parse_slider(c.tail);
    ASSERT_EQ(r.map.Sliders.count, 1u) << c.tail;
    EXPECT_EQ(r.Sliders()[0].Slides, c.slides) << c.tail;
    EXPECT_EQ(r.Sliders()[0].Length, c.length) << c.tail;
    // Needed beside the comparison above, since -0.0 == 0.0 holds: without it a "-0" length stored
    // with its sign would go unnoticed.
    EXPECT_FALSE(std::signbit(r.Sliders()[0].Length)) << c.tail;
  }
}

TEST(SliderPath, CutsEdgeSoundsEdgeSetsAndHitSample) {
  // Two slides give three edge set entries, all valid here. The hit sample ends at its first ",",
  // so "extra" and "fields" are dropped without an error.
  const Parsed r = parse_slider("B|1:1,2,100,2|0|8,0:0|1:0|0:3,1:2:0:0:,extra,fields");
  ASSERT_EQ(r.map.Sliders.count, 1u);
  const Slider& s = r.Sliders()[0];
  EXPECT_EQ(str(s.EdgeSounds), "2|0|8");
  EXPECT_EQ(str(s.EdgeSets), "0:0|1:0|0:3");
  EXPECT_EQ(str(r.HitObjects()[0].HitSample), "1:2:0:0:");
  // Equal text would also hold for a copy; this checks where the bytes lie.
  EXPECT_TRUE(points_into_input(r, s.EdgeSounds));
  EXPECT_TRUE(points_into_input(r, s.EdgeSets));

  // The line may end right after the edge sounds: the edge sets are then empty and the slider is
  // still stored.
  const Parsed two = parse_slider("B|1:1,1,100,2|0");
  ASSERT_EQ(two.map.Sliders.count, 1u);
  EXPECT_EQ(str(two.Sliders()[0].EdgeSounds), "2|0");
  EXPECT_EQ(two.Sliders()[0].EdgeSets.length, 0u);
}

// Truncation goes toward zero, neither down nor to the nearest: -2.9 becomes -2 and -0.5 becomes
// 0. Versions 127 and 128 are the two sides of the switch, and 128 keeps the fractions.
TEST(SliderPath, PositionsTruncatedUpToVersion127) {
  const Parsed old = parse_slider("L|1.9:-2.9|-0.5:3,1,1", 127);
  ASSERT_EQ(old.map.ControlPoints.count, 2u);
  EXPECT_EQ(old.ControlPoints()[0].X, 1.0f);
  EXPECT_EQ(old.ControlPoints()[0].Y, -2.0f);
  EXPECT_EQ(old.ControlPoints()[1].X, 0.0f);
  const Parsed fresh = parse_slider("L|1.9:-2.9|-0.5:3,1,1", 128);
  ASSERT_EQ(fresh.map.ControlPoints.count, 2u);
  EXPECT_EQ(fresh.ControlPoints()[0].X, 1.9f);
  EXPECT_EQ(fresh.ControlPoints()[0].Y, -2.9f);
  EXPECT_EQ(fresh.ControlPoints()[1].X, -0.5f);
}

// The expected form of one path segment. The degree counts only when has_degree is nonzero;
// otherwise the 0 written there is a filler.
struct SegmentRecord {
  char type;
  uint32_t degree;
  int has_degree;
  uint32_t first_point;
  uint32_t point_count;
};

// Expects a map with exactly one slider, so that the whole segment pool belongs to it and can be
// compared from index 0. The ASSERT lines leave only this helper, and the calling test goes on.
void expect_segments(const Parsed& r, const std::vector<SegmentRecord>& expected) {
  ASSERT_EQ(r.map.Sliders.count, 1u);
  ASSERT_EQ(r.Sliders()[0].SegmentCount, expected.size());
  ASSERT_EQ(r.map.PathSegments.count, expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const PathSegment& s = r.PathSegments()[i];
    EXPECT_EQ(s.Type, expected[i].type) << i;
    EXPECT_EQ(s.HasDegree, expected[i].has_degree) << i;
    // Degree is compared only for segments that carry one, so its value in the others is left
    // open.
    if (s.HasDegree) {
      EXPECT_EQ(s.Degree, expected[i].degree) << i;
    }
    EXPECT_EQ(s.FirstPoint, expected[i].first_point) << i;
    EXPECT_EQ(s.PointCount, expected[i].point_count) << i;
  }
}

TEST(SliderPath, SegmentsFromVersion128) {
  // Neighbouring segments share a point: "B" covers points 0 to 2, where point 2 is the first one
  // after "L", and "L" covers points 2 and 3. The counts 3 and 2 therefore add up to 5 over 4
  // stored points.
  const Parsed r = parse_slider("B|0:0|100:0|L|100:100|200:200,1,300", 128);
  EXPECT_EQ(r.map.ControlPoints.count, 4u);
  EXPECT_EQ(r.Sliders()[0].CurveType, 'B');
  expect_segments(r, {{'B', 0, 0, 0, 3}, {'L', 0, 0, 2, 2}});

  // A degree alone is enough for a segment record from version 128. Version 14 accepts the same
  // tail but stores no record, and without a degree a single letter gives none in 128 either.
  expect_segments(parse_slider("B3|0:0|50:50,1,80", 128), {{'B', 3, 1, 0, 2}});
  expect_segments(parse_slider("B3|0:0|50:50,1,80", 14), {});
  expect_segments(parse_slider("B2,1", 128), {{'B', 2, 1, 0, 0}});
  expect_segments(parse_slider("B|0:0|100:0,1,80", 128), {});
  // With points 0 to 3, "P" takes 0 and 1, "B7" takes 1 to 3, and "C" takes only 3, as no later
  // segment lends it a point.
  expect_segments(parse_slider("P|0:0|B7|1:1|2:2|C|3:3,1,1", 128),
                  {{'P', 0, 0, 0, 2}, {'B', 7, 1, 1, 3}, {'C', 0, 0, 3, 1}});
  // A letter right after the first one: the first segment holds only the shared point.
  expect_segments(parse_slider("B|L|0:0|1:1,1,1", 128), {{'B', 0, 0, 0, 1}, {'L', 0, 0, 0, 2}});
}

TEST(SliderPath, SecondSliderContinuesThePools) {
  const Parsed r = parse_hit_objects(
      "0,0,0,2,0,B|0:0|L|1:1|2:2,1,1\n"
      "0,0,1,2,0,L|5:5|6:6|7:7,1,1\n"
      "0,0,2,2,0,B|0:0|1:1|C|2:2|3:3,1,1\n",
      128);
  // The three sliders add 3, 3 and 4 points and 2, 0 and 2 segments, which gives the pool totals
  // of 10 and 4.
  ASSERT_EQ(r.map.Sliders.count, 3u);
  EXPECT_EQ(r.map.ControlPoints.count, 10u);
  EXPECT_EQ(r.map.PathSegments.count, 4u);
  const auto s = r.Sliders();
  EXPECT_EQ(s[1].FirstPoint, 3u);
  EXPECT_EQ(s[1].PointCount, 3u);
  // A slider without segments still records the pool position reached so far, so the third slider
  // starts at 2 as well.
  EXPECT_EQ(s[1].FirstSegment, 2u);
  EXPECT_EQ(s[1].SegmentCount, 0u);
  EXPECT_EQ(s[2].FirstPoint, 6u);
  EXPECT_EQ(s[2].FirstSegment, 2u);
  EXPECT_EQ(s[2].SegmentCount, 2u);
  EXPECT_EQ(r.PathSegments()[3].FirstPoint, 2u);  // relative to the slider
  EXPECT_EQ(r.HitObjects()[2].SliderIndex, 2);
  EXPECT_EQ(r.ControlPoints()[6].X, 0.0f);
}

TEST(SliderPath, RejectedSliderLeavesNoPointsBehind) {
  const Parsed r = parse_hit_objects(
      "0,0,0,2,0,L|1:1|2:2,1,1\n"
      "0,0,0,2,0,B|5:5|6:6|7:7|L|8:8,1,1,0,x\n"  // fails only at its edge sets
      "0,0,0,2,0,L|3:3,1,1\n",
      128);
  // The rejected line had already read four points and two letters. Were they kept, the last
  // slider would start at point 6; it must start at 2, right after the first slider's two points.
  ASSERT_EQ(r.map.Sliders.count, 2u);
  EXPECT_EQ(r.map.ErrorCount, 1u);
  EXPECT_EQ(r.map.PathSegments.count, 0u);
  ASSERT_EQ(r.map.ControlPoints.count, 3u);
  EXPECT_EQ(r.ControlPoints()[2].X, 3.0f);
  EXPECT_EQ(r.Sliders()[1].FirstPoint, 2u);
  // Object 1 comes from the third line: the rejected one uses up neither an object nor a slider
  // index.
  EXPECT_EQ(r.HitObjects()[1].SliderIndex, 1);
}

}  // namespace
}  // namespace tarn::test
