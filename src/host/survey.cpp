// The sizing pass: one walk over the lines, a handful of comparisons per line, and a byte count
// of "|" and "," on the lines that need it. The bounds are explained in tarn/capacity.hpp.
#include <algorithm>
#include <cstring>

#include "tarn/capacity.hpp"
#include "text/lines.h"

namespace tarn {
namespace {

// Shortest lines that can yield an element.
constexpr std::size_t kMinHitObjectLine = 9;    // "0,0,0,1,0"
constexpr std::size_t kMinSliderLine = 13;      // "0,0,0,2,0,B,1"
constexpr uint64_t kMinSliderCommas = 6;        // five fields, the curve, the slide count
constexpr std::size_t kMinTimingPointLine = 3;  // "0,0"
constexpr std::size_t kMinBreakLine = 5;        // "2,0,0"
constexpr std::size_t kMinColourLine = 12;      // "Combo1:0,0,0"
constexpr uint64_t kDefaultVelocityPresets = 3;

uint64_t count_byte(std::string_view text, char byte) {
  // A plain loop the compiler vectorises.
  uint64_t n = 0;
  for (char c : text) n += c == byte;
  return n;
}

struct BarsAndCommas {
  uint64_t bars = 0;
  uint64_t commas = 0;
};

BarsAndCommas count_bars_and_commas(std::string_view text) {
  BarsAndCommas n;
  for (char c : text) {
    n.bars += c == '|';
    n.commas += c == ',';
  }
  return n;
}

}  // namespace

Survey survey(std::span<const unsigned char> input) noexcept {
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
        if (n >= kMinSliderLine) {
          const BarsAndCommas k = count_bars_and_commas(line.text);
          if (k.commas >= kMinSliderCommas) {
            ++c.sliders;
            bars += k.bars;
          }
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
        most_editor_items = std::max(most_editor_items, count_byte(line.text, ',') + 1);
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

}  // namespace tarn
