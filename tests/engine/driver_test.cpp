// The driver: empty input, byte-order mark, preamble and version line, section dispatch with the
// early-stop rules, line endings, and the end step.
#include "engine/driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/parse.h"
#include "support/record_compare.h"

namespace tarn {
namespace {

using test::Capacities;
using test::parse;
using test::str;

// Compares the two returned pointers, not their contents, so both calls must hand out the same
// descriptor object.
TEST(Engine, DescriptorIsStable) {
  const EngineDescriptor* d = tarn_engine_v2();
  EXPECT_EQ(d, tarn_engine_v2());
  EXPECT_EQ(d->abi_version, 1u);
  EXPECT_NE(d->parse, nullptr);
}

// Empty input skips the end step, which would have set ApproachRate to the OverallDifficulty of 5
// and clamped CircleSize from 25 to 10. Only the counts and the default presets are written, so
// the host's 7 and 25 survive.
TEST(Driver, EmptyInputWritesOnlyPresetsAndCounts) {
  Beatmap preset{};
  preset.ApproachRate = 7.0;
  preset.OverallDifficulty = 5.0;
  preset.CircleSize = 25.0;
  const auto with_presets = parse("", ParseEditor, Capacities{}, preset);
  ASSERT_EQ(with_presets.map.VelocityPresets.count, 3u);
  EXPECT_EQ(with_presets.VelocityPresets()[0], 0.75);
  EXPECT_EQ(with_presets.VelocityPresets()[1], 1.0);
  EXPECT_EQ(with_presets.VelocityPresets()[2], 1.5);
  EXPECT_EQ(with_presets.map.ApproachRate, 7.0);  // no end step
  EXPECT_EQ(with_presets.map.CircleSize, 25.0);
  EXPECT_EQ(with_presets.map.HitObjects.count, 0u);
  EXPECT_EQ(with_presets.map.TimingPoints.count, 0u);

  // The three defaults are stored together or not at all: with room for two the count is 0, not 2.
  Capacities small;
  small.velocity_presets = 2;
  EXPECT_EQ(parse("", ParseEditor, small).map.VelocityPresets.count, 0u);
  EXPECT_EQ(parse("", ParseGeneral).map.VelocityPresets.count, 0u);

  // A null pointer with length 0 is valid.
  Beatmap map{};
  // A stale count that the call has to overwrite. No flags are passed, so it becomes 0 and not the
  // 3 of the defaults.
  map.VelocityPresets.count = 99;
  parse_beatmap(nullptr, 0, &map, 0, 0);
  EXPECT_EQ(map.VelocityPresets.count, 0u);
}

// The three bytes of the mark make the input non-empty, so the end step runs although no line
// follows. ApproachRate takes the OverallDifficulty of 5, and CircleSize 25 is clamped to 10
// because Mode is 0.
TEST(Driver, ByteOrderMarkAloneRunsTheEndStep) {
  Beatmap preset{};
  preset.ApproachRate = 7.0;
  preset.OverallDifficulty = 5.0;
  preset.CircleSize = 25.0;
  const auto r = parse("\xEF\xBB\xBF", ParseAllSections, Capacities{}, preset);
  EXPECT_EQ(r.map.ApproachRate, 5.0);
  EXPECT_EQ(r.map.CircleSize, 10.0);
  EXPECT_EQ(r.map.VelocityPresets.count, 3u);
  EXPECT_EQ(r.map.Breaks.count, 0u);

  // Two bytes of a mark are an ordinary preamble line; the mark only counts at the start.
  preset.FormatVersion = 3;
  EXPECT_EQ(parse("\xEF\xBB", 0, Capacities{}, preset).map.FormatVersion, 3);
  EXPECT_EQ(parse("\xEF\xBB\xBFosu file format v12", 0).map.FormatVersion, 12);
  // After another byte the mark is ordinary text in the line. The version is still read, since the
  // phrase may stand anywhere in a preamble line.
  EXPECT_EQ(parse("x\xEF\xBB\xBFosu file format v12", 0).map.FormatVersion, 12);
}

TEST(Driver, VersionLine) {
  struct Case {
    std::string text;
    int32_t version;
  };
  // The preset version is 77, so a case that expects 77 stores nothing: comment lines, indented or
  // not, and a "v" not followed directly by an optional sign and digits. Numbers out of range
  // saturate, as 99999999999 does to 2147483647. A later preamble line replaces an earlier
  // version, 5 by 6, but a header ends the preamble, so the v6 under [General] is not seen.
  const Case cases[] = {
      {"osu file format v14", 14},
      {"// osu file format v14", 77},
      {"  // osu file format v14", 77},
      {"junk osu file format v9 and more", 9},
      {"osu file format v", 77},
      {"xx osu file format v", 77},
      {"osu file format v-3", -3},
      {"osu file format v99999999999", 2147483647},
      {"osu file format v-99999999999999999999999", -2147483647 - 1},
      {"osu file format v2147483647", 2147483647},
      {"osu file format v+7", 7},
      {"osu file format vx", 77},
      {"osu file format v+", 77},
      {"osu file format v 5", 77},
      {"osu file format v5\nosu file format v6", 6},
      {"osu file format v5\r\n[General]\r\nosu file format v6", 5},
      {"[Gen osu file format v8", 8},  // not a header: a content line
      {"osu file format v14\x00z", 14},
      {"\t osu file format v 3", 77},
  };
  for (const Case& c : cases) {
    Beatmap preset{};
    preset.FormatVersion = 77;
    // With flags 0 no section is requested, which shows that the version is read whatever the
    // flags are.
    EXPECT_EQ(parse(c.text, 0, Capacities{}, preset).map.FormatVersion, c.version)
        << testing::PrintToString(c.text);
  }
}

TEST(Driver, EndStepClampsAndDefaults) {
  struct Case {
    int32_t mode;
    double circle_size;
    double expected;
  };
  // Mode 3 clamps to 1..18 and the other modes to 0..10: 20 becomes 18 in mode 3, while 12 becomes
  // 10 in mode 0. A 17 in mode 3 is within its range and stays.
  const Case cases[] = {
      {3, 0.5, 1.0},  {3, 20.0, 18.0}, {0, 12.0, 10.0},
      {1, -1.0, 0.0}, {2, 5.5, 5.5},   {3, 17.0, 17.0},
  };
  for (const Case& c : cases) {
    Beatmap preset{};
    preset.Mode = c.mode;
    preset.CircleSize = c.circle_size;
    preset.OverallDifficulty = 5.5;
    // Flags 0 and a lone version line leave Mode, CircleSize and OverallDifficulty as the host set
    // them, so the end step works on the preset values alone.
    const auto r = parse("osu file format v14\n", 0, Capacities{}, preset);
    EXPECT_EQ(r.map.CircleSize, c.expected) << c.mode << " " << c.circle_size;
    EXPECT_EQ(r.map.ApproachRate, 5.5);
  }
  // NaN passes through the clamp and does not turn into one of the bounds. It needs isnan because
  // NaN compares unequal even to itself.
  Beatmap nan_size{};
  nan_size.CircleSize = std::nan("");
  EXPECT_TRUE(std::isnan(parse("x", 0, Capacities{}, nan_size).map.CircleSize));
}

TEST(Driver, DefaultVelocityPresetsOnlyWithParseEditor) {
  // [Editor] is present but has no VelocityPresets line, so it is the missing key that brings in
  // the defaults, not a missing section.
  const std::string text = "osu file format v14\n[Editor]\nBeatDivisor: 4\n";
  EXPECT_EQ(parse(text, ParseEditor).map.VelocityPresets.count, 3u);
  Capacities two;
  two.velocity_presets = 2;
  EXPECT_EQ(parse(text, ParseEditor, two).map.VelocityPresets.count, 0u);
  EXPECT_EQ(parse(text, ParseAllSections & ~ParseEditor).map.VelocityPresets.count, 0u);
}

TEST(Driver, NoSectionsGivesZeroCounts) {
  // The second line is just another preamble line without a version phrase. No header follows, so
  // no section adds to a count even though all of them are requested.
  const auto r = parse("osu file format v14\nnothing here\n", ParseAllSections);
  EXPECT_EQ(r.map.Breaks.count, 0u);
  EXPECT_EQ(r.map.ComboColours.count, 0u);
  EXPECT_EQ(r.map.TimingPoints.count, 0u);
  EXPECT_EQ(r.map.HitObjects.count, 0u);
  EXPECT_EQ(r.map.Sliders.count, 0u);
  EXPECT_EQ(r.map.PathSegments.count, 0u);
  EXPECT_EQ(r.map.ControlPoints.count, 0u);
}

// Dispatch is observed through text fields, which store the raw value as a view.
TEST(Driver, EarlyStopAndSkipRules) {
  // The repeated [General] shows how far the parse got. The last value wins, so "a.mp3" means it
  // stopped at [Editor] and "b.mp3" means it went on.
  const std::string general_editor_general =
      "osu file format v14\n[General]\nAudioFilename: a.mp3\n[Editor]\nBookmarks: 1\n"
      "[General]\nAudioFilename: b.mp3\n";
  // [Editor] is not requested and nothing remains: the parse stops there.
  EXPECT_EQ(str(parse(general_editor_general, ParseGeneral).map.AudioFilename), "a.mp3");
  // [Metadata] is still outstanding: [Editor] is skipped and [General] parsed again.
  EXPECT_EQ(str(parse(general_editor_general, ParseGeneral | ParseMetadata).map.AudioFilename),
            "b.mp3");

  const std::string unknown = "[Metadata]\nTitle: A\n[Foo]\nx\n[Metadata]\nTitle: B\n";
  EXPECT_EQ(str(parse(unknown, ParseMetadata).map.Title), "A");
  // The flag carries the parse over [Foo] to the second [Metadata], although the one requested
  // section has been met by then.
  EXPECT_EQ(str(parse(unknown, ParseMetadata | ContinuePastUnknownSections).map.Title), "B");
  // "[]" is the shortest header line. It names no known section and ends the parse just as [Foo]
  // does.
  EXPECT_EQ(str(parse("[Metadata]\nTitle: A\n[]\n[Metadata]\nTitle: B\n", ParseMetadata).map.Title),
            "A");

  // A header with a trailing space ends the section but names none.
  const std::string trailing =
      "[Metadata]\nTitle: A\n[General] \nArtist: B\n[Metadata]\nCreator: C\n";
  // Artist stands under the nameless header, so it is lost with or without the flag. Creator is
  // reached only when the parse may continue to the second [Metadata].
  auto r = parse(trailing, ParseMetadata);
  EXPECT_EQ(str(r.map.Artist), "");
  EXPECT_EQ(str(r.map.Creator), "");
  r = parse(trailing, ParseMetadata | ContinuePastUnknownSections);
  EXPECT_EQ(str(r.map.Artist), "");
  EXPECT_EQ(str(r.map.Creator), "C");

  // Not header lines: the section goes on.
  r = parse("[Metadata]\n [General]\n[Difficulty\nArtist: B\n", ParseMetadata);
  // Neither bracket line has a colon, so as content lines they set nothing, and Artist still falls
  // under [Metadata].
  EXPECT_EQ(str(r.map.Artist), "B");

  // A "[" inside a skipped section's line, or an indented header, does not end the skip.
  r = parse("[Events]\nx [Metadata]\n  [Metadata]\nTitle: no\n[Metadata]\nTitle: yes",
            ParseMetadata);
  // The input ends without a line end, and the last value is still read in full.
  EXPECT_EQ(str(r.map.Title), "yes");
}

TEST(Driver, UnusedFlagBitsChangeNothing) {
  const std::string text = "[General]\nAudioFilename: a\n[Foo]\n[Metadata]\nTitle: t\n";
  const auto plain = parse(text, ParseGeneral);
  // Sets bit 0 and each bit from 10 up. The text has [Foo] and a [Metadata] that was not
  // requested, so a stray bit that took effect could show in Title.
  const auto noisy = parse(text, ParseGeneral | 1 | (~uint64_t{0} << 10));
  EXPECT_EQ(str(noisy.map.AudioFilename), str(plain.map.AudioFilename));
  EXPECT_EQ(str(noisy.map.Title), str(plain.map.Title));
}

TEST(Driver, LineEndingsGiveTheSameRecord) {
  const char* lines[] = {
      "osu file format v7", "[Metadata]",          "Title:T", "", "Artist:A", "// c", "Creator:C",
      "[General]",          "AudioFilename: f.mp3"};
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  const auto r = parse(text, ParseAllSections);
  EXPECT_EQ(r.map.FormatVersion, 7);
  EXPECT_EQ(str(r.map.Title), "T");
  EXPECT_EQ(str(r.map.Artist), "A");
  EXPECT_EQ(str(r.map.Creator), "C");
  EXPECT_EQ(str(r.map.AudioFilename), "f.mp3");
  EXPECT_EQ(test::differences_across_line_ends(text), "");
  // Doubled line ends are empty lines, which change nothing either.
  std::string doubled;
  const char* endings[] = {"\n\r", "\r\r\n", "\n\n"};
  for (std::size_t i = 0; i < std::size(lines); ++i)
    doubled += lines[i] + std::string(endings[i % 3]);
  const auto d = parse(doubled);
  // The extra line ends shift the offsets in the second input, so the views are compared by their
  // text and not by position.
  EXPECT_EQ(test::compare_records(r.map, r.input, d.map, d.input, test::Views::ByText), "");
}

TEST(Driver, HostileShapesDoNotFault) {
  // The entry with the explicit length 11 holds nine header bytes, a NUL and a line feed. Without
  // the length the string would stop at the NUL.
  const std::string inputs[] = {
      std::string(1, '['),
      std::string("\r"),
      std::string("\n\n\r\r"),
      std::string(3, '\0'),
      std::string(1'000'000, ' '),
      "[General]\n" + std::string(1'000'000, ' ') + "x",
      "[HitObjects]\n[",
      "[General]\n[",
      std::string("[General]\0\n", 11),
      std::string(100000, '['),
      "[" + std::string(100, ']'),
  };
  for (const std::string& input : inputs) {
    // ContinuePastUnknownSections keeps the parse going after a header such as "[" with a hundred
    // "]", where it could otherwise stop early.
    const auto r = parse(input, ParseAllSections | ContinuePastUnknownSections);
    EXPECT_EQ(r.map.HitObjects.count, 0u);
  }
}

}  // namespace
}  // namespace tarn
