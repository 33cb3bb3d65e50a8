// One-pass vector decoder for the common shape of a timing-point line: 15 to 64 bytes, exactly
// seven commas, column 1 of 1 to 8 digits and an optional "." with 1 to 7 digits, column 2 an
// optional "-", 1 to 8 digits and an optional "." with up to 13 digits (18 digits at most),
// columns 3 to 8 of 1 to 4 digits each.
// Only in the vector build; the scalar build reads every line with the general reader.
#pragma once

#include "simd/backend.h"
#include "tarn/engine.h"

namespace tarn {

#if TARN_AVX2

// [first, end) is the line from its first byte; buffer_end is the end of the readable input
// (end <= buffer_end), which decides whether 64 bytes may be loaded in place. Returns true with
// *out filled exactly as read_timing_point_general would fill it, or false when the line is not
// of the common shape or its SampleSet is above 3 (the general reader then decides).
bool decode_timing_point_line(const unsigned char* first, const unsigned char* end,
                              const unsigned char* buffer_end, TimingPoint* out);

#endif

}  // namespace tarn
