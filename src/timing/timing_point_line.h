// One [TimingPoints] line, from its first non-space byte to its end. Internal: the section loop
// and the tests use these; the decoder of common lines is in timing_point_decoder.h.
#pragma once

#include "tarn/engine.h"

namespace tarn {

// The general reader: every rule of the line grammar and the checks made before storing. On
// success fills *out with Time holding column 1 as read (no time offset yet) and returns true;
// on rejection returns false and *out is unspecified.
bool read_timing_point_general(const unsigned char* first, const unsigned char* end,
                               TimingPoint* out);

// What the section loop uses: the vector decoder for common lines (vector build), else the
// general reader. Same results as read_timing_point_general for every line. buffer_end is the
// end of the readable input (end <= buffer_end).
bool read_timing_point(const unsigned char* first, const unsigned char* end,
                       const unsigned char* buffer_end, TimingPoint* out);

}  // namespace tarn
