// Test helper: parses a text with the engine linked into the test (vector or scalar build) into a
// record whose arrays are owned by the result. The input is copied, so views stay valid as long
// as the result lives.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine.h"

namespace tarn::test {

struct Capacities {
  uint64_t breaks = 64;
  uint64_t combo_colours = 16;
  uint64_t timing_points = 256;
  uint64_t hit_objects = 1024;
  uint64_t sliders = 256;
  uint64_t path_segments = 256;
  uint64_t control_points = 4096;
  uint64_t velocity_presets = 16;
};

struct Parsed {
  std::vector<unsigned char> input;
  Beatmap map{};
  std::vector<BreakPeriod> breaks;
  std::vector<ComboColour> combo_colours;
  std::vector<TimingPoint> timing_points;
  std::vector<HitObject> hit_objects;
  std::vector<Slider> sliders;
  std::vector<PathSegment> path_segments;
  std::vector<ControlPoint> control_points;
  std::vector<double> velocity_presets;

  std::span<const BreakPeriod> Breaks() const { return {map.Breaks.data, map.Breaks.count}; }
  std::span<const ComboColour> ComboColours() const {
    return {map.ComboColours.data, map.ComboColours.count};
  }
  std::span<const TimingPoint> TimingPoints() const {
    return {map.TimingPoints.data, map.TimingPoints.count};
  }
  std::span<const HitObject> HitObjects() const {
    return {map.HitObjects.data, map.HitObjects.count};
  }
  std::span<const Slider> Sliders() const { return {map.Sliders.data, map.Sliders.count}; }
  std::span<const PathSegment> PathSegments() const {
    return {map.PathSegments.data, map.PathSegments.count};
  }
  std::span<const ControlPoint> ControlPoints() const {
    return {map.ControlPoints.data, map.ControlPoints.count};
  }
  std::span<const double> VelocityPresets() const {
    return {map.VelocityPresets.data, map.VelocityPresets.count};
  }
};

// preset: the host's defaults (array fields are replaced by the owned arrays).
Parsed parse(std::string_view text, ParseFlags flags = ParseAllSections,
             const Capacities& capacities = {}, const Beatmap& preset = Beatmap{});

// The same over bytes the caller keeps alive (for instance placed against a guard page); the
// result's views point into them and its input stays empty.
Parsed parse_in_place(const unsigned char* data, std::size_t length,
                      ParseFlags flags = ParseAllSections, const Capacities& capacities = {},
                      const Beatmap& preset = Beatmap{});

// The text of a view, for comparisons.
inline std::string_view str(StrView v) {
  return {reinterpret_cast<const char*>(v.data), static_cast<std::size_t>(v.length)};
}

// True when the view lies inside the parsed input.
bool points_into_input(const Parsed& parsed, StrView v);

}  // namespace tarn::test
