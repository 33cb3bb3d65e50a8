// The sizing pass walks the input in 64-byte blocks of bitmaps; here both its walks (vector and
// generic) must give exactly what a plain line-by-line reading with the engine's line rules gives,
// on every input and wherever the lines, CR LF pairs and the input end fall against the block
// edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "support/inputs.h"
#include "tarn/capacity.hpp"
#include "text/lines.h"

namespace tarn::test {
namespace {

uint64_t count_of(std::string_view text, char byte) {
  return static_cast<uint64_t>(std::count(text.begin(), text.end(), byte));
}

// The sizing pass written the direct way, one line at a time.
Survey survey_by_lines(std::span<const unsigned char> input) {
  Survey s;
  Capacities& c = s.capacities;
  uint64_t bars = 0;
  uint64_t most_editor_items = 0;
  for_each_line(input, [&](const Line& line) {
    s.lines = line.number;
    if (line.header) {
      ++s.headers;
      s.sections_present |= section_flag(line.section);
      return;
    }
    const std::size_t n = line.text.size();
    switch (line.section) {
      case Section::None:
        if (line.preamble && !s.version_line) s.version_line = is_version_line(line.text);
        break;
      case Section::HitObjects:
        c.hit_objects += n >= kMinHitObjectLine;
        if (n >= kMinSliderLine && count_of(line.text, ',') >= kMinSliderCommas) {
          ++c.sliders;
          bars += count_of(line.text, '|');
        }
        break;
      case Section::TimingPoints:
        c.timing_points += n >= kMinTimingPointLine;
        break;
      case Section::Events:
        c.breaks += n >= kMinBreakLine;
        break;
      case Section::Colours:
        c.combo_colours += n >= kMinColourLine;
        break;
      case Section::Editor:
        most_editor_items = std::max(most_editor_items, count_of(line.text, ',') + 1);
        break;
      default:
        break;
    }
  });
  c.control_points = bars;
  c.path_segments = c.sliders + bars / 2;
  c.velocity_presets = std::max(kDefaultVelocityPresets, most_editor_items);
  return s;
}

// Both walks: the vector one (where this processor runs it) and the generic one.
void expect_same_survey(std::string_view text, const std::string& label) {
  const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(text.data()),
                                             text.size());
  const Survey want = survey_by_lines(bytes);
  for (const Backend backend : {Backend::Avx2, Backend::Scalar}) {
    const Survey got = survey(bytes, backend);
    const Capacities& w = want.capacities;
    const Capacities& g = got.capacities;
    EXPECT_TRUE(g.breaks == w.breaks && g.combo_colours == w.combo_colours &&
                g.timing_points == w.timing_points && g.hit_objects == w.hit_objects &&
                g.sliders == w.sliders && g.path_segments == w.path_segments &&
                g.control_points == w.control_points && g.velocity_presets == w.velocity_presets &&
                got.lines == want.lines && got.version_line == want.version_line &&
                got.headers == want.headers && got.sections_present == want.sections_present)
        << label << " (" << to_string(backend) << " walk): hit objects " << g.hit_objects << " vs "
        << w.hit_objects << ", sliders " << g.sliders << " vs " << w.sliders << ", points "
        << g.control_points << " vs " << w.control_points << ", lines " << got.lines << " vs "
        << want.lines;
  }
}

TEST(SurveyWalk, MatchesLineByLineReadingOnEveryReliabilityInput) {
  for (const NamedInput* input : all_inputs()) expect_same_survey(input->bytes, input->name);
}

// Every prefix and suffix moves each line end across the block edges.
TEST(SurveyWalk, MatchesOnEveryPrefixAndSuffix) {
  const std::string text =
      "\xEF\xBB\xBFosu file format v14\r\n[Editor]\r\nBookmarks: 1,2,3,4\n[Events]\n2,0,0\n"
      "[TimingPoints]\r0,500,4\r\n[Colours]\nCombo1:0,0,0\n\r[HitObjects]  \n"
      "0,0,0,2,0,B|1:1|2:2|B|3:3,1,100\r\n256,192,1000,1,0\n\n\r\r\n"
      "0,0,0,2,0,L|1:1|2:2,3,90,2|0|2|0,0:0|0:0|1:0|0:0,0:0:0:0:\r[Unknown]\n,,,,,,,|||\n";
  for (std::size_t n = 0; n <= text.size(); ++n) {
    expect_same_survey(std::string_view(text).substr(0, n), "prefix " + std::to_string(n));
    expect_same_survey(std::string_view(text).substr(n), "suffix " + std::to_string(n));
  }
}

// Dense soups of the bytes the walk reacts to, so that lines of every length meet every edge.
TEST(SurveyWalk, MatchesOnRandomSoups) {
  const char* pieces[] = {"\n",
                          "\r",
                          "\r\n",
                          ",",
                          "|",
                          "[HitObjects]",
                          "[Editor]",
                          "[Events]",
                          "[TimingPoints]",
                          "[Colours]",
                          "[x]",
                          " ",
                          "\t",
                          "0,0,0,2,0,B|1:1,1",
                          "osu file format v14",
                          "//",
                          "\xEF\xBB\xBF",
                          "1234567"};
  std::mt19937 random(20261216);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 200);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    expect_same_survey(text, "soup " + std::to_string(round));
  }
}

}  // namespace
}  // namespace tarn::test
