// Plain decimals combined in a vector register: up to 16 digits at the start of a 16-byte text,
// one "." among them at most, become their value in a few multiply-adds instead of a loop over
// the digits. The callers find the number's bytes with byte-class masks; these functions only
// combine them, and give the value the general conversion gives or decline. Vector build only.
#pragma once

#include <bit>
#include <cstdint>

#include "simd/backend.h"

#if TARN_AVX2

#include "simd/near_end.h"
#include "values/exact_decimal.h"

namespace tarn {

// The mantissa of `count` (1 to 16) digits at the start of text, right-aligned by the shuffle and
// combined in pairs, quads and octets.
[[gnu::always_inline]] inline uint64_t decimal_mantissa(__m128i text, uint32_t count) {
  const __m128i digits = _mm_sub_epi8(text, _mm_set1_epi8('0'));
  const __m128i aligned = _mm_shuffle_epi8(digits, simd::slide_control(count));
  const __m128i pairs = _mm_maddubs_epi16(aligned, _mm_set1_epi16(0x010A));  // 10, 1
  const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));   // 100, 1
  const __m128i packed = _mm_packus_epi32(quads, quads);
  const __m128i octets = _mm_madd_epi16(packed, _mm_set1_epi32(0x00012710));  // 10000, 1
  const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(octets));
  return (both & 0xFFFFFFFFu) * 100000000u + (both >> 32);
}

// text with the "." at integer_len removed: bytes from it on take the byte after them. Without a
// "." (integer_len 16 or more) the text is unchanged.
[[gnu::always_inline]] inline __m128i close_point_gap(__m128i text, uint32_t integer_len) {
  const __m128i from_point =
      _mm_cmpgt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                     _mm_set1_epi8(static_cast<char>(integer_len - 1)));
  return _mm_blendv_epi8(text, _mm_srli_si128(text, 1), from_point);
}

// The number of `length` bytes (1 to 16) at the start of text: digits, and the "." marked by
// `point` (bit i for byte i; 0 when there is none), which the caller has checked lies between two
// digits. Its nearest float by the exact-decimal rule, or false when only the general conversion
// can tell (a mantissa over 2^53, or a double halfway between two floats).
[[gnu::always_inline]] inline bool decimal_field_to_float(__m128i text, uint32_t length,
                                                          uint32_t point, float* out) {
  const uint32_t digit_count = length - (point != 0 ? 1 : 0);
  const auto integer_len = static_cast<uint32_t>(std::countr_zero(point | uint32_t{1} << length));
  const uint32_t fraction_len = digit_count - integer_len;
  const uint64_t mantissa = decimal_mantissa(close_point_gap(text, integer_len), digit_count);
  return mantissa <= kLargestExactMantissa && exact_decimal_to_float(mantissa, fraction_len, out);
}

}  // namespace tarn

#endif  // TARN_AVX2
