// A position written as a plain decimal ("-" optional, digits, "." and digits optional), read in a
// vector register once byte-class masks have found its bytes: the value the general reading of
// positions gives (parse_float_limited with the position limit, then the truncation of the older
// formats), or a decline. Used by the slider points and by the leading fields of general lines.
// Vector build only.
#pragma once

#include <cstdint>

#include "hitobjects/positions.h"
#include "simd/backend.h"

#if TARN_AVX2

#include "values/vector_decimal.h"

namespace tarn {

// Whether the bytes of `region` are numbers of that shape between separators: every byte a digit,
// a separator, a "-" that opens its number (a bit of number_starts) before a digit, or a "."
// between two digits. Masks are of any byte range, bit i for its byte i. The number of points per
// number, and the lengths, are the reader's to check.
[[gnu::always_inline]] inline bool are_decimal_numbers(uint64_t region, uint64_t separators,
                                                       uint64_t number_starts, uint64_t digits,
                                                       uint64_t minus_signs, uint64_t points) {
  digits &= region;
  minus_signs &= region;
  points &= region;
  const uint64_t known = (digits | minus_signs | points | separators) & region;
  return ((known ^ region) | (minus_signs & ~number_starts) | (minus_signs & ~(digits >> 1)) |
          (points & ~(digits << 1)) | (points & ~(digits >> 1))) == 0;
}

// text: the 16 bytes from the first byte after the sign; length: the bytes of digits and point
// (1 to 16, else a decline); points: bit i set when byte i of text is a "." (bits at or past
// length are ignored), each of which the caller has checked lies between two digits.
[[gnu::always_inline]] inline bool read_decimal_position(__m128i text, uint32_t length,
                                                         uint64_t points, bool negative,
                                                         bool keep_fractions, float* out) {
  if (length - 1 > 15) return false;
  const auto point = static_cast<uint32_t>(points) & ((uint32_t{1} << length) - 1);
  if (point & (point - 1)) return false;  // two points
  float value;
  if (!decimal_field_to_float(text, length, point, &value)) return false;
  if (negative) value = -value;
  if (!(value <= kPositionLimit && value >= -kPositionLimit)) return false;
  *out = keep_fractions ? value : truncate_position(value);
  return true;
}

}  // namespace tarn

#endif  // TARN_AVX2
