// src/timing/: [TimingPoints] (line reader, vector decoder, beat lengths) and [Events] (with its
// type-word table). A section reader: it may use text/, values/ and simd/, never another
// section's folder nor engine/.
//
// [TimingPoints]: one TimingPoint per line.
#pragma once

#include <cstdint>

#include "tarn/engine.h"

namespace tarn {

// Reads the lines of one [TimingPoints] section from first; returns the start of the header line
// that ends it, or last.
const unsigned char* parse_timing_points_section(Beatmap* out, uint64_t* count,
                                                 const unsigned char* first,
                                                 const unsigned char* last, int32_t time_offset);

}  // namespace tarn
