// The lines behind ErrorCount and UnhandledEventCount: found with their numbers, sections and
// text, and adding up to the whole-file counters.
#include <gtest/gtest.h>

#include "engines.h"

namespace tarn::test {
namespace {

// Line 5 is an unhandled event (a storyboard sprite), lines 8 and 11 are rejected; line 12 is in a
// section the parse below leaves out.
constexpr std::string_view kMap =
    "osu file format v14\n"
    "\n"
    "[Events]\n"
    "0,0,\"bg.jpg\",0,0\r\n"
    "Sprite,Foreground,Centre,\"a.png\",320,240\n"
    "[TimingPoints]\n"
    "0,500,4,2,1,60,1,0\n"
    "oops\n"
    "[HitObjects]\n"
    "256,192,1000,1,0,0:0:0:0:\n"
    "256,192,x,1,0\n"
    "[Colours]\n"
    "Combo1 : 1,2\n";

TEST(ReportedLines, NumbersSectionsAndTextOfEveryCountedLine) {
  for (const Engine& engine : runnable_engines()) {
    ParseOptions options;
    options.flags = ParseAllSections & ~static_cast<ParseFlags>(ParseColours);
    const ParsedBeatmap map = engine.parse(kMap, options);
    ASSERT_EQ(map->ErrorCount, 2u);
    ASSERT_EQ(map->UnhandledEventCount, 1u);
    const std::vector<ReportedLine> lines = reported_lines(engine, map, options);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 5u);
    EXPECT_EQ(lines[0].section, "[Events]");
    EXPECT_EQ(lines[0].verdict, LineVerdict::Unhandled);
    EXPECT_EQ(lines[0].text, "Sprite,Foreground,Centre,\"a.png\",320,240");
    EXPECT_EQ(lines[1].number, 8u);
    EXPECT_EQ(lines[1].section, "[TimingPoints]");
    EXPECT_EQ(lines[1].verdict, LineVerdict::Rejected);
    EXPECT_EQ(lines[1].text, "oops");
    EXPECT_EQ(lines[2].number, 11u);
    EXPECT_EQ(lines[2].section, "[HitObjects]");
    EXPECT_EQ(lines[2].count, 1u);
    // Views into the parsed input, not copies.
    EXPECT_GE(lines[2].text.data(), reinterpret_cast<const char*>(map.input().data()));

    // With every section parsed, the bad colour line is found too.
    const ParsedBeatmap all = engine.parse(kMap);
    const std::vector<ReportedLine> more = reported_lines(engine, all);
    ASSERT_EQ(more.size(), 4u);
    EXPECT_EQ(more[3].section, "[Colours]");
    EXPECT_EQ(more[3].number, 13u);
  }
}

TEST(ReportedLines, NoneWhenTheCountersAreZero) {
  const ParsedBeatmap map =
      parse(std::string_view("osu file format v14\n[HitObjects]\n1,2,3,1,0\n"));
  EXPECT_EQ(map->ErrorCount, 0u);
  EXPECT_TRUE(reported_lines(Engine::shared(), map).empty());
}

}  // namespace
}  // namespace tarn::test
