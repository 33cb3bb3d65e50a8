// The sized parse must store exactly what a parse with unlimited room stores: same counts, same
// elements, no rejection for lack of capacity. Until a section's parser is in place its counts
// are 0 on both sides; the comparisons become meaningful as the parsers arrive.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engines.h"

namespace tarn::test {
namespace {

template <typename T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
bool same(StrView a, StrView b) { return a.length == b.length && a.data == b.data; }
bool same(const BreakPeriod& a, const BreakPeriod& b) {
  return same_bits(a.StartTime, b.StartTime) && same_bits(a.EndTime, b.EndTime);
}
bool same(ComboColour a, ComboColour b) { return a == b; }
bool same(double a, double b) { return same_bits(a, b); }
bool same(const TimingPoint& a, const TimingPoint& b) {
  return same_bits(a.Time, b.Time) && same_bits(a.BeatLength, b.BeatLength) && a.Meter == b.Meter &&
         a.SampleSet == b.SampleSet && a.SampleIndex == b.SampleIndex && a.Volume == b.Volume &&
         a.Uninherited == b.Uninherited && a.Effects == b.Effects;
}
bool same(const HitObject& a, const HitObject& b) {
  return same_bits(a.X, b.X) && same_bits(a.Y, b.Y) && a.Type == b.Type &&
         a.HitSound == b.HitSound && same_bits(a.Time, b.Time) && same_bits(a.EndTime, b.EndTime) &&
         a.SliderIndex == b.SliderIndex && a.NewCombo == b.NewCombo &&
         a.ComboOffset == b.ComboOffset && same(a.HitSample, b.HitSample);
}
bool same(const Slider& a, const Slider& b) {
  return a.FirstPoint == b.FirstPoint && a.PointCount == b.PointCount &&
         a.FirstSegment == b.FirstSegment && a.SegmentCount == b.SegmentCount &&
         a.Slides == b.Slides && a.CurveType == b.CurveType && same_bits(a.Length, b.Length) &&
         same(a.EdgeSounds, b.EdgeSounds) && same(a.EdgeSets, b.EdgeSets);
}
bool same(const PathSegment& a, const PathSegment& b) {
  return a.Type == b.Type && a.HasDegree == b.HasDegree && (!a.HasDegree || a.Degree == b.Degree) &&
         a.FirstPoint == b.FirstPoint && a.PointCount == b.PointCount;
}
bool same(const ControlPoint& a, const ControlPoint& b) {
  return same_bits(a.X, b.X) && same_bits(a.Y, b.Y);
}

template <typename T>
void expect_same_array(const char* name, std::span<const T> sized, const OutArray<T>& huge) {
  ASSERT_EQ(sized.size(), huge.count) << name;
  for (uint64_t i = 0; i < huge.count; ++i)
    ASSERT_TRUE(same(sized[i], huge.data[i])) << name << " element " << i;
}

// Parses `text` both ways on every runnable build and compares.
void expect_nothing_dropped(std::string_view text, const std::string& label) {
  SCOPED_TRACE(label);
  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    const HugeParse huge = parse_huge(engine, text);
    // The sized parse reads the same bytes, so even the views must be identical.
    const ParsedBeatmap sized = engine.parse_borrowed(std::span<const unsigned char>(huge.input));
    const RecordFields& s = sized.record();
    const Beatmap& h = huge.record;
    EXPECT_EQ(s.ErrorCount, h.ErrorCount);
    EXPECT_EQ(s.UnhandledEventCount, h.UnhandledEventCount);
    EXPECT_EQ(s.HitObjectFastPathCount, h.HitObjectFastPathCount);
    EXPECT_EQ(s.HitObjectGeneralPathCount, h.HitObjectGeneralPathCount);
    EXPECT_EQ(s.FormatVersion, h.FormatVersion);
    expect_same_array("Breaks", sized.breaks(), h.Breaks);
    expect_same_array("ComboColours", sized.combo_colours(), h.ComboColours);
    expect_same_array("TimingPoints", sized.timing_points(), h.TimingPoints);
    expect_same_array("HitObjects", sized.hit_objects(), h.HitObjects);
    expect_same_array("Sliders", sized.sliders(), h.Sliders);
    expect_same_array("PathSegments", sized.path_segments(), h.PathSegments);
    expect_same_array("ControlPoints", sized.control_points(), h.ControlPoints);
    expect_same_array("VelocityPresets", sized.velocity_presets(), h.VelocityPresets);
    // And the bounds hold by construction, not by luck.
    const Capacities& c = sized.survey().capacities;
    EXPECT_LE(h.HitObjects.count, c.hit_objects);
    EXPECT_LE(h.ControlPoints.count, c.control_points);
    EXPECT_LE(h.PathSegments.count, c.path_segments);
  }
}

std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// A slider line with `points` control points; with `letters`, every other point opens a new
// segment (a format-128 multi-segment path).
std::string slider_line(int points, bool letters) {
  std::string line = "100,100,1000,2,0,B";
  for (int i = 0; i < points; ++i) {
    if (letters && i > 0 && i % 2 == 0) line += (i % 4 == 0) ? "|L" : "|B3";
    line += "|" + std::to_string(i % 500) + ":" + std::to_string((i * 7) % 380);
  }
  return line + ",1,100";
}

TEST(Sizing, AdversarialInputsStoreWhatUnlimitedRoomStores) {
  const std::string v14 = "osu file format v14\n";
  const std::string v128 = "osu file format v128\n";
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"byte-order mark only", "\xEF\xBB\xBF"},
      {"byte-order mark before the header", "\xEF\xBB\xBF[HitObjects]\n256,192,1000,1,0\n"},
      {"shortest element lines",
       v14 + "[Events]\n2,0,0\n[TimingPoints]\n0,0\n[Colours]\nCombo1:0,0,0\n"
             "[HitObjects]\n0,0,0,1,0\n0,0,0,2,0,B,1\n"},
      {"no terminator after the last line", v14 + "[HitObjects]\n256,192,1000,1,0"},
      {"CR-only line ends",
       "osu file format v14\r[TimingPoints]\r0,500\r100,500\r[HitObjects]\r1,1,1,1,0\r2,2,2,1,0"},
      {"mixed line ends",
       "osu file format v14\r\n[HitObjects]\r1,1,1,1,0\n2,2,2,1,0\r\n\r\n3,3,3,1,0\n\r4,4,4,1,0"},
      {"a slider with 3000 points", v14 + "[HitObjects]\n" + slider_line(3000, false) + "\n"},
      {"a format-128 slider with 1500 segments",
       v128 + "[HitObjects]\n" + slider_line(3000, true) + "\n"},
      {"a version-128 slider with a degree and letters only",
       v128 + "[HitObjects]\n0,0,0,2,0,B3|L|1:1|B|2:2|P|3:3|C|4:4,1,10\n"},
      {"many bars outside slider paths", v14 + "[HitObjects]\n" +
                                             repeat("0,0,0,2,0,B|1:1,1,1,||||||||,0:0\n", 50) +
                                             repeat("|||||||||||||||||||||||||||||||\n", 20)},
      {"sliders whose edge sets hold bars",
       v14 + "[HitObjects]\n" +
           repeat("0,0,0,2,0,L|1:1|2:2,3,90,2|0|2|0,0:0|0:0|1:0|0:0,0:0:0:0:\n", 40)},
      {"many sections, repeated",
       v14 + repeat("[HitObjects]\n1,1,1,1,0\n[TimingPoints]\n0,500\n[Events]\n2,100,200\n"
                    "[Colours]\nCombo1: 1,2,3\n[Editor]\nVelocityPresets: 1,2\n[Foo]\n"
                    "1,1,1,1,0\n",
                    60)},
      {"headers with trailing blanks name no section",
       v14 + "[HitObjects] \n1,1,1,1,0\n[HitObjects]\t\n2,2,2,1,0\n[HitObjects]\n3,3,3,1,0\n"},
      {"a header-looking line with a leading space",
       v14 + "[Events]\n [HitObjects]\n1,1,1,1,0\n[HitObjects]\n2,2,2,1,0\n"},
      {"velocity presets: many items, then a second line",
       v14 + "[Editor]\nVelocityPresets: " + repeat("1.5,", 200) +
           "2\nVelocityPresets: " + repeat(" 0.25 ,", 30) + "\n"},
      {"velocity presets in the wrong section", v14 + "[Difficulty]\nVelocityPresets: 1,2,3,4,5\n"},
      {"velocity presets with empty items", v14 + "[Editor]\nVelocityPresets: ,,,,,,,,1\n"},
      {"many combo colours", v14 + "[Colours]\n" + repeat("Combo1 : 255,128,0\n", 30)},
      {"many breaks", v14 + "[Events]\n" + repeat("2,100,200\nBreak,300,400\n", 100)},
      {"timing points at the shortest", v14 + "[TimingPoints]\n" + repeat("1,1\n", 300)},
      {"a version-4 file", "osu file format v4\n[HitObjects]\n1,1,1,1,0\n[Events]\n2,1,2\n"},
  };
  for (const auto& c : cases) expect_nothing_dropped(c.text, c.label);
}

// Random files built from fragments of every section, with random line ends.
TEST(Sizing, RandomFilesStoreWhatUnlimitedRoomStores) {
  const char* headers[] = {"[General]", "[Editor]",       "[Metadata]", "[Difficulty]",
                           "[Events]",  "[TimingPoints]", "[Colours]",  "[HitObjects]",
                           "[Other]",   "[HitObjects] "};
  const char* lines[] = {
      "256,192,1000,1,0",
      "256,192,1000,5,0,0:0:0:0:",
      "100,100,2000,2,0,B|200:200|300:100,1,140",
      "100,100,2000,2,0,B|200:200|L|300:100|400:100,2,140,2|0|2,0:0|0:0|0:0,0:0:0:0:",
      "0,0,0,2,0,P|1:1|2:2|3:3|4:4|5:5|6:6,1,1",
      "256,192,3000,12,0,4000",
      "64,192,4500,128,0,5000:0:0:0:0:",
      "1000,500,4,2,1,60,1,0",
      "1000,-100",
      "2,100,200",
      "0,0,\"bg.jpg\",0,0",
      "Sprite,Background,Centre,\"a.png\",320,240",
      "Combo1 : 255,128,0",
      "Combo9: 1,2,3",
      "VelocityPresets: 0.5,1,1.5,2,3",
      "ApproachRate: 9",
      "Title: x|y|z",
      "|||:|||",
      "// comment",
      "   ",
      "osu file format v128",
      "osu file format v3",
      "[oops",
  };
  const char* ends[] = {"\n", "\r\n", "\r", "\n\n"};
  std::mt19937 random(20261215);
  for (int file = 0; file < 150; ++file) {
    std::string text;
    if (random() % 2) text = random() % 2 ? "osu file format v14\n" : "osu file format v128\n";
    const int count = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      const bool header = random() % 6 == 0;
      text += header ? headers[random() % std::size(headers)] : lines[random() % std::size(lines)];
      if (i + 1 < count || random() % 2) text += ends[random() % std::size(ends)];
    }
    expect_nothing_dropped(text, "random file " + std::to_string(file));
  }
}

// The bounds themselves, on inputs whose answer is known without any parser.
TEST(Sizing, BoundsFollowTheSectionsAndTheLineShapes) {
  const std::string text =
      "\xEF\xBB\xBF"
      "osu file format v14\n"
      "0,0,0,1,0\n"  // preamble: no element
      "[HitObjects]\r"
      "0,0,0,1,0\r"                      // 9 bytes: an object, not a slider
      "0,0,0,1,0,0:0:0:0:|\r"            // 5 commas: not a slider, and its bar is not a point
      "0,0,0,2,0,B,1\r\n"                // 13 bytes: may be a slider
      "1,1,1,2,0,B|1:1|2:2|L|3:3,1,1\n"  // 4 bars
      "0,0,0,1\n"                        // too short for an object
      "[HitObjects] \n"                  // names no section
      "0,0,0,1,0\n"
      "[Editor]\n"
      "VelocityPresets: 1,2,3,4,5\n"
      "[Events]\n2,0,0\n2,0\n"
      "[TimingPoints]\n0,0\n0\n"
      "[Colours]\nCombo1:0,0,0\nCombo1:0,0\n";
  const Survey s = survey({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
  EXPECT_EQ(s.capacities.hit_objects, 4u);
  EXPECT_EQ(s.capacities.sliders, 2u);
  EXPECT_EQ(s.capacities.control_points, 4u);
  EXPECT_EQ(s.capacities.path_segments, 2u + 4u / 2);
  EXPECT_EQ(s.capacities.velocity_presets, 5u);
  EXPECT_EQ(s.capacities.breaks, 1u);
  EXPECT_EQ(s.capacities.timing_points, 1u);
  EXPECT_EQ(s.capacities.combo_colours, 1u);
  EXPECT_TRUE(s.version_line);
  EXPECT_EQ(s.headers, 6u);
  EXPECT_EQ(s.lines, 21u);

  const Survey empty = survey({});
  EXPECT_EQ(empty.capacities.velocity_presets, 3u);  // room for the default presets
  EXPECT_EQ(empty.capacities.hit_objects, 0u);
  EXPECT_FALSE(empty.looks_like_beatmap());

  const std::string comment = "// osu file format v14\n[x]\n";
  const Survey commented =
      survey({reinterpret_cast<const unsigned char*>(comment.data()), comment.size()});
  EXPECT_FALSE(commented.version_line);
  EXPECT_TRUE(commented.looks_like_beatmap());
}

}  // namespace
}  // namespace tarn::test
