// The writer's layout promises on small files (what is copied, where new lines go, line ends and
// the byte-order mark), the text of a record made from scratch, and every refused edit beside
// one that is accepted, so that a refusal cannot pass for the wrong reason.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "engines.h"
#include "tarn/editable.hpp"
#include "tarn/writer.hpp"

namespace tarn::test {
namespace {

// The base of every layout case. It has a byte-order mark, CRLF line ends, an unknown key, a
// comment, an unhandled sprite, a rejected object line and a last line without a line end, which
// must all survive edits elsewhere. It lacks ApproachRate, [Colours] and [Editor], which cases
// below add. Changing a line here can break the strings that with() looks for.
constexpr std::string_view kMap =
    "\xEF\xBB\xBFosu file format v14\r\n"
    "\r\n"
    "[General]\r\n"
    "AudioFilename: a.mp3\r\n"
    "Unknown: kept\r\n"
    "\r\n"
    "[Metadata]\r\n"
    "Title:Old\r\n"
    "// a comment\r\n"
    "\r\n"
    "[Difficulty]\r\n"
    "OverallDifficulty:8\r\n"
    "\r\n"
    "[Events]\r\n"
    "0,0,\"bg.jpg\",0,0\r\n"
    "Sprite,Foreground,Centre,\"x.png\",320,240\r\n"
    "2,1000,2000\r\n"
    "\r\n"
    "[TimingPoints]\r\n"
    "0,500,4,2,0,60,1,0\r\n"
    "\r\n"
    "[HitObjects]\r\n"
    "256,192,1000,1,0,0:0:0:0:\r\n"
    "not an object\r\n"
    "100,100,1500,2,0,B|200:200|300:100,1,150\r\n"
    "64,192,2000,1,0";

// kMap with each (old, new) replacement made once.
std::string with(std::initializer_list<std::pair<std::string_view, std::string_view>> changes) {
  // Changes are made in the order given, each on the result of the one before and at the first
  // match only, so every old text must be long enough to find the intended line.
  std::string s(kMap);
  for (const auto& [from, to] : changes) {
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // replace() throws when given npos. The guard lets a mistyped pattern show up as a failed
    // expectation that names it.
    if (at != std::string::npos) s.replace(at, from.size(), to);
  }
  return s;
}

// One edit and the complete file expected after it, so that an unwanted change anywhere in the
// text fails the case.
struct LayoutCase {
  const char* name;
  std::function<void(EditableBeatmap&)> edit;
  std::string expected;
};

TEST(Writer, RewritesOnlyWhatChangedAndPutsNewLinesWhereTheyBelong) {
  // A plain circle at 320,240 and time 1200. It has no hit sample, so its line ends after the
  // fifth column: 320,240,1200,1,0.
  const HitObject circle{320, 240, 1, 0, 1200, 1200, -1, 0, 0, {0, nullptr}};
  const LayoutCase cases[] = {
      {"nothing", [](EditableBeatmap&) {}, std::string(kMap)},
      {"a text setting keeps its line's key and spacing",
       [](EditableBeatmap& m) { m.set_text(m.fields.Title, "New"); },
       with({{"Title:Old", "Title:New"}})},
      {"a key the file lacks goes at the end of its section",
       [](EditableBeatmap& m) { m.fields.ApproachRate = 9.5; },
       with({{"OverallDifficulty:8\r\n", "OverallDifficulty:8\r\nApproachRate:9.5\r\n"}})},
      {"the approach rate follows a changed difficulty unless it was set",
       [](EditableBeatmap& m) {
         // The file has no ApproachRate line, and the reader then takes the rate from
         // OverallDifficulty. With both at 7, reading back gives 7 without a new line, so only the
         // difficulty's line changes. The case before sets 9.5, which cannot be derived from 8 and
         // needs a line.
         m.fields.OverallDifficulty = 7;
         m.fields.ApproachRate = 7;
       },
       with({{"OverallDifficulty:8", "OverallDifficulty:7"}})},
      {"a section the file lacks comes in the usual order",
       [](EditableBeatmap& m) { m.combo_colours.push_back(0xFF8000); },
       with({{"[HitObjects]", "[Colours]\r\nCombo1 : 255,128,0\r\n\r\n[HitObjects]"}})},
      {"a removed element loses its line; rejected lines stay",
       [](EditableBeatmap& m) { m.hit_objects.erase(m.hit_objects.begin()); },
       with({{"256,192,1000,1,0,0:0:0:0:\r\n", ""}})},
      {"an inserted element's line goes where it stands",
       [&](EditableBeatmap& m) { m.hit_objects.insert(m.hit_objects.begin() + 1, circle); },
       with({{"not an object\r\n", "320,240,1200,1,0\r\nnot an object\r\n"}})},
      {"after a last line without a line end",
       [&](EditableBeatmap& m) { m.hit_objects.push_back(circle); },
       with({{"64,192,2000,1,0", "64,192,2000,1,0\r\n320,240,1200,1,0\r\n"}})},
      {"a shift rewrites every timed line and nothing else",
       [](EditableBeatmap& m) { m.shift_times(25); },
       with({{"2,1000,2000", "2,1025,2025"},
             {"0,500,4,2,0,60,1,0", "25,500,4,2,0,60,1,0"},
             {"256,192,1000,1,0,0:0:0:0:", "256,192,1025,1,0,0:0:0:0:"},
             {"100,100,1500,2,0,B|200:200|300:100,1,150",
              "100,100,1525,2,0,B|200:200|300:100,1,150"},
             {"64,192,2000,1,0", "64,192,2025,1,0"}})},
      {"a background keeps the other columns of its line",
       [](EditableBeatmap& m) { m.set_text(m.fields.BackgroundFile, " new bg.png"); },
       with({{"0,0,\"bg.jpg\",0,0", "0,0,\" new bg.png\",0,0"}})},
      {"velocity presets go to a new [Editor] section",
       [](EditableBeatmap& m) {
         // The new section goes between [General] and [Metadata], with a blank line after it like
         // its neighbours.
         m.velocity_presets = {0.5, 1};
       },
       with({{"[Metadata]", "[Editor]\r\nVelocityPresets: 0.5,1\r\n\r\n[Metadata]"}})},
      {"slider points keep whole positions",
       [](EditableBeatmap& m) {
         // control_points leaves out the slider's head, so index 1 is 300:100. The position stays
         // whole, as version 14 needs, while the length may have a fraction.
         m.control_points[1].X = 250;
         m.sliders[0].Length = 160.25;
       },
       with({{"B|200:200|300:100,1,150", "B|200:200|250:100,1,160.25"}})},
  };
  for (const Engine& engine : runnable_engines()) {
    const ParsedBeatmap parsed = engine.parse_borrowed(kMap);
    for (const LayoutCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Each case starts from a fresh copy of the same parsed record, so edits do not add up from
      // one case to the next.
      EditableBeatmap map = EditableBeatmap::from(parsed);
      c.edit(map);
      EXPECT_EQ(write(map, engine.descriptor()), c.expected);
    }
  }
}

TEST(Writer, OldVersionsTakeTheTimeOffsetBackOff) {
  // Files of this version are read with 24 ms added to their times. The timing point has just two
  // columns, so the rewritten line shows which defaults fill the rest.
  const std::string old =
      "osu file format v4\n[General]\nPreviewTime: 100\n[TimingPoints]\n"
      "0,500\n[HitObjects]\n10,20,1000,1,0\n";
  for (const Engine& engine : runnable_engines()) {
    const ParsedBeatmap parsed = engine.parse_borrowed(old);
    // 1000 in the file plus the offset of 24.
    ASSERT_EQ(parsed.hit_objects()[0].Time, 1024);
    EditableBeatmap map = EditableBeatmap::from(parsed);
    map.shift_times(1);
    // The record holds 1025 after the shift, and the writer takes 24 off again: 1001. Writing the
    // record's own value would move the map by 24 ms on each round trip. The timing line is
    // written with all eight columns once it is touched, and the LF line ends are kept.
    EXPECT_EQ(write(map, engine.descriptor()),
              "osu file format v4\n[General]\nPreviewTime: 101\n[TimingPoints]\n1,500,4,0,0,100,1,"
              "0\n[HitObjects]\n10,20,1001,1,0\n");
  }
}

TEST(Writer, ARecordFromScratchIsWrittenWholeAndReadsBack) {
  for (const Engine& engine : runnable_engines()) {
    EditableBeatmap map;
    map.set_text(map.fields.Title, "Made here");
    // Needed for what follows: fractional positions and sliders of several path segments are
    // refused below version 128.
    map.fields.FormatVersion = 128;
    map.timing_points.push_back({0, 500, 4, 1, 0, 100, true, 0});
    map.hit_objects.push_back({10.5f, 20.25f, 5, 0, 100, 100, -1, 1, 0, {0, nullptr}});
    // The segments share a point: the first covers points 0 and 1, the second starts at point 1
    // and covers 1 and 2. In the text the shared point 50.5:0 is written once, after the L that
    // starts the second segment.
    const ControlPoint points[] = {{0, 0}, {50.5f, 0}, {50.5f, 50}};
    const PathSegment segments[] = {{'B', 3, 1, 0, 2}, {'L', 0, 0, 1, 2}};
    HitObject slider{};
    slider.Type = HitObjectSlider;
    slider.Time = 300;
    map.append_slider(slider, Slider{0, 0, 0, 0, 2, 'B', 80, {0, nullptr}, {0, nullptr}}, points,
                      segments);
    const std::string text = write(map, engine.descriptor());
    // rfind() with position 0 can match only at the start, so this tests the prefix of the text. A
    // record without a source file gets no byte-order mark and plain LF line ends.
    EXPECT_EQ(text.rfind("osu file format v128\n\n[General]\n", 0), 0u) << text;
    // The line breaks at both ends pin the whole line: there is no hit sample column after the
    // length of 80.
    EXPECT_NE(text.find("\n0,0,300,2,0,B3|0:0|L|50.5:0|50.5:50,2,80\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nTitle:Made here\n"), std::string::npos);
    // Read back: the writer's own check would have thrown; compare a few fields independently.
    const ParsedBeatmap back = engine.parse_borrowed(text);
    EXPECT_EQ(back.title(), "Made here");
    ASSERT_EQ(back.path_segments().size(), 2u);
    // Shows that the reader restores the shared point: the second segment begins at index 1 and
    // not 2.
    EXPECT_EQ(back.path_segments()[1].FirstPoint, 1u);
    EXPECT_EQ(back.hit_objects()[0].X, 10.5f);
    // The test sets no presets, so these three are the defaults.
    EXPECT_EQ(back.velocity_presets().size(), 3u);
  }
}

// Pairs an edit that must be refused with a close one that must be written. field is the name the
// WriteError has to carry, which ties the refusal to the intended rule.
struct Refusal {
  const char* name;
  std::function<void(EditableBeatmap&)> edit;
  const char* field;
  std::function<void(EditableBeatmap&)> accepted;  // a near edit that is written
};

TEST(Writer, RefusesWhatTheFormatCannotHoldAndWritesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Refusal cases[] = {
      {"NaN time", [&](EditableBeatmap& m) { m.hit_objects[0].Time = nan; }, "HitObjects.Time",
       [](EditableBeatmap& m) { m.hit_objects[0].Time = 5; }},
      {"time beyond the limit", [](EditableBeatmap& m) { m.timing_points[0].Time = 3e9; },
       "TimingPoints.Time", [](EditableBeatmap& m) { m.timing_points[0].Time = 2147483647; }},
      {"fractional position below version 128",
       [](EditableBeatmap& m) { m.hit_objects[0].X = 10.5f; }, "HitObjects.X",
       [](EditableBeatmap& m) { m.hit_objects[0].X = 10; }},
      {"path segments below version 128",
       [](EditableBeatmap& m) {
         // The map is version 14, which can hold a single curve type per slider but no list of
         // segments. The accepted edit changes that one type.
         m.path_segments = {{'B', 0, 0, 0, 2}, {'L', 0, 0, 1, 2}};
         m.sliders[0].SegmentCount = 2;
       },
       "Sliders.SegmentCount", [](EditableBeatmap& m) { m.sliders[0].CurveType = 'L'; }},
      {"points and segments disagree",
       [](EditableBeatmap& m) {
         // The first segment covers points 0 and 1, so the next has to start at their shared end,
         // 1. This one starts at 0 again, which the text could not express.
         m.fields.FormatVersion = 128;
         m.path_segments = {{'B', 2, 1, 0, 2}, {'L', 0, 0, 0, 2}};
         m.sliders[0].SegmentCount = 2;
       },
       "PathSegments.FirstPoint",
       [](EditableBeatmap& m) {
         // The same version with one segment over both points is fine, so the refusal is not about
         // the version or the segment list as such.
         m.fields.FormatVersion = 128;
         m.path_segments = {{'B', 2, 1, 0, 2}};
         m.sliders[0].SegmentCount = 1;
       }},
      {"line break in a one-line text",
       [](EditableBeatmap& m) { m.set_text(m.fields.Title, "two\nlines"); }, "Title",
       [](EditableBeatmap& m) { m.set_text(m.fields.Title, "two lines"); }},
      {"comma in a hit sample",
       [](EditableBeatmap& m) { m.set_text(m.hit_objects[0].HitSample, "0:0:0:0:,x"); },
       "HitObjects.HitSample",
       [](EditableBeatmap& m) { m.set_text(m.hit_objects[0].HitSample, "1:2:0:0:x.wav"); }},
      {"a value the reader clamps", [](EditableBeatmap& m) { m.fields.ApproachRate = 12; },
       "ApproachRate", [](EditableBeatmap& m) { m.fields.ApproachRate = 10; }},
      {"a circle size beyond its mode", [](EditableBeatmap& m) { m.fields.CircleSize = 12; },
       "CircleSize",
       [](EditableBeatmap& m) {
         // The limit on CircleSize depends on the mode: 12 is refused in the map's own mode and
         // accepted in mode 3.
         m.fields.Mode = 3;
         m.fields.CircleSize = 12;
       }},
      {"a hit sample the reader rejects",
       [](EditableBeatmap& m) { m.set_text(m.hit_objects[0].HitSample, "x"); }, "HitObjects",
       [](EditableBeatmap& m) { m.set_text(m.hit_objects[0].HitSample, "1:2"); }},
      {"no slides", [](EditableBeatmap& m) { m.sliders[0].Slides = 0; }, "Sliders.Slides",
       [](EditableBeatmap& m) { m.sliders[0].Slides = 9000; }},
      {"an object of no kind", [](EditableBeatmap& m) { m.hit_objects[0].Type = 4; },
       "HitObjects.Type", [](EditableBeatmap& m) { m.hit_objects[0].Type = 4 | 8; }},
  };
  // The directory must hold nothing but map.osu, because the entries in it are counted below.
  const auto dir = std::filesystem::temp_directory_path() / "tarn-writer-test";
  std::filesystem::create_directories(dir);
  const auto path = dir / "map.osu";
  for (const Engine& engine : runnable_engines()) {
    const ParsedBeatmap parsed = engine.parse_borrowed(kMap);
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.name);
      EditableBeatmap refused = EditableBeatmap::from(parsed);
      c.edit(refused);
      try {
        write(refused, engine.descriptor());
        // Reached only when write() did not throw; the text it returned is of no interest here.
        ADD_FAILURE() << "written";
      } catch (const WriteError& e) {
        // Checks the field and not just the exception type, so a refusal for some other reason
        // fails the case.
        EXPECT_EQ(e.field(), c.field) << e.what();
      }
      // Starts again from the parsed record, so nothing of the refused edit carries over.
      EditableBeatmap near = EditableBeatmap::from(parsed);
      c.accepted(near);
      EXPECT_NO_THROW(write(near, engine.descriptor()));
    }
    // save() writes nothing when write() refuses, and leaves no temporary file behind.
    { std::ofstream(path, std::ios::binary) << "before"; }
    EditableBeatmap refused = EditableBeatmap::from(parsed);
    refused.hit_objects[0].Time = nan;
    EXPECT_THROW(save(refused, path), WriteError);
    EditableBeatmap fine = EditableBeatmap::from(parsed);
    fine.fields.HPDrainRate = 3;
    save(fine, path);
    std::stringstream saved;
    saved << std::ifstream(path, std::ios::binary).rdbuf();
    // save() is given no engine here, yet the file must equal what write() returns with each
    // engine's descriptor.
    EXPECT_EQ(saved.str(), write(fine, engine.descriptor()));
    // One entry, map.osu itself, after a refused and a successful save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
    // save() does not create missing parent directories; it reports the failure as an Error.
    EXPECT_THROW(save(fine, dir / "no such directory" / "map.osu"), Error);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarn::test
