/*
 * Settles the values that need the whole text read first, then replaces the array capacities in
 * the record with the counts kept in the driver state.
 */
#include <cmath>

#include "engine/driver.h"

namespace tarn {

uint64_t write_default_velocity_presets(Beatmap* out) {
  // The count field still holds the capacity here; a smaller array is left untouched.
  if (out->VelocityPresets.count < 3) return 0;
  out->VelocityPresets.data[0] = 0.75;
  out->VelocityPresets.data[1] = 1.0;
  out->VelocityPresets.data[2] = 1.5;
  return 3;
}

void run_end_step(Beatmap* out, const DriverState& state, ParseFlags flags) {
  const KeyValueState& kv = state.key_values;
  // Chosen after the last section, so the fallback sees the final OverallDifficulty whatever the
  // order of the lines.
  out->ApproachRate = kv.approach_rate_accepted ? kv.approach_rate : out->OverallDifficulty;

  // The range depends on the mode; a NaN stays NaN (both comparisons are false).
  const double low = out->Mode == 3 ? 1.0 : 0.0;
  const double high = out->Mode == 3 ? 18.0 : 10.0;
  if (out->CircleSize < low) {
    out->CircleSize = low;
  } else if (out->CircleSize > high) {
    // A CircleSize of 12 becomes 10, but stays 12 in mode 3.
    out->CircleSize = high;
  }

  uint64_t velocity_presets = kv.velocity_preset_count;
  // Must precede the write-back below, which overwrites the capacity that the default presets
  // check.
  if ((flags & ParseEditor) && !kv.velocity_presets_met) {
    velocity_presets = write_default_velocity_presets(out);
  }

  out->Breaks.count = state.breaks;
  out->ComboColours.count = state.combo_colours;
  out->TimingPoints.count = state.timing_points;
  out->HitObjects.count = state.hit_objects.hit_objects;
  out->Sliders.count = state.hit_objects.sliders;
  out->PathSegments.count = state.hit_objects.path_segments;
  out->ControlPoints.count = state.hit_objects.control_points;
  out->VelocityPresets.count = velocity_presets;
}

}  // namespace tarn
