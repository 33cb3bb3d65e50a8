// Section names as the tool and the Python package take them.
#include <gtest/gtest.h>

#include <string_view>

#include "tarn/section_names.hpp"

namespace tarn::test {
namespace {

// Spellings vary in letter case, in '_', '-' or a space between words, and in colours/colors. The
// rows with 0 show the limits: a name made only of a separator, a bracketed header and a singular
// form are all refused.
TEST(SectionNames, EachNameInEachSpelling) {
  const struct {
    std::string_view name;
    ParseFlags flags;  // 0: names no section
  } cases[] = {
      {"general", ParseGeneral},
      {"Editor", ParseEditor},
      {"METADATA", ParseMetadata},
      {"difficulty", ParseDifficulty},
      {"events", ParseEvents},
      {"timingpoints", ParseTimingPoints},
      {"timing_points", ParseTimingPoints},
      {"Timing-Points", ParseTimingPoints},
      {"colours", ParseColours},
      {"colors", ParseColours},
      {"hit objects", ParseHitObjects},
      {"HitObjects", ParseHitObjects},
      {"all", ParseAllSections},
      {"", 0},
      {"_", 0},
      {"storyboard", 0},
      {"[Events]", 0},
      {"hitobject", 0},
  };
  for (const auto& c : cases) {
    const std::optional<ParseFlags> flags = section_flags_named(c.name);
    EXPECT_EQ(flags.value_or(0), c.flags) << c.name;
    // value_or(0) above reads the same for no value and for a stored 0, so this check tells them
    // apart: an unknown name must give an empty optional.
    EXPECT_EQ(flags.has_value(), c.flags != 0) << c.name;
  }
}

TEST(SectionNames, ListsSkipEmptyItemsAndStopAtTheFirstUnknown) {
  const struct {
    std::string_view list;
    ParseFlags flags;
    // The first unknown item exactly as written, blanks included; empty when the whole list is
    // read.
    std::string_view unknown;
  } cases[] = {
      {"", 0, ""},
      {" , ,", 0, ""},
      {"general,metadata", ParseGeneral | ParseMetadata, ""},
      {"hit_objects,,colors,", ParseHitObjects | ParseColours, ""},
      {"events,all", ParseAllSections, ""},
      {"events, storyboard ,x", ParseEvents, " storyboard "},
  };
  for (const auto& c : cases) {
    const SectionList read = read_section_list(c.list);
    EXPECT_EQ(read.unknown, c.unknown) << c.list;
    EXPECT_EQ(read.ok(), c.unknown.empty()) << c.list;
    // Flags count only for a list read to its end, so the storyboard row's ParseEvents is not
    // compared.
    if (read.ok()) EXPECT_EQ(read.flags, c.flags) << c.list;
  }
}

TEST(SectionNames, TheListOfNamesNamesEverySection) {
  const std::string names = section_option_names();
  EXPECT_EQ(names,
            "general, editor, metadata, difficulty, events, timing_points, colours, hit_objects, "
            "all");
  ParseFlags all = 0;
  const SectionList read = read_section_list(names);
  ASSERT_TRUE(read.ok());
  for (std::size_t start = 0; start < names.size();) {
    // After the last comma find gives npos; the clamp to size() makes that name end the string and
    // the loop stop.
    const std::size_t comma = std::min(names.find(',', start), names.size());
    const std::string_view name = std::string_view(names).substr(start, comma - start);
    // Names after the first keep their leading space, hence " all". It is left out because its
    // flags alone would hide a section missing from the list.
    if (name != " all") all |= section_flags_named(name).value_or(0);
    start = comma + 1;
  }
  EXPECT_EQ(all, ParseAllSections);
}

}  // namespace
}  // namespace tarn::test
