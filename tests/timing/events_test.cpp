/*
 * Tests how lines of the [Events] section become file names, break periods or counts. The helpers
 * wrap a body in a file header and parse it with the events flag, and the tests then read the
 * record. Accepted lines leave both counters at 0, malformed or unstorable breaks raise
 * ErrorCount, and lines of no known kind raise UnhandledEventCount. The last tests cover section
 * boundaries and repeated sections.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/parse.h"

namespace tarn {
namespace {

using test::str;

// The body is appended as it stands, so callers supply its line ends and can leave the last one
// out.
std::string events(const std::string& body, int version = 14) {
  return "osu file format v" + std::to_string(version) + "\n[Events]\n" + body;
}

test::Parsed parse_events(const std::string& body, int version = 14,
                          const test::Capacities& capacities = {}) {
  return test::parse(events(body, version), ParseEvents, capacities);
}

TEST(EventFileNames, BackgroundAndVideo) {
  struct Case {
    std::string line;
    std::string background;
  };
  // The column ends at the first comma, even between quotes, and is then trimmed. Quotes go only
  // as a pair around the rest: "a,b.jpg" in quotes yields a lone opening quote and the letter a.
  const Case cases[] = {
      {"0,0,bg.jpg", "bg.jpg"},
      {"0,0,\"bg.jpg\"", "bg.jpg"},
      {"0,0, \t\"my bg.jpg\"\t ,0,0", "my bg.jpg"},
      {"0,0,\"bg.jpg", "\"bg.jpg"},
      {"0,0,bg.jpg\"", "bg.jpg\""},
      {"0,0,\"a,b.jpg\"", "\"a"},
      {"0,0,\"", "\""},
      {"0,anything at all,bg.png,0,0", "bg.png"},
  };
  for (const Case& c : cases) {
    const test::Parsed r = parse_events(c.line + "\n");
    EXPECT_EQ(str(r.map.BackgroundFile), c.background) << c.line;
    EXPECT_TRUE(test::points_into_input(r, r.map.BackgroundFile)) << c.line;
    EXPECT_EQ(r.map.UnhandledEventCount + r.map.ErrorCount, 0u) << c.line;
  }

  // The word and the number select the same kind, and a video must leave the background view null.
  for (const char* line : {"Video,0,intro.mp4", "1,0,\"intro.mp4\""}) {
    const test::Parsed r = parse_events(std::string(line) + "\n");
    EXPECT_EQ(str(r.map.VideoFile), "intro.mp4") << line;
    EXPECT_EQ(r.map.BackgroundFile.data, nullptr) << line;
  }
}

TEST(EventFileNames, EmptyAndMissingColumns) {
  // An empty column replaces an earlier name; a missing one leaves it, silently.
  for (const char* last : {"0,0,", "0,0,\"\"", "0,0, "}) {
    const test::Parsed r = parse_events(std::string("0,0,bg.jpg\n") + last + "\n");
    EXPECT_EQ(r.map.BackgroundFile.length, 0u) << last;
    EXPECT_EQ(r.map.UnhandledEventCount + r.map.ErrorCount, 0u) << last;
  }
  // Both names are set first, so a short line that cleared either one would show.
  for (const char* last : {"0,0", "0,", "1,0"}) {
    const test::Parsed r = parse_events(std::string("0,0,bg.jpg\n1,0,v.mp4\n") + last + "\n");
    EXPECT_EQ(str(r.map.BackgroundFile), "bg.jpg") << last;
    EXPECT_EQ(str(r.map.VideoFile), "v.mp4") << last;
    EXPECT_EQ(r.map.UnhandledEventCount + r.map.ErrorCount, 0u) << last;
  }
}

TEST(EventBreaks, AcceptedLines) {
  struct Case {
    std::string line;
    int version;
    double start;
    double end;
  };
  // Version 4 adds 24 to both times, so 100,200 becomes 124,224. An end before the start is raised
  // to the start: 200,100 becomes 200,200.
  const Case cases[] = {
      {"2,100,200", 14, 100, 200},
      {"Break,100,200", 14, 100, 200},
      {"2,100,200", 4, 124, 224},
      {"2,200,100", 14, 200, 200},
      {"2, 100 , 200 ", 14, 100, 200},
      {"2,1e3,2e3", 14, 1000, 2000},
      {"2,-5.5,+7.25", 14, -5.5, 7.25},
      {"2,2147483647,-2147483647", 14, 2147483647.0, 2147483647.0},
  };
  for (const Case& c : cases) {
    const test::Parsed r = parse_events(c.line + "\n", c.version);
    // Stops the test before element 0 of an empty span is read.
    ASSERT_EQ(r.Breaks().size(), 1u) << c.line;
    EXPECT_EQ(r.Breaks()[0].StartTime, c.start) << c.line;
    EXPECT_EQ(r.Breaks()[0].EndTime, c.end) << c.line;
    EXPECT_EQ(r.map.ErrorCount, 0u) << c.line;
  }
}

// A break needs exactly two finite numbers with nothing after them. 2147483648 is one above the
// largest time accepted in the previous test.
TEST(EventBreaks, RejectedLinesCountAsErrors) {
  for (const char* line : {"2,100", "2,100,200,0", "2,,200", "2,nan,200", "2,", "2,100,inf",
                           "2,2147483648,0", "2,100;200", "Break,100,200x"}) {
    const test::Parsed r = parse_events(std::string(line) + "\n");
    EXPECT_EQ(r.Breaks().size(), 0u) << line;
    EXPECT_EQ(r.map.ErrorCount, 1u) << line;
    EXPECT_EQ(r.map.UnhandledEventCount, 0u) << line;
  }
}

// The first break fills the only place; the two after it are valid but count as errors, and the
// stored one stays as it was.
TEST(EventBreaks, FullArray) {
  test::Capacities capacities;
  capacities.breaks = 1;
  const test::Parsed r = parse_events("2,1,2\n2,3,4\nBreak,5,6\n", 14, capacities);
  ASSERT_EQ(r.Breaks().size(), 1u);
  EXPECT_EQ(r.Breaks()[0].StartTime, 1.0);
  EXPECT_EQ(r.map.ErrorCount, 2u);
}

TEST(EventDispatch, UnhandledAndIgnoredLines) {
  struct Case {
    std::string line;
    uint32_t unhandled;
  };
  // Names must match exactly, including case, and start the line: a leading tab makes a background
  // line unhandled. A bare "2" without a comma is unhandled too, whereas "2," is a rejected break.
  // Comments and blank lines count as nothing.
  const Case cases[] = {
      {"0", 1},
      {"2", 1},
      {"video,0,intro.mp4", 1},
      {"Sprite,Foreground,Centre,\"x.png\",320,240", 1},
      {"Breaks,100,200", 1},
      {"3,100,163,162,255", 1},
      {" F,0,100,200,1,0.5", 1},
      {"_F,0,100,200,1,0.5", 1},
      {"\t0,0,bg.jpg", 1},
      {",0,bg.jpg", 1},
      {"[Events", 1},
      {"// comment", 0},
      {"  \t// comment", 0},
      {" \t ", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    const test::Parsed r = parse_events(c.line + "\n");
    EXPECT_EQ(r.map.UnhandledEventCount, c.unhandled) << c.line;
    EXPECT_EQ(r.map.ErrorCount, 0u) << c.line;
    EXPECT_EQ(r.map.BackgroundFile.data, nullptr) << c.line;
    EXPECT_EQ(r.map.VideoFile.data, nullptr) << c.line;
    EXPECT_EQ(r.Breaks().size(), 0u) << c.line;
  }
}

// A second [Events] section replaces the background but adds to the breaks. The final line has no
// line end and must still be stored, and the timing line between the sections must not count as an
// event.
TEST(EventsSection, EndsAtHeaderAndRepeatsAppend) {
  const test::Parsed r = test::parse(
      "osu file format v14\r\n[Events]\r\n0,0,a.jpg\r\n2,1,2\r\n[TimingPoints]\r\n1000,500\r\n"
      "[Events]\r\n0,0,b.jpg\r\nBreak,3,4",
      ParseEvents | ParseTimingPoints);
  EXPECT_EQ(str(r.map.BackgroundFile), "b.jpg");
  ASSERT_EQ(r.Breaks().size(), 2u);
  EXPECT_EQ(r.Breaks()[1].StartTime, 3.0);
  EXPECT_EQ(r.TimingPoints().size(), 1u);
  EXPECT_EQ(r.map.UnhandledEventCount + r.map.ErrorCount, 0u);
}

TEST(EventsSection, EmptySectionChangesNothing) {
  // Covers input that ends after the header, a blank line, and another section's header straight
  // away.
  for (const char* body : {"", "\r\n", "[TimingPoints]\n"}) {
    const test::Parsed r = parse_events(body);
    EXPECT_EQ(r.Breaks().size(), 0u);
    EXPECT_EQ(r.map.UnhandledEventCount + r.map.ErrorCount, 0u);
    EXPECT_EQ(r.map.BackgroundFile.data, nullptr);
  }
}

}  // namespace
}  // namespace tarn
