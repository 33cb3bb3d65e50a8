// The lines behind ErrorCount and UnhandledEventCount: found with their numbers, sections and
// text, and adding up to the whole-file counters.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engines.h"
#include "text/lines.h"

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
    const ParsedBeatmap map = engine.parse_borrowed(kMap, options);
    ASSERT_EQ(map->ErrorCount, 2u);
    ASSERT_EQ(map->UnhandledEventCount, 1u);
    // The sections of the parse, remembered by the result: the colour line is not judged.
    const std::vector<ReportedLine> lines = reported_lines(engine, map);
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
    const ParsedBeatmap all = engine.parse_borrowed(kMap);
    const std::vector<ReportedLine> more = reported_lines(engine, all);
    ASSERT_EQ(more.size(), 4u);
    EXPECT_EQ(more[3].section, "[Colours]");
    EXPECT_EQ(more[3].number, 13u);
  }
}

void expect_same_lines(const std::vector<ReportedLine>& got, const std::vector<ReportedLine>& want);

// A Parser's view remembers its options as an owning result does; the visitor form hands over
// the same lines one at a time, and stops when asked.
TEST(ReportedLines, ParserViewsAndTheVisitorGiveTheSameLines) {
  for (const Engine& engine : runnable_engines()) {
    ParseOptions options;
    options.flags = ParseAllSections & ~static_cast<ParseFlags>(ParseColours);
    const ParsedBeatmap owning = engine.parse_borrowed(kMap, options);
    const std::vector<ReportedLine> want = reported_lines(engine, owning);
    ASSERT_EQ(want.size(), 3u);
    Parser parser(engine);
    const BeatmapView view = parser.parse(kMap, options);
    EXPECT_EQ(view.parsed_with().flags, options.flags);
    expect_same_lines(reported_lines(engine, view), want);

    std::vector<ReportedLine> visited;
    reported_lines(engine, view, {}, [&](const ReportedLine& line) {
      visited.push_back(line);
      return true;
    });
    expect_same_lines(visited, want);
    int calls = 0;
    reported_lines(engine, view, {}, [&](const ReportedLine&) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
  }
}

TEST(ReportedLines, NoneWhenTheCountersAreZero) {
  const ParsedBeatmap map =
      parse_borrowed(std::string_view("osu file format v14\n[HitObjects]\n1,2,3,1,0\n"));
  EXPECT_EQ(map->ErrorCount, 0u);
  EXPECT_TRUE(reported_lines(Engine::shared(), map).empty());
}

// The plain way to find the lines: every line of a parsed section parsed alone. Slow, but with
// nothing to get wrong beyond the engine's own line and header rules.
std::vector<ReportedLine> one_parse_per_line(const Engine& engine, const ParsedBeatmap& map) {
  std::vector<ReportedLine> out;
  for_each_line(map.input(), [&](const Line& line) {
    if (line.header || line.section == Section::None) return;
    const std::string alone = "osu file format v" + std::to_string(map->FormatVersion) + "\n" +
                              std::string(section_header(line.section)) + "\n" +
                              std::string(line.text);
    const ParsedBeatmap one = engine.parse_borrowed(std::string_view(alone));
    const std::string_view header = section_header(line.section);
    if (one->ErrorCount)
      out.push_back({line.number, header, LineVerdict::Rejected, one->ErrorCount, line.text});
    if (one->UnhandledEventCount)
      out.push_back(
          {line.number, header, LineVerdict::Unhandled, one->UnhandledEventCount, line.text});
  });
  return out;
}

void expect_same_lines(const std::vector<ReportedLine>& got,
                       const std::vector<ReportedLine>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].number, want[i].number) << i;
    EXPECT_EQ(got[i].section, want[i].section) << i;
    EXPECT_EQ(got[i].verdict, want[i].verdict) << i;
    EXPECT_EQ(got[i].count, want[i].count) << i;
    EXPECT_EQ(got[i].text.data(), want[i].text.data()) << i;
    EXPECT_EQ(got[i].text, want[i].text) << i;
  }
}

// Files of a few MB (several chunks per section) with bad lines alone, in clusters, at chunk
// edges and nowhere, under every line terminator, sections met twice: the search finds exactly
// the lines a parse per line finds.
TEST(ReportedLines, FindsWhatAParsePerLineFinds) {
  std::mt19937 random(15);
  const char* good[] = {"256,192,1000,1,0,0:0:0:0:",
                        "0,500,4,2,1,60,1,0",
                        "Sprite,Foreground,Centre,\"a.png\",320,240",
                        " M,0,1000,2000,320,240",
                        "2,100,200",
                        "// a comment",
                        "   "};
  const char* bad[] = {"256,192,x,1,0", "oops", "2,100", "1000"};
  const char* terminators[] = {"\n", "\r\n", "\r", "\n\n"};
  const char* headers[] = {"[HitObjects]", "[TimingPoints]", "[Events]", "[Events]",
                           "[HitObjects]"};
  for (int density : {2, 300}) {  // bad lines per 100 000
    std::string text = "\xEF\xBB\xBFosu file format v14\n";
    for (const char* header : headers) {
      text += header;
      text += terminators[random() % 4];
      // Over a chunk of the search per section, except in the slow sanitizer builds.
      const int lines = (kSanitizedBuild ? 2000 : 50000) + static_cast<int>(random() % 20000);
      for (int i = 0; i < lines; ++i) {
        const bool is_bad = static_cast<int>(random() % 100000) < density;
        text += is_bad ? bad[random() % 4] : good[random() % 7];
        text += terminators[random() % 4];
      }
    }
    text += "256,192,x,1,0";  // the last line, without a terminator
    for (const Engine& engine : runnable_engines()) {
      const ParsedBeatmap map = engine.parse(Buffer::copy_of(text));
      const std::vector<ReportedLine> want = one_parse_per_line(engine, map);
      SCOPED_TRACE("density " + std::to_string(density));
      expect_same_lines(reported_lines(engine, map), want);

      // Only the rejected lines, when the unhandled ones are not wanted.
      std::vector<ReportedLine> rejected;
      for (const ReportedLine& line : want)
        if (line.verdict == LineVerdict::Rejected) rejected.push_back(line);
      expect_same_lines(reported_lines(engine, map, {.rejected = true, .unhandled = false}),
                        rejected);
    }
  }
}

}  // namespace
}  // namespace tarn::test
