// Whole files: the section loop, its line rules, its counters and sections that occur twice.
#include <gtest/gtest.h>

#include <string>

#include "hit_objects_fixture.h"

namespace tarn::test {
namespace {

// Holds eight data lines, of which six are stored and two rejected; comments and blank lines count
// as neither. The run before the last line is an LF, a CRLF and a lone CR, three empty lines. Two
// tests share this text, so a line added here changes the counts expected below.
constexpr const char* kMixedFile =
    "osu file format v14\r\n"
    "\r\n"
    "[General]\r\n"
    "Mode: 0\r\n"
    "\r\n"
    "[HitObjects]\r\n"
    "256,192,1000,5,0,0:0:0:0:\r\n"  // circle, new combo
    "// a comment line\r\n"
    "   \t \r\n"
    "  // an indented comment\r\n"
    "100,100,1500,2,2,B|200:100|300:150,2,140,2|0|8,0:0|1:2|0:0,1:2:0:0:\r\n"
    "256,192,2000,12,0,3000,0:0:0:0:\r\n"                // spinner
    "64,192,3500,128,0,4000:0:0:0:0:\r\n"                // hold
    "  50 , 60 , 4000 , 1 , 8 , 0:0:0:0:custom.wav\r\n"  // spaces around every number
    "[oops\r\n"                                          // a data line, rejected
    "0,0,5000,0,0\r\n"                                   // no kind bit, rejected
    "\n\r\n\r"
    "10,20,6000,1,0";  // no final line end

TEST(HitObjectsSection, ReadsAMixedFile) {
  const Parsed r = parse(kMixedFile);
  ASSERT_EQ(r.map.HitObjects.count, 6u);
  EXPECT_EQ(r.map.Sliders.count, 1u);
  EXPECT_EQ(r.map.ControlPoints.count, 2u);
  // A path with a single plain curve letter is described by the slider itself and takes no segment
  // entry.
  EXPECT_EQ(r.map.PathSegments.count, 0u);
  EXPECT_EQ(r.map.ErrorCount, 2u);
  // Of the eight data lines only the one starting with a bracket fails within its five leading
  // fields. The line of type 0 is read first and rejected afterwards, so it counts here and as an
  // error. The sum is compared because the build decides which counter a line goes to.
  EXPECT_EQ(r.map.HitObjectGeneralPathCount + r.map.HitObjectFastPathCount, 7u);

  const auto o = r.HitObjects();
  EXPECT_EQ(o[0].Type, 5);
  EXPECT_EQ(o[0].NewCombo, 1);
  EXPECT_EQ(str(o[0].HitSample), "0:0:0:0:");
  EXPECT_EQ(o[1].SliderIndex, 0);
  EXPECT_EQ(o[1].HitSound, 2);
  EXPECT_EQ(o[1].NewCombo, 0);
  EXPECT_EQ(str(o[1].HitSample), "1:2:0:0:");
  EXPECT_EQ(o[2].EndTime, 3000.0);
  // Type 12 is 8 + 4: a spinner with the new combo bit set, so this combo comes from the line
  // itself.
  EXPECT_EQ(o[2].NewCombo, 1);
  EXPECT_EQ(o[3].EndTime, 4000.0);
  EXPECT_EQ(o[3].X, 64.0f);
  EXPECT_EQ(o[4].X, 50.0f);
  EXPECT_EQ(o[4].HitSound, 8);
  EXPECT_EQ(o[4].NewCombo, 0);  // a hold came between the spinner and this circle
  EXPECT_EQ(str(o[4].HitSample), " 0:0:0:0:custom.wav");  // the view keeps its spaces
  EXPECT_EQ(o[5].Time, 6000.0);
  EXPECT_EQ(o[5].Y, 20.0f);

  const Slider& s = r.Sliders()[0];
  EXPECT_EQ(s.CurveType, 'B');
  EXPECT_EQ(s.Slides, 2u);
  EXPECT_EQ(s.Length, 140.0);
  // Two slides have three edges, the start, the turn and the end, hence three entries in each
  // list. Both lists stay unsplit text.
  EXPECT_EQ(str(s.EdgeSounds), "2|0|8");
  EXPECT_EQ(str(s.EdgeSets), "0:0|1:2|0:0");
  EXPECT_EQ(r.ControlPoints()[1].Y, 150.0f);
}

TEST(HitObjectsSection, LineEndingsDoNotMatter) {
  EXPECT_EQ(differences_across_line_ends(kMixedFile), "");
}

TEST(HitObjectsSection, HeaderLinesEndTheSection) {
  const Parsed r = parse(
      "osu file format v14\n"
      "[HitObjects]\n"
      "0,0,0,1,0\n"
      " [Colours]\n"    // not a header: a rejected data line
      "[Colours] \t\n"  // a header with trailing blanks
      "Combo1: 1,2,3\n"
      "[HitObjects]\n"
      "0,0,1,1,0\n"
      "[]\n"  // a header naming no section
      "0,0,2,1,0\n",
      ParseHitObjects | ParseColours | ContinuePastUnknownSections);
  // The circles at times 0 and 1 are stored. The one at time 2 comes after the empty header, which
  // ends the section although it names none, so that line is neither stored nor counted as an
  // error.
  ASSERT_EQ(r.map.HitObjects.count, 2u);
  EXPECT_EQ(r.map.ErrorCount, 1u);
  EXPECT_EQ(r.HitObjects()[1].Time, 1.0);
}

// Combo state and array positions must carry over from one section to the next, even with another
// section between them.
TEST(HitObjectsSection, TwoSectionsAppendInFileOrder) {
  const Parsed r = parse(
      "osu file format v128\n"
      "[HitObjects]\n"
      "0,0,0,2,0,B|1:1|L|2:2,1,1\n"
      "0,0,10,8,0,20\n"  // a spinner ends the first section
      "[Events]\n"
      "2,100,200\n"
      "[HitObjects]\n"
      "0,0,30,1,0\n"  // still the first circle after that spinner
      "0,0,40,2,0,P|3:3|B2|4:4|5:5,1,1\n");
  ASSERT_EQ(r.map.HitObjects.count, 4u);
  const auto o = r.HitObjects();
  EXPECT_EQ(o[0].Time, 0.0);
  EXPECT_EQ(o[1].Time, 10.0);
  EXPECT_EQ(o[2].Time, 30.0);
  // Type 1 lacks the new combo bit, so this value can only come from the spinner that closed the
  // first section.
  EXPECT_EQ(o[2].NewCombo, 1);
  EXPECT_EQ(o[3].NewCombo, 0);
  EXPECT_EQ(o[3].SliderIndex, 1);
  ASSERT_EQ(r.map.Sliders.count, 2u);
  // The first slider used two points and two segments, so the second starts at index 2 in both
  // arrays. It adds three points and two segments, giving the totals of 5 and 4 below.
  EXPECT_EQ(r.Sliders()[1].FirstPoint, 2u);
  EXPECT_EQ(r.Sliders()[1].FirstSegment, 2u);
  EXPECT_EQ(r.Sliders()[1].SegmentCount, 2u);
  EXPECT_EQ(r.map.ControlPoints.count, 5u);
  EXPECT_EQ(r.map.PathSegments.count, 4u);
}

// In this version 3 file 24 is added to start and end times alike, so 100 becomes 124, and
// positions lose their fraction, so 1.9 becomes 1.
TEST(HitObjectsSection, OldFilesShiftEveryTime) {
  const Parsed r = parse(
      "osu file format v3\n"
      "[HitObjects]\n"
      "1.9,2.9,100,1,0\n"
      "0,0,100,8,0,50\n"
      "0,0,100,128,0,300:0:0:0:0:\n"
      "0,0,100,2,0,L|1.5:1.5,1,1\n");
  ASSERT_EQ(r.map.HitObjects.count, 4u);
  const auto o = r.HitObjects();
  EXPECT_EQ(o[0].Time, 124.0);
  EXPECT_EQ(o[0].EndTime, 124.0);
  EXPECT_EQ(o[0].X, 1.0f);
  // The written end, 50, shifts to 74, which is before the start at 124, so the start is used
  // instead.
  EXPECT_EQ(o[1].EndTime, 124.0);
  EXPECT_EQ(o[2].EndTime, 324.0);
  EXPECT_EQ(o[3].Time, 124.0);
  // A slider line carries no end time; the field stays 0, unshifted, and does not take the start
  // time as a circle's does.
  EXPECT_EQ(o[3].EndTime, 0.0);
  EXPECT_EQ(r.ControlPoints()[0].X, 1.0f);
}

// The counters start from nonzero presets, so a parse that reset them instead of adding would
// show.
TEST(HitObjectsSection, CountersOnlyGrow) {
  Beatmap preset{};
  preset.ErrorCount = 100;
  preset.HitObjectGeneralPathCount = 200;
  preset.HitObjectFastPathCount = 300;
  const Parsed r =
      parse(hit_objects_file("0,0,0,1,0\n0,0,0,1\n0,0,0,0,0\n"), ParseHitObjects, {}, preset);
  // The second line lacks its hit sound and the third has no kind bit: 100 + 2.
  EXPECT_EQ(r.map.ErrorCount, 102u);
  // The first and third lines have all five fields, so the presets 200 + 300 grow by 2.
  EXPECT_EQ(r.map.HitObjectGeneralPathCount + r.map.HitObjectFastPathCount, 502u);
}

// The circle is well formed, so only the missing section flag can keep it out.
TEST(HitObjectsSection, NotRequestedMeansNotRead) {
  const Parsed r = parse(hit_objects_file("0,0,0,1,0\n"), ParseGeneral);
  EXPECT_EQ(r.map.HitObjects.count, 0u);
  EXPECT_EQ(r.map.HitObjectGeneralPathCount, 0u);
}

}  // namespace
}  // namespace tarn::test
