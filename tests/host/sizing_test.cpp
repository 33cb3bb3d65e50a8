// The sized parse must store exactly what a parse with room to spare stores: same record, same
// elements, no rejection for lack of capacity. The sizing pass attributes lines to sections with
// its own reading of the line and header rules, so the two must agree on every line: a line the
// host takes for a header and the engine does not (or the reverse) moves elements out of the
// host's count.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engines.h"
#include "support/inputs.h"
#include "support/record_compare.h"

namespace tarn::test {
namespace {

// Parses `text` both ways on every runnable build and compares whole records.
void expect_nothing_dropped(std::string_view text, const std::string& label) {
  SCOPED_TRACE(label);
  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    const ReferenceParse reference = parse_with_room(engine, text);
    // The sized parse reads the same bytes, so even the views must be identical.
    const ParsedBeatmap sized =
        engine.parse_borrowed(std::span<const unsigned char>(reference.span().data, text.size()));
    const Beatmap record = engine_record_of(sized);
    EXPECT_EQ(compare_records(reference.record.map, reference.span(), record, reference.span()),
              "");
    EXPECT_EQ(sized->HitObjectFastPathCount, reference.record.map.HitObjectFastPathCount);
    EXPECT_EQ(sized->HitObjectGeneralPathCount, reference.record.map.HitObjectGeneralPathCount);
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

// A line right after the [HitObjects] header, then a circle: when the engine reads the line as a
// header (naming no section) the circle is not stored, else the line is a rejected object line.
// The sizing pass must draw the same line between headers and content lines for every byte that
// can follow the closing bracket (trailing white space of every class included: "[x]\v" is no
// header), or it gives the circle no room.
TEST(Sizing, HostAndEngineTakeTheSameLinesForHeaders) {
  const Engine& engine = runnable_engines().front();
  std::vector<std::string> lines;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '\r' || byte == '\n') continue;
    for (const char* head : {"[x]", "[HitObjects]", "[HitObjects] "})
      lines.push_back(head + std::string(1, static_cast<char>(byte)));
  }
  for (const char* line :
       {"[x] \t \t", "[x]\t\v", "[x]\xC2\xA0", "[x]\xE3\x80\x80", "[]", "[", "[x] ]", " [x]"})
    lines.push_back(line);
  for (const std::string& line : lines) {
    const std::string text = "osu file format v14\n[HitObjects]\n" + line + "\n0,0,0,1,0\n";
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(text.data()),
                                               text.size());
    // The engine's verdict from arrays with room to spare, so that no sizing is involved.
    const bool engine_header = parse_with_room(engine, text).record.HitObjects().empty();
    const bool host_header = survey(bytes).headers == 2;
    EXPECT_EQ(host_header, engine_header) << ::testing::PrintToString(line);
    if (host_header != engine_header) expect_nothing_dropped(text, line);
  }
}

// Every input of the reliability suites: the fixtures, the fuzz seeds and the generated ones.
TEST(Sizing, EveryReliabilityInputStoresWhatRoomToSpareStores) {
  for (const NamedInput* in : all_inputs()) expect_nothing_dropped(in->bytes, in->name);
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

// A result's survey() is the sizing pass over its input, whether the parse ran it (inputs over
// 1 MiB) or copied its elements out of the thread's scratch arrays.
TEST(Sizing, AResultsSurveyIsThePassOverItsInput) {
  const std::string large =
      "osu file format v14\n[HitObjects]\n" + repeat("0,0,0,2,0,B|1:1|2:2,1,1\n", 200'000);
  for (const std::string* text : {&large, &dense_beatmaps().front()->bytes}) {
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(text->data()),
                                               text->size());
    const Survey expected = survey(bytes);
    const Survey got = parse_borrowed(bytes).survey();
    EXPECT_EQ(got.capacities.hit_objects, expected.capacities.hit_objects);
    EXPECT_EQ(got.capacities.control_points, expected.capacities.control_points);
    EXPECT_EQ(got.lines, expected.lines);
    EXPECT_EQ(got.headers, expected.headers);
    EXPECT_TRUE(got.version_line);
  }
}

}  // namespace
}  // namespace tarn::test
