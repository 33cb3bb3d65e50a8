// [General], [Editor], [Metadata], [Difficulty]: splitting, key selection, error counting, and
// the ApproachRate and VelocityPresets rules together with the end step that consumes them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "keyvalue/key_value.h"
#include "support/parse.h"

namespace tarn {
namespace {

using test::parse;
using test::str;

TEST(SplitKeyValue, SplitsAtTheFirstColonAndTrimsUnicodeSpace) {
  struct Case {
    std::string line;
    bool ok;
    std::string key;
    std::string value;
  };
  // Only the first colon splits, so "a:b.mp3" keeps its own. A colon with nothing on one or both
  // sides is still ok and gives empty parts; the split fails only when the line has no colon.
  const Case cases[] = {
      {"Title: My Song ", true, "Title", "My Song"},
      {"AudioFilename: a:b.mp3", true, "AudioFilename", "a:b.mp3"},
      {"  Key\t:\tvalue\t", true, "Key", "value"},
      {"Title:", true, "Title", ""},
      {":", true, "", ""},
      {": x", true, "", "x"},
      {"\xC2\xA0Title\xC2\xA0: x", true, "Title", "x"},            // no-break space
      {"Tags: a b\xE3\x80\x80\xE2\x80\xAF", true, "Tags", "a b"},  // U+3000, U+202F
      {"Tags: a b\xE2\x80\x8B", true, "Tags", "a b\xE2\x80\x8B"},  // U+200B is not space
      {"Tags:\xE2\x80\x80\xE2\x80\x8A", true, "Tags", ""},         // all space
      {"no colon here", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The copy holds just the line's bytes, without the NUL that a std::string keeps after them,
    // so split_key_value has to rely on the end pointer.
    const std::vector<unsigned char> line(c.line.begin(), c.line.end());
    const KeyValue kv = split_key_value(line.data(), line.data() + line.size());
    EXPECT_EQ(kv.ok, c.ok);
    // Key and value are checked only after a successful split; after a failed one nothing is
    // promised about them here.
    if (!c.ok) continue;
    EXPECT_EQ(str(kv.key), c.key);
    EXPECT_EQ(str(kv.value), c.value);
    // Views into the line itself.
    EXPECT_GE(kv.key.data, line.data());
    // For "Title:" the empty value may lie one past the last byte, so the bound includes the end
    // of the line.
    EXPECT_LE(kv.value.data + kv.value.length, line.data() + line.size());
  }
}

// [General] and [Editor] put a space after the colon and [Metadata] and [Difficulty] do not, so
// the values must come out the same way in both styles.
constexpr const char* kFullFile =
    "osu file format v14\n"
    "\n"
    "[General]\n"
    "AudioFilename: audio.mp3\n"
    "AudioLeadIn: 500\n"
    "PreviewTime: 1000\n"
    "Countdown: Normal,HalfSpeed\n"
    "SampleSet: Soft\n"
    "SampleVolume: 70\n"
    "StackLeniency: 0.7\n"
    "Mode: 3\n"
    "LetterboxInBreaks: 1\n"
    "WidescreenStoryboard: 1\n"
    "EpilepsyWarning: 1\n"
    "SpecialStyle: 1\n"
    "UseSkinSprites: 1\n"
    "SamplesMatchPlaybackRate: 1\n"
    "CountdownOffset: 2\n"
    "OverlayPosition: Above\n"
    "SkinPreference: My Skin\n"
    "\n"
    "[Editor]\n"
    "Bookmarks: 100,200,300\n"
    "DistanceSpacing: 1.2\n"
    "BeatDivisor: 4\n"
    "GridSize: 8\n"
    "TimelineZoom: 2.5\n"
    "\n"
    "[Metadata]\n"
    "Title:Song\n"
    "TitleUnicode:\xE6\x9B\xB2\n"
    "Artist:Someone\n"
    "ArtistUnicode:Someone Else\n"
    "Creator:Mapper\n"
    "Version:Hard\n"
    "Source:Game\n"
    "Tags:one two three\n"
    "BeatmapID:123\n"
    "BeatmapSetID:-1\n"
    "\n"
    "[Difficulty]\n"
    "HPDrainRate:5\n"
    "CircleSize:4\n"
    "OverallDifficulty:8\n"
    "ApproachRate:9\n"
    "SliderMultiplier:1.4\n"
    "SliderTickRate:2\n";

TEST(KeyValueSections, EveryKeyReachesItsField) {
  const auto r = parse(kFullFile);
  const Beatmap& b = r.map;
  // Zero errors means that each value above was accepted, so none of the fields below is a
  // leftover from a rejected line.
  EXPECT_EQ(b.ErrorCount, 0u);
  EXPECT_EQ(str(b.AudioFilename), "audio.mp3");
  // Text fields are views into the input and not copies, so the input has to outlive each use of
  // them.
  EXPECT_TRUE(test::points_into_input(r, b.AudioFilename));
  EXPECT_EQ(b.AudioLeadIn, 500);
  EXPECT_EQ(b.PreviewTime, 1000);
  // "Normal,HalfSpeed" joins two names into 3, the same number that DoubleSpeed alone has in the
  // countdown table.
  EXPECT_EQ(b.Countdown, 3);
  EXPECT_EQ(b.SampleSet, 2);
  EXPECT_EQ(b.SampleVolume, 70);
  // StackLeniency is read at float precision and then widened. The widened 0.7f is not equal to
  // the double 0.7, so a plain 0.7 here would fail, while DistanceSpacing below keeps the full
  // double 1.2.
  EXPECT_EQ(b.StackLeniency, static_cast<double>(0.7f));
  EXPECT_EQ(b.Mode, 3);
  EXPECT_TRUE(b.LetterboxInBreaks);
  EXPECT_TRUE(b.WidescreenStoryboard);
  EXPECT_TRUE(b.EpilepsyWarning);
  EXPECT_TRUE(b.SpecialStyle);
  EXPECT_TRUE(b.UseSkinSprites);
  EXPECT_TRUE(b.SamplesMatchPlaybackRate);
  EXPECT_EQ(b.CountdownOffset, 2);
  EXPECT_EQ(str(b.OverlayPosition), "Above");
  EXPECT_EQ(str(b.SkinPreference), "My Skin");
  EXPECT_EQ(str(b.Bookmarks), "100,200,300");
  EXPECT_EQ(b.DistanceSpacing, 1.2);
  EXPECT_EQ(b.BeatDivisor, 4);
  EXPECT_EQ(b.GridSize, 8);
  EXPECT_EQ(b.TimelineZoom, 2.5);
  EXPECT_EQ(str(b.Title), "Song");
  // The three UTF-8 bytes are stored as they stand in the input; the view counts bytes, not
  // characters.
  EXPECT_EQ(str(b.TitleUnicode), "\xE6\x9B\xB2");
  EXPECT_EQ(str(b.Artist), "Someone");
  EXPECT_EQ(str(b.ArtistUnicode), "Someone Else");
  EXPECT_EQ(str(b.Creator), "Mapper");
  EXPECT_EQ(str(b.Version), "Hard");
  EXPECT_EQ(str(b.Source), "Game");
  EXPECT_EQ(str(b.Tags), "one two three");
  EXPECT_EQ(b.BeatmapID, 123);
  EXPECT_EQ(b.BeatmapSetID, -1);
  EXPECT_EQ(b.HPDrainRate, 5.0);
  EXPECT_EQ(b.CircleSize, 4.0);
  EXPECT_EQ(b.OverallDifficulty, 8.0);
  EXPECT_EQ(b.ApproachRate, 9.0);
  EXPECT_EQ(b.SliderMultiplier, 1.4);
  EXPECT_EQ(b.SliderTickRate, 2.0);
  // No VelocityPresets line: the defaults.
  EXPECT_EQ(std::vector<double>(r.VelocityPresets().begin(), r.VelocityPresets().end()),
            (std::vector<double>{0.75, 1.0, 1.5}));
}

TEST(KeyValueSections, LineEndingsGiveTheSameRecord) {
  EXPECT_EQ(test::differences_across_line_ends(kFullFile), "");
}

// One section's lines after a version line; the record and the error count it leaves.
test::Parsed parse_section(const std::string& header, const std::string& lines,
                           ParseFlags flags = ParseAllSections, const Beatmap& preset = Beatmap{},
                           uint64_t velocity_capacity = 16) {
  // The other capacities keep their defaults. The default of 16 leaves room for the three default
  // presets, which are dropped when they do not all fit.
  test::Capacities caps;
  caps.velocity_presets = velocity_capacity;
  // Version 14 keeps PreviewTime free of the shift that a version 4 file gets.
  return parse("osu file format v14\n" + header + "\n" + lines, flags, caps, preset);
}

TEST(KeyValueSections, KeysAreFoundOnlyInTheirOwnSectionAndExactly) {
  // Nothing of these is found, and nothing is counted.
  const auto general = parse_section("[General]",
                                     "Title: x\n"
                                     "ApproachRate: 5\n"
                                     "VelocityPresets: 1\n"
                                     "mode: 1\n"
                                     "Mode 1\n"
                                     ": 1\n"
                                     "SamplesMatchPlaybackRateX: 1\n");
  // A key that its section does not know, or a line without a colon, is passed over silently.
  // Errors are counted for known keys whose value is rejected.
  EXPECT_EQ(general.map.ErrorCount, 0u);
  // A null pointer means that no Title was stored at all; an empty "Title:" would leave a non-null
  // pointer with length 0.
  EXPECT_EQ(general.map.Title.data, nullptr);
  EXPECT_EQ(general.map.Mode, 0);
  EXPECT_EQ(general.map.SamplesMatchPlaybackRate, false);

  // Case matters, so "title" misses, but the space before the colon is trimmed and "Title " still
  // matches.
  const auto metadata = parse_section("[Metadata]", "title: x\nTitle : y\n");
  EXPECT_EQ(str(metadata.map.Title), "y");

  Beatmap preset{};
  preset.OverallDifficulty = 4;
  // VelocityPresets belongs to [Editor]. Under [Difficulty] it is an unknown key, so it adds no
  // error and does not count as a list that was given.
  const auto difficulty =
      parse_section("[Difficulty]", "VelocityPresets: 1\n", ParseAllSections, preset);
  EXPECT_EQ(difficulty.map.ErrorCount, 0u);
  EXPECT_EQ(difficulty.VelocityPresets().size(), 3u);  // still the defaults

  // A no-break space around the key is trimmed.
  const auto nbsp = parse_section("[Metadata]",
                                  "\xC2\xA0"
                                  "Creator\xC2\xA0:\xC2\xA0me\xC2\xA0\n");
  // The literal above is split before "Creator" because C is a hex digit and would otherwise be
  // read as part of the \xA0 escape.
  EXPECT_EQ(str(nbsp.map.Creator), "me");
}

TEST(KeyValueSections, RejectedValuesCountOnceAndKeepTheEarlierValue) {
  const auto r = parse_section("[General]",
                               "Mode: 2\n"
                               "Mode: 7\n"         // rejected: stays 2
                               "AudioLeadIn: x\n"  // rejected: stays at the host's value
                               "SampleSet: Soft,Drum\n"
                               "Countdown: Normal,\n"
                               "PreviewTime: 10\n"
                               "PreviewTime: 20\n"  // accepted: the last value wins
                               "Title: not here\n");
  // The four are Mode 7, AudioLeadIn x, SampleSet with two names and Countdown with nothing after
  // its comma. Title is unknown in [General] and does not count.
  EXPECT_EQ(r.map.ErrorCount, 4u);
  EXPECT_EQ(r.map.Mode, 2);
  // No earlier line set AudioLeadIn, so the value to keep is the 0 of the default preset.
  EXPECT_EQ(r.map.AudioLeadIn, 0);
  EXPECT_EQ(r.map.PreviewTime, 20);
}

TEST(KeyValueSections, EmptyValuesAreStoredForTextAndRejectedForNumbers) {
  const auto r = parse_section("[Metadata]", "Title:\nBeatmapID:\nTags:   \n");
  // The one error comes from BeatmapID, since a number needs digits; the two empty text values are
  // accepted.
  EXPECT_EQ(r.map.ErrorCount, 1u);
  // The non-null pointer tells a key with an empty value from a key that never appeared, so data
  // matters even when the length is 0.
  ASSERT_NE(r.map.Title.data, nullptr);
  EXPECT_EQ(r.map.Title.length, 0u);
  EXPECT_TRUE(test::points_into_input(r, r.map.Title));
  EXPECT_EQ(r.map.Tags.length, 0u);
}

TEST(KeyValueSections, PreviewTimeUsesTheVersionOfTheFile) {
  // A version 4 file gets 24 added to the time, 1000 to 1024. The value -1 is exempt and stays as
  // it is, and from version 5 on nothing is added.
  EXPECT_EQ(parse("osu file format v4\n[General]\nPreviewTime: 1000\n").map.PreviewTime, 1024);
  EXPECT_EQ(parse("osu file format v4\n[General]\nPreviewTime: -1\n").map.PreviewTime, -1);
  EXPECT_EQ(parse("osu file format v5\n[General]\nPreviewTime: 1000\n").map.PreviewTime, 1000);
}

TEST(ApproachRate, RememberedUntilTheEndStepElseOverallDifficulty) {
  struct Case {
    const char* lines;
    double preset_od;
    ParseFlags flags;
    double approach_rate;
    uint32_t errors;
  };
  // A number that can be read is clamped to 0..10 without an error, so 12 gives 10 and -1 gives 0.
  // Text, an empty value and 1e10 are rejected with one error each, and then an earlier
  // ApproachRate, or else OverallDifficulty, decides. In the case with 8 and then x, the 8 stays
  // and OverallDifficulty 6 is not used. The 8.1 goes through float, as StackLeniency does.
  const Case cases[] = {
      {"", 5.5, ParseAllSections, 5.5, 0},
      {"ApproachRate: 9\nOverallDifficulty: 3\n", 0, ParseAllSections, 9, 0},
      {"OverallDifficulty: 3\n", 0, ParseAllSections, 3, 0},
      {"ApproachRate: 12\n", 0, ParseAllSections, 10, 0},
      {"ApproachRate: -1\n", 5, ParseAllSections, 0, 0},
      {"ApproachRate: 9.5\n", 0, ParseAllSections, 9.5, 0},
      {"ApproachRate: 8.1\n", 0, ParseAllSections, static_cast<double>(8.1f), 0},
      {"ApproachRate: x\nOverallDifficulty: 6\n", 0, ParseAllSections, 6, 1},
      {"ApproachRate: 8\nApproachRate: x\nOverallDifficulty: 6\n", 0, ParseAllSections, 8, 1},
      {"ApproachRate: 8\nApproachRate: 7\n", 0, ParseAllSections, 7, 0},
      {"ApproachRate:\n", 2, ParseAllSections, 2, 1},
      {"ApproachRate: 1e10\n", 2, ParseAllSections, 2, 1},
      {"approachrate: 7\n", 2, ParseAllSections, 2, 0},
      // [Difficulty] not requested: the host's OverallDifficulty.
      {"ApproachRate: 9\n", 4.5, ParseGeneral, 4.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Beatmap preset{};
    preset.OverallDifficulty = c.preset_od;
    // No case expects -100, so each one also shows that the end step replaces the host's
    // ApproachRate, even when the file gives none.
    preset.ApproachRate = -100;
    const auto r = parse_section("[Difficulty]", c.lines, c.flags, preset);
    EXPECT_EQ(r.map.ApproachRate, c.approach_rate);
    EXPECT_EQ(r.map.ErrorCount, c.errors);
  }
}

// In [General] the key is unknown, so the 9 is never remembered and the end step falls back to the
// host's OverallDifficulty of 3.
TEST(ApproachRate, OnlyInDifficulty) {
  Beatmap preset{};
  preset.OverallDifficulty = 3;
  const auto r = parse_section("[General]", "ApproachRate: 9\n", ParseAllSections, preset);
  EXPECT_EQ(r.map.ApproachRate, 3.0);
}

TEST(CircleSize, StoredAsReadThenClampedByModeAtTheEnd) {
  struct Case {
    const char* mode;
    const char* circle_size;
    double result;
  };
  const Case cases[] = {
      {"3", "25", 18.0}, {"3", "0.5", 1.0}, {"0", "12", 10.0},
      {"1", "-1", 0.0},  {"2", "4", 4.0},   {"x", "25", 10.0},  // a rejected Mode keeps 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.circle_size);
    // Difficulty first: the clamp waits for the end step, so the order does not matter.
    const auto r = parse(std::string("osu file format v14\n[Difficulty]\nCircleSize: ") +
                         c.circle_size + "\n[General]\nMode: " + c.mode + "\n");
    // With Mode 3 and CircleSize 25, a clamp done while reading would still see mode 0 and cut 25
    // to 10. Waiting until Mode is known gives 18.
    EXPECT_EQ(r.map.CircleSize, c.result);
  }
}

// Each line starts the list afresh, and a line that yields no items leaves it empty. The defaults
// stand in only when no such line was met, not when the list came out empty.
TEST(VelocityPresets, LastLineDefinesTheListWithinCapacity) {
  struct Case {
    const char* lines;
    uint64_t capacity;
    std::vector<double> presets;
    uint32_t errors;
  };
  // Items that cannot be read are dropped without an error, among them empty ones, 1e400 and
  // 3000000000. The only error here is a readable item that finds the array full. With capacity 2,
  // "1, 2, 3, x" fails at the 3 and counts one, while "1, 2, x" counts none because x never needs
  // a slot. With capacity 0 the first readable item already overflows.
  const Case cases[] = {
      {"VelocityPresets: 0.5, 1, 2\n", 8, {0.5, 1.0, 2.0}, 0},
      {"VelocityPresets: 0.5, 1, 2\n", 2, {0.5, 1.0}, 1},
      {"VelocityPresets: 0.5, 1, 2\n", 3, {0.5, 1.0, 2.0}, 0},
      {"VelocityPresets: 0.5, 1, 2\n", 0, {}, 1},
      {"VelocityPresets: a, 1\n", 8, {1.0}, 0},
      {"VelocityPresets: 1,,2\n", 8, {1.0, 2.0}, 0},
      {"VelocityPresets: 1,2,\n", 8, {1.0, 2.0}, 0},
      {"VelocityPresets: ,\n", 8, {}, 0},
      {"VelocityPresets:\n", 8, {}, 0},
      {"VelocityPresets: x\n", 8, {}, 0},
      {"VelocityPresets: 1e400, 3000000000, 0.1\n", 8, {0.1}, 0},
      {"VelocityPresets:\xC2\xA0"
       "1.5\xE3\x80\x80,\t2 \n",
       8,
       {1.5, 2.0},
       0},
      {"VelocityPresets: 1, 2\nVelocityPresets: 3\n", 8, {3.0}, 0},
      {"VelocityPresets: 1, 2\nVelocityPresets:\n", 8, {}, 0},
      // The full array ends the line: bad items after the overflow are not even read.
      {"VelocityPresets: 1, 2, 3, x\n", 2, {1.0, 2.0}, 1},
      {"VelocityPresets: 1, 2, x\n", 2, {1.0, 2.0}, 0},
      // Each line counts its own overflow once.
      {"VelocityPresets: 1, 2, 3, 4\nVelocityPresets: 5, 6, 7\n", 2, {5.0, 6.0}, 2},
      // Defaults: only when no line was met.
      {"", 8, {0.75, 1.0, 1.5}, 0},
      {"", 2, {}, 0},
      {"velocitypresets: 4\n", 8, {0.75, 1.0, 1.5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lines) + " capacity " + std::to_string(c.capacity));
    const auto r = parse_section("[Editor]", c.lines, ParseAllSections, Beatmap{}, c.capacity);
    // Comparing whole vectors checks the stored count as well as the values, so an item left over
    // from an earlier line would show.
    EXPECT_EQ(std::vector<double>(r.VelocityPresets().begin(), r.VelocityPresets().end()),
              c.presets);
    EXPECT_EQ(r.map.ErrorCount, c.errors);
  }
}

TEST(VelocityPresets, WithoutParseEditorTheArrayIsEmpty) {
  // The [Editor] line is not read without its flag, and the defaults do not step in for it either,
  // so the list is empty in both calls.
  const auto r = parse_section("[Editor]", "VelocityPresets: 1, 2\n", ParseGeneral);
  EXPECT_EQ(r.VelocityPresets().size(), 0u);
  const auto none = parse_section("[General]", "Mode: 1\n", ParseGeneral);
  EXPECT_EQ(none.VelocityPresets().size(), 0u);
}

}  // namespace
}  // namespace tarn
