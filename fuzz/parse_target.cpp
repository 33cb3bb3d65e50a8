// Fuzz target: arbitrary bytes parsed with arbitrary flags and small arbitrary capacities.
//
// Input layout: the first kHeaderLength bytes choose the call, the rest is the beatmap text.
//   byte 0-1   flag word bits 0-15 (little-endian), so the sections, the continue bit and a few
//              bits without meaning are all reached
//   byte 2-9   capacities of Breaks, ComboColours, TimingPoints, HitObjects, Sliders,
//              PathSegments, ControlPoints, VelocityPresets (0 to 255 elements each)
//   byte 10    the host's FormatVersion (0 to 255: covers the 4/5 and 127/128 boundaries)
// Shorter inputs are parsed whole with every section requested and capacities of 8.
//
// Each input is parsed twice into fresh records whose arrays are exactly their capacity (so
// AddressSanitizer sees any write past it) and poisoned (so any write past the count shows).
// The first record must satisfy every invariant; the second call sets every flag bit that has no
// meaning and a nonzero reserved argument, and must give the same record, which also shows that
// nothing survives from one call to the next.
//
// The host's derived timing pass then runs over the first record, under the same sanitizers: it
// must accept any record the engine makes, and every NaN it gives must carry a reason flag. So
// must the geometry pass: finite paths fitted to Length, events in time order within each
// slider's time, and a reason flag wherever something is missing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/driver.h"
#include "support/record_compare.h"
#include "tarn/derived.hpp"
#include "tarn/geometry.hpp"

namespace {

using namespace tarn;
using namespace tarn::test;

constexpr std::size_t kHeaderLength = 11;
constexpr ParseFlags kBitsWithoutMeaning = ~ParseFlags{0x3FE};

struct Call {
  ParseFlags flags = ParseAllSections;
  ArrayCapacities capacities{8, 8, 8, 8, 8, 8, 8, 8};
  int32_t format_version = 14;
};

Call read_call(const uint8_t* h) {
  Call c;
  c.flags = ParseFlags{h[0]} | ParseFlags{h[1]} << 8;
  c.capacities = {h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9]};
  c.format_version = h[10];
  return c;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s", what, detail.c_str());
  std::abort();
}

// What the derived values of a record must satisfy; empty when they do.
std::string check_derived(const Beatmap& map) {
  const std::vector<DerivedObject> derived = derive_objects(map);
  if (derived.size() != map.HitObjects.count) return "one derived value per object expected\n";
  const auto timing_count = static_cast<int64_t>(map.TimingPoints.count);
  for (std::size_t i = 0; i < derived.size(); ++i) {
    const DerivedObject& d = derived[i];
    const bool slider = kind_of(map.HitObjects.data[i]) == ObjectKind::Slider;
    std::string broken;
    if (d.TimingPointIndex < -1 || d.TimingPointIndex >= timing_count ||
        d.UninheritedPointIndex < -1 || d.UninheritedPointIndex >= timing_count)
      broken += "timing point index out of range; ";
    if (!(d.SliderVelocity >= 0.1 && d.SliderVelocity <= 10)) broken += "velocity out of range; ";
    if (d.Kiai > 1 || d.Padding != 0) broken += "bad byte field; ";
    if (d.ComboNumber < 1 || d.ComboIndex < 0 || d.ComboColourIndex < 0 ||
        (map.ComboColours.count != 0 &&
         static_cast<uint64_t>(d.ComboColourIndex) >= map.ComboColours.count))
      broken += "combo out of range; ";
    if (d.Flags == 0 && !(std::isfinite(d.BeatLength) && d.BeatLength > 0))
      broken += "unusable beat length without a flag; ";
    if (d.Flags == 0 && slider && !(std::isfinite(d.SlideDuration) && std::isfinite(d.EndTime)))
      broken += "slider value not finite without a flag; ";
    if (d.Flags != 0 && slider && !(std::isnan(d.SlideDuration) && std::isnan(d.EndTime)))
      broken += "flagged slider with a number; ";
    if (!slider && d.SlideDuration != 0) broken += "slide duration on a non-slider; ";
    if (!broken.empty()) return "object " + std::to_string(i) + ": " + broken + "\n";
  }
  return {};
}

// What the geometry of a record must satisfy; empty when it does.
std::string check_geometry(const Beatmap& map) {
  const MapGeometry g = compute_geometry(map);
  const std::vector<DerivedObject> derived = derive_objects(map);
  const std::size_t n = map.HitObjects.count;
  if (g.objects.size() != n || g.path_offsets.size() != n + 1 || g.event_offsets.size() != n + 1 ||
      g.path_offsets[n] != g.path_points.size() || g.event_offsets[n] != g.events.size())
    return "flat arrays of the wrong size\n";
  for (std::size_t i = 0; i < n; ++i) {
    const HitObject& object = map.HitObjects.data[i];
    const ObjectGeometry& o = g.objects[i];
    const std::span<const PathPoint> path(g.path_points.data() + g.path_offsets[i],
                                          g.path_offsets[i + 1] - g.path_offsets[i]);
    const std::span<const ObjectEvent> events(g.events.data() + g.event_offsets[i],
                                              g.event_offsets[i + 1] - g.event_offsets[i]);
    std::string broken;
    if (g.path_offsets[i] > g.path_offsets[i + 1] || g.event_offsets[i] > g.event_offsets[i + 1])
      return "offsets go backwards\n";
    if (path.size() > kMaxPathPoints || events.size() > kMaxEvents) broken += "past a cap; ";
    for (const PathPoint& p : path)
      if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Distance))
        broken += "path point not finite; ";
    if ((std::isnan(o.EndX) || std::isnan(o.EndY)) && o.Flags == 0) broken += "NaN end, no flag; ";
    if (kind_of(object) != ObjectKind::Slider) {
      if (!path.empty() || !events.empty() || o.Flags != 0) broken += "geometry on a non-slider; ";
    } else {
      const Slider& slider = map.Sliders.data[object.SliderIndex];
      if (path.empty() && o.Flags == 0) broken += "empty path, no flag; ";
      if (o.Flags == 0 && slider.Length > 0 && !path.empty() &&
          !(std::abs(path.back().Distance - slider.Length) <= 1e-6 * slider.Length))
        broken += "path length is not Length; ";
      if (events.empty() && !path.empty() && o.Flags == 0) broken += "no events, no flag; ";
      for (std::size_t e = 0; e < events.size(); ++e) {
        if (!(events[e].Time >= object.Time && events[e].Time <= derived[i].EndTime))
          broken += "event outside the slider's time; ";
        if (e > 0 && !(events[e - 1].Time <= events[e].Time)) broken += "events out of order; ";
        if (events[e].Kind > ObjectEvent::Tail) broken += "unknown event kind; ";
      }
    }
    if (!broken.empty()) return "object " + std::to_string(i) + ": " + broken + "\n";
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Call call;
  if (size >= kHeaderLength) {
    call = read_call(data);
    data += kHeaderLength;
    size -= kHeaderLength;
  }
  // An empty text is passed as a null pointer, as a host may.
  const unsigned char* text = size != 0 ? data : nullptr;
  const InputSpan input{text, size};
  const Beatmap preset = sentinel_preset(call.format_version);

  OwnedRecord first(call.capacities, preset);
  parse_beatmap(text, size, &first.map, call.flags, 0);
  if (std::string broken = check_invariants(first.map, input, call.capacities, preset);
      !broken.empty()) {
    fail("invariant broken:", broken);
  }
  if (std::string broken = check_derived(first.map); !broken.empty()) {
    fail("derived timing broken:", broken);
  }
  if (std::string broken = check_geometry(first.map); !broken.empty()) {
    fail("geometry broken:", broken);
  }

  OwnedRecord second(call.capacities, preset);
  parse_beatmap(text, size, &second.map, call.flags | kBitsWithoutMeaning, -1);
  std::string differences = compare_records(first.map, input, second.map, input);
  if (first.map.HitObjectFastPathCount != second.map.HitObjectFastPathCount ||
      first.map.HitObjectGeneralPathCount != second.map.HitObjectGeneralPathCount) {
    differences += "path counters differ\n";
  }
  if (!differences.empty()) {
    fail("a second call with meaningless flag bits and reserved -1 gave another record:",
         differences);
  }
  return 0;
}
