// Digit-only readers for the common forms of the numbers in a hit-object tail. Each one either
// gives exactly what the general reader would give (value and end position) or returns nullptr,
// and the caller then takes the general reader. None reads at or past end.
#pragma once

#include <cstdint>

#include "values/digit_chunk.h"

namespace tarn {

// The slide count as one or two digits directly followed by ",". Returns the position of that
// ",". Stands for parse_int_prefix.
const unsigned char* read_short_slides(const unsigned char* p, const unsigned char* end,
                                       int64_t* out);

// The pixel length as one to eight digits, optionally "." and up to eight fraction digits, then
// "," or the end, with a value of at most limit. Stands for parse_double_limited with that limit.
const unsigned char* read_short_length(const unsigned char* p, const unsigned char* end,
                                       double* out, double limit);

// An end time of one to eight digits followed by the end, ":" or ",". Stands for
// parse_double_limited with any limit of at least 99999999.
inline const unsigned char* read_short_end_time(const unsigned char* p, const unsigned char* end,
                                                double* out) {
  const DigitChunk digits = read_digit_chunk(p, end);
  if (digits.length == 0) return nullptr;
  const unsigned char* q = p + digits.length;
  if (q != end && *q != ':' && *q != ',') return nullptr;  // also a ninth digit
  *out = static_cast<double>(digits.value);
  return q;
}

}  // namespace tarn
