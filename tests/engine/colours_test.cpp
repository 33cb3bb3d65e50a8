// [Colours]: the colour is validated first, then kept only under Combo1 to Combo8, in line order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/parse.h"

namespace tarn {
namespace {

// Feeds small [Colours] sections to the engine and checks two results together: the colours
// stored, in order, and the error count. The helper below puts the version line and section header
// before the given lines, so a test supplies only the section's body, and it can shrink the colour
// array to exercise the full case. Both results matter because a line dropped for its key and a
// malformed line each store nothing; only the count tells them apart.
test::Parsed parse_colours(const std::string& lines, uint64_t capacity = 16) {
  test::Capacities caps;
  caps.combo_colours = capacity;
  return test::parse("osu file format v14\n[Colours]\n" + lines, ParseAllSections, caps);
}

std::vector<ComboColour> colours(const test::Parsed& r) {
  return {r.ComboColours().begin(), r.ComboColours().end()};
}

TEST(Colours, OneLineEach) {
  struct Case {
    std::string line;
    std::vector<ComboColour> stored;
    uint32_t errors;
  };
  // A stored colour is packed as 0xRRGGBB, so 10,20,30 gives 0x0A141E. Three or four fields are
  // accepted, five are an error. 4294967296 is 2^32, which would pass as 0 if it were cut to 32
  // bits before the range check.
  const Case cases[] = {
      {"Combo1 : 255,128,0", {0xFF8000}, 0},
      {"Combo1:0,0,0", {0x000000}, 0},
      {"Combo2: 10, 20 ,30", {0x0A141E}, 0},
      {"Combo2:\t+1 ,\t002,\t3\t", {0x010203}, 0},
      {"Combo8: 1,2,3", {0x010203}, 0},
      {"Combo 4: 1,2,3", {0x010203}, 0},
      {"\tCombo5 \t: 1,2,3", {0x010203}, 0},
      {"Combo1: 255,255,255,255", {0xFFFFFF}, 0},  // the fourth field is not read
      {"Combo1: 1,2,3,", {0x010203}, 0},
      {"Combo1: 1,2,3,anything", {0x010203}, 0},
      {"Combo1: 1,2,3 // red", {0x010203}, 0},  // comment cut first
      {"Combo1: 1,2,3//4,5", {0x010203}, 0},
      {"Combo1: -0,0,0", {0x000000}, 0},
      // Valid colours under other keys are dropped silently.
      {"Other: 1,2,3", {}, 0},
      {"Combo: 1,2,3", {}, 0},
      {"Combo0: 1,2,3", {}, 0},
      {"Combo9: 1,2,3", {}, 0},
      {"Combo1x: 1,2,3", {}, 0},
      {"combo1: 1,2,3", {}, 0},
      {"SliderBorder: 255,255,255", {}, 0},
      // Malformed colours count, whatever the key.
      {"Combo1: 1,2,3,4,5", {}, 1},
      {"Combo1: 1,2", {}, 1},
      {"Combo1: 1,,3", {}, 1},
      {"Combo1: ,1,2", {}, 1},
      {"Combo1: 1,2,", {}, 1},
      {"Combo1: 256,0,0", {}, 1},
      {"Combo1: 0,0,256", {}, 1},
      {"Combo1: -1,0,0", {}, 1},
      {"Combo1: 1.5,0,0", {}, 1},
      {"Combo1: 1 2,0,0", {}, 1},
      {"Combo1: 4294967296,0,0", {}, 1},
      {"Combo1: 1,2,3x", {}, 1},
      {"Combo1:", {}, 1},
      {"Combo1:  \t ", {}, 1},
      {"Combo1: // 1,2,3", {}, 1},
      {"Combo1 1,2,3", {}, 1},       // no ":"
      {"Combo1 // : 1,2,3", {}, 1},  // the ":" is inside the comment
      {"Other: 1,2", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line gets its own parse, so errors cannot carry over from one case to the next.
    const auto r = parse_colours(c.line + "\n");
    EXPECT_EQ(colours(r), c.stored);
    EXPECT_EQ(r.map.ErrorCount, c.errors);
  }
}

TEST(Colours, AppendedInLineOrderAcrossRepeatedSections) {
  const auto r = parse_colours(
      "Combo3: 1,2,3\n"
      "// Combo2: 9,9,9\n"
      "Combo1: 4,5,6\n"
      "[Colours]\n"
      "Combo1: 7,8,9\n");
  // The key's number neither sorts nor replaces: Combo3 stays first, and the second Combo1 is
  // appended after the first.
  EXPECT_EQ(colours(r), (std::vector<ComboColour>{0x010203, 0x040506, 0x070809}));
  EXPECT_EQ(r.map.ErrorCount, 0u);
}

TEST(Colours, FullArrayCountsEachExtraColour) {
  const auto r = parse_colours(
      "Combo1: 1,1,1\n"
      "Combo2: 2,2,2\n"
      "Combo3: 3,3,3\n"
      "Other: 4,4,4\n"  // dropped before the capacity matters
      "Combo4: 5,5,5\n",
      2);
  EXPECT_EQ(colours(r), (std::vector<ComboColour>{0x010101, 0x020202}));
  // Combo3 and Combo4 find the two slots taken and count one error each; Other adds none.
  EXPECT_EQ(r.map.ErrorCount, 2u);

  const auto none = parse_colours("Combo1: 1,1,1\n", 0);
  EXPECT_EQ(none.map.ComboColours.count, 0u);
  EXPECT_EQ(none.map.ErrorCount, 1u);
}

TEST(Colours, SectionNotRequested) {
  test::Capacities caps;
  const auto r = test::parse("osu file format v14\n[Colours]\nCombo1: 1,2,3\nbad\n",
                             ParseAllSections & ~ParseColours, caps);
  // The line "bad" has no colon and would count as an error if the section were read, so zero
  // errors shows it was skipped.
  EXPECT_EQ(r.map.ComboColours.count, 0u);
  EXPECT_EQ(r.map.ErrorCount, 0u);
}

}  // namespace
}  // namespace tarn
