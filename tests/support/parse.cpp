#include "support/parse.h"

#include "engine/driver.h"

namespace tarn::test {

namespace {

// Gives the record its owned arrays, each exactly its capacity long: a write past the capacity
// shows under AddressSanitizer.
void attach_arrays(Parsed& r, const Capacities& capacities, const Beatmap& preset) {
  r.map = preset;
  r.breaks.resize(capacities.breaks);
  r.combo_colours.resize(capacities.combo_colours);
  r.timing_points.resize(capacities.timing_points);
  r.hit_objects.resize(capacities.hit_objects);
  r.sliders.resize(capacities.sliders);
  r.path_segments.resize(capacities.path_segments);
  r.control_points.resize(capacities.control_points);
  r.velocity_presets.resize(capacities.velocity_presets);
  r.map.Breaks = {r.breaks.data(), capacities.breaks};
  r.map.ComboColours = {r.combo_colours.data(), capacities.combo_colours};
  r.map.TimingPoints = {r.timing_points.data(), capacities.timing_points};
  r.map.HitObjects = {r.hit_objects.data(), capacities.hit_objects};
  r.map.Sliders = {r.sliders.data(), capacities.sliders};
  r.map.PathSegments = {r.path_segments.data(), capacities.path_segments};
  r.map.ControlPoints = {r.control_points.data(), capacities.control_points};
  r.map.VelocityPresets = {r.velocity_presets.data(), capacities.velocity_presets};
}

}  // namespace

Parsed parse(std::string_view text, ParseFlags flags, const Capacities& capacities,
             const Beatmap& preset) {
  Parsed r;
  r.input.assign(text.begin(), text.end());
  attach_arrays(r, capacities, preset);
  parse_beatmap(r.input.empty() ? nullptr : r.input.data(), r.input.size(), &r.map, flags, 0);
  return r;
}

Parsed parse_in_place(const unsigned char* data, std::size_t length, ParseFlags flags,
                      const Capacities& capacities, const Beatmap& preset) {
  Parsed r;
  attach_arrays(r, capacities, preset);
  parse_beatmap(data, length, &r.map, flags, 0);
  return r;
}

bool points_into_input(const Parsed& parsed, StrView v) {
  const unsigned char* first = parsed.input.data();
  const unsigned char* last = first + parsed.input.size();
  return v.data >= first && v.data + v.length <= last;
}

}  // namespace tarn::test
