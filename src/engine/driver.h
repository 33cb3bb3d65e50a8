// src/engine/: the top floor. The exported entry point, the driver that walks the preamble and
// hands each requested section to its reader, and the end step. It may use every folder below:
// the section readers (keyvalue/, timing/, hitobjects/), text/, values/ and simd/.
//
// One call: reads a whole beatmap text and fills the caller's record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hitobjects/hit_objects.h"
#include "keyvalue/key_value.h"
#include "tarn/engine.h"

namespace tarn {

// Everything the driver keeps for the duration of one call. Array counts live here, not in the
// record, until the end step writes them back.
struct DriverState {
  uint64_t breaks = 0;
  uint64_t combo_colours = 0;
  uint64_t timing_points = 0;
  HitObjectCounts hit_objects;
  KeyValueState key_values;
};

void parse_beatmap(const unsigned char* data, std::size_t length, Beatmap* out, ParseFlags flags,
                   int32_t reserved);

// Reads the format version from one preamble content line, if it holds one.
void read_version_line(Beatmap* out, const unsigned char* first, const unsigned char* end);

// Defaults, clamps and count write-back after the last section.
void run_end_step(Beatmap* out, const DriverState& state, ParseFlags flags);

// Writes 0.75, 1.0, 1.5 when the capacity allows all three; returns the count stored (3 or 0).
uint64_t write_default_velocity_presets(Beatmap* out);

}  // namespace tarn
