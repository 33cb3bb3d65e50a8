// src/hitobjects/: [HitObjects]: the section loop, the leading fields and their vector fast
// path, object tails, slider paths and hit samples. A section reader: it may use text/, values/
// and simd/, never another section's folder nor engine/.
//
// [HitObjects]: circles, sliders, spinners and holds.
#pragma once

#include <cstdint>

#include "tarn/engine.h"

namespace tarn {

// Running counts of the four arrays a hit-object line can write. They live in the driver for the
// whole parse, so a second [HitObjects] section appends behind the first.
struct HitObjectCounts {
  uint64_t hit_objects = 0;
  uint64_t sliders = 0;
  uint64_t path_segments = 0;
  uint64_t control_points = 0;
};

// Reads the lines of one [HitObjects] section from first; returns the start of the header line
// that ends it, or last.
const unsigned char* parse_hit_objects_section(Beatmap* out, HitObjectCounts* counts,
                                               const unsigned char* first,
                                               const unsigned char* last, int32_t time_offset);

}  // namespace tarn
