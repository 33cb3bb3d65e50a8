// The vector reading of the five leading fields of common hit-object lines: plain digits only,
// x and y 1-3 digits, time 1-10, type 1-3, hit sound 1-2, separated by commas and followed by the
// line end, a "," or a NUL byte. It yields exactly what the general reading yields for such lines;
// any other line is left to the general reading. The scalar build has no such reading.
#pragma once

#include <cstdint>

namespace tarn {

struct LeadingFields {
  float x;
  float y;
  double time;  // as written, without the time offset
  int32_t type;
  int32_t hit_sound;
  const unsigned char* after_hit_sound;  // the line end, a "," or a NUL byte
};

enum class FastLeadingFields {
  NotMatched,    // read the line through the general path
  Matched,       // *out holds the five fields
};

// line: first byte of the line; line_end: its CR/LF or the input end; input_last: the input end
// (no byte at or past it is read).
FastLeadingFields read_leading_fields_fast(const unsigned char* line,
                                           const unsigned char* line_end,
                                           const unsigned char* input_last, LeadingFields* out);

}  // namespace tarn
