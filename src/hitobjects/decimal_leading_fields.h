// The five leading fields of lines the fast pattern leaves out because x or y carries a fraction
// or a sign ("469.85,-70.5,2402,1,0,..."), as maps of format 128 write them. Such lines are still
// lines of the general path (they count in HitObjectGeneralPathCount): this only spares them the
// five number readers, read from the line window the section loop has loaded anyway, with the
// values the number readers give. Taken: x and y of an optional "-", digits and an optional "."
// between digits, at most 16 bytes after the sign, converted by the exact-decimal rule, within the
// position limit and truncated in the older formats; time of 1 to 10 digits, at most 2147483647;
// type of 1 to 3 and hit sound of 1 to 2 digits; after the hit sound the line end or a ",". Every
// other line goes to read_hit_object_line. Vector build only.
#pragma once

#include <bit>
#include <cstdint>

#include "hitobjects/decimal_position.h"
#include "hitobjects/fast_leading_fields.h"
#include "simd/backend.h"
#include "values/limits.h"

#if TARN_AVX2

#include "simd/block.h"
#include "values/vector_decimal.h"

namespace tarn {

namespace decimal_leading {

// Bits first to last - 1.
[[gnu::always_inline]] inline uint64_t bit_range(uint32_t first, uint32_t last) {
  return (~uint64_t{0} << first) & ~(~uint64_t{0} << last);
}

// The bytes [first, last) of the window copy as a position, or false.
[[gnu::always_inline]] inline bool read_position(const unsigned char* bytes, uint32_t first,
                                                 uint32_t last, uint64_t minus_signs,
                                                 uint64_t points, bool keep_fractions, float* out) {
  const auto negative = static_cast<uint32_t>(minus_signs >> first & 1);
  const uint32_t digits_at = first + negative;
  return read_decimal_position(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + digits_at)),
                               last - digits_at, points >> digits_at, negative != 0, keep_fractions,
                               out);
}

// The value of the digits [first, last) of the window copy (1 to 16 of them).
[[gnu::always_inline]] inline uint64_t digits_value(const unsigned char* bytes, uint32_t first,
                                                    uint32_t last) {
  return decimal_mantissa(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + first)),
                          last - first);
}

}  // namespace decimal_leading

// window: the line's first 32 bytes as the section loop loaded them; keep_fractions: the format
// keeps fractional positions (text/format_version.h). True with *out set when the line is taken.
inline bool read_window_decimal_leading_fields(const LineWindow& window, const unsigned char* line,
                                               bool keep_fractions, LeadingFields* out) {
  using decimal_leading::bit_range;
  using simd::Splat;
  // Bytes at or past the line end belong to no class.
  const uint32_t first_end = window.ends & (0u - window.ends);
  const uint32_t in_line = first_end - 1;
  const uint64_t digits = simd::digit_mask(window.bytes) & in_line;
  const uint64_t commas = simd::byte_mask(window.bytes, Splat::Comma) & in_line;
  const uint64_t points = simd::byte_mask(window.bytes, Splat::Dot) & in_line;
  const uint64_t minus_signs = simd::byte_mask(window.bytes, Splat::Minus) & in_line;
  if (std::popcount(commas) < 4) return false;

  // The commas after x, y, time and type, then the byte after the hit sound.
  uint64_t m = commas;
  const auto p0 = static_cast<uint32_t>(std::countr_zero(m));
  m &= m - 1;
  const auto p1 = static_cast<uint32_t>(std::countr_zero(m));
  m &= m - 1;
  const auto p2 = static_cast<uint32_t>(std::countr_zero(m));
  m &= m - 1;
  const auto p3 = static_cast<uint32_t>(std::countr_zero(m));
  const auto p4 = static_cast<uint32_t>(std::countr_zero(~digits & ~uint64_t{0} << (p3 + 1)));
  if (p4 >= 32) return false;  // the hit sound may go on past the window

  // x and y: every byte a digit, a "." between digits or a "-" that opens its field before a
  // digit; time and type: digits only; the lengths; and what follows the hit sound.
  const uint64_t field_starts = uint64_t{1} | uint64_t{1} << (p0 + 1);
  const bool positions_fit =
      are_decimal_numbers(bit_range(0, p1), commas, field_starts, digits, minus_signs, points);
  const bool times_fit = ((~digits & bit_range(p1 + 1, p3)) ^ uint64_t{1} << p2) == 0;
  const uint32_t time_length = p2 - p1 - 1;
  const uint32_t type_length = p3 - p2 - 1;
  const uint32_t hit_sound_length = p4 - p3 - 1;
  if (!positions_fit || !times_fit || time_length - 1 > 9 || type_length - 1 > 2 ||
      hit_sound_length - 1 > 1 || ((commas | first_end) >> p4 & 1) == 0) {
    return false;
  }

  // The window and 32 zero bytes after it, so every 16-byte load from a field stays in bounds.
  alignas(32) unsigned char bytes[64];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), window.bytes);
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes + 32), _mm256_setzero_si256());
  const uint64_t time = decimal_leading::digits_value(bytes, p1 + 1, p2);
  if (time > uint64_t{kMagnitudeLimit}) return false;  // the general reading rejects the line
  if (!decimal_leading::read_position(bytes, 0, p0, minus_signs, points, keep_fractions, &out->x) ||
      !decimal_leading::read_position(bytes, p0 + 1, p1, minus_signs, points, keep_fractions,
                                      &out->y)) {
    return false;
  }
  out->time = static_cast<double>(time);
  out->type = static_cast<int32_t>(decimal_leading::digits_value(bytes, p2 + 1, p3));
  out->hit_sound = static_cast<int32_t>(decimal_leading::digits_value(bytes, p3 + 1, p4));
  out->after_hit_sound = line + p4;
  return true;
}

}  // namespace tarn

#endif  // TARN_AVX2
