// The vector reading of the five leading fields of common hit-object lines: plain digits only,
// x and y 1-3 digits, time 1-10, type 1-3, hit sound 1-2, separated by commas and followed by the
// line end, a "," or a NUL byte. It yields exactly what the general reading yields for such lines;
// any other line is left to the general reading. The scalar build has no such reading.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "simd/backend.h"
#include "simd/block.h"
#include "simd/scan.h"
#include "values/limits.h"

#if TARN_AVX2
#include "hitobjects/field_length_shuffle_table.h"
#endif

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
  NotMatched,  // read the line through the general path
  Matched,     // *out holds the five fields
};

// The field lengths, four at once, from the comma positions p0..p3 packed in 16-bit lanes (p0
// lowest): x 1-3, y 1-3, time 1-10 and type 1-3 digits. The lane differences are p0 = x, then
// y + 1, t + 1, k + 1 (the comma counted), so the lanes must lie in 1-3, 2-4, 2-11, 2-4. Each
// lane is below 2^15, and a lane's bit 15 (its "sign") says the bound failed:
// - lower bounds: adding 0xFFFF to lane 0 carries out of it exactly when lane 0 >= 1; each higher
//   lane adds 0xFFFD plus that carry, that is 0xFFFE (-2), and carries on exactly when it is >= 2.
//   A lane below its bound keeps its sign bit set and stops the carry, which only makes the next
//   lanes fail too. So no sign bit is set exactly when every lane meets its lower bound;
// - upper bounds: adding 0x7FFC, 0x7FFB, 0x7FF4, 0x7FFB sets the sign bit exactly when the lane is
//   above 3, 4, 11, 4; no lane carries (each sum stays below 2^16).
[[gnu::always_inline]] inline constexpr bool leading_field_lengths_ok(uint64_t packed) {
  const uint64_t lengths = packed - (packed << 16);
  constexpr uint64_t kSigns = 0x8000800080008000ull;
  return (((lengths + 0xFFFDFFFDFFFDFFFFull) | (lengths + 0x7FFB7FF47FFB7FFCull)) & kSigns) == 0;
}

namespace detail {

// The check agrees with the plain bounds for every lane difference up to 15.
constexpr bool leading_field_lengths_check_agrees() {
  for (uint64_t a = 0; a < 16; ++a)
    for (uint64_t b = 1; b < 16; ++b)
      for (uint64_t c = 1; c < 16; ++c)
        for (uint64_t d = 1; d < 16; ++d) {
          const uint64_t p0 = a, p1 = p0 + b, p2 = p1 + c, p3 = p2 + d;
          const bool plain =
              a >= 1 && a <= 3 && b >= 2 && b <= 4 && c >= 2 && c <= 11 && d >= 2 && d <= 4;
          if (leading_field_lengths_ok(p0 | p1 << 16 | p2 << 32 | p3 << 48) != plain) return false;
        }
  return true;
}
static_assert(leading_field_lengths_check_agrees());

}  // namespace detail

// line: first byte of the line; line_end: its CR/LF or the input end; input_last: the input end
// (no byte at or past it is read).
FastLeadingFields read_leading_fields_fast(const unsigned char* line, const unsigned char* line_end,
                                           const unsigned char* input_last, LeadingFields* out);

#if TARN_AVX2

// The first 32 bytes of a line and the line ends among them.
struct LineWindow {
  __m256i bytes;  // zeros past the input end
  uint32_t ends;  // bit i: byte i is CR or LF, or lies at or past the input end; 0 when the
                  // line runs past the window
};

// Only [line, input_last) is read; near the input end the bytes are copied into a zeroed block.
__m256i load_window_near_input_end(const unsigned char* line, const unsigned char* input_last);

// One load serves the leading fields and, for most lines, the line-end search.
inline LineWindow load_line_window(const unsigned char* line, const unsigned char* input_last) {
  const std::ptrdiff_t available = input_last - line;
  if (available >= 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
    return {bytes, simd::line_end_mask(bytes)};
  }
  const __m256i bytes = load_window_near_input_end(line, input_last);
  return {bytes, simd::line_end_mask(bytes) | ~0u << available};
}

// The line end: in the window, or searched for past it.
inline const unsigned char* line_end_after_window(const LineWindow& window,
                                                  const unsigned char* line,
                                                  const unsigned char* input_last) {
  if (window.ends != 0) return line + std::countr_zero(window.ends);
  return simd::find_line_end(line + 32, input_last);
}

// The position of the lowest set bit, unsigned, so packing positions into a word needs no sign
// extension.
inline uint64_t field_end(uint32_t mask) { return _tzcnt_u32(mask); }

// The reading itself, on a window already loaded; line: the line start. Only the window is
// looked at: a line of the fast pattern has its five fields within its first 26 bytes, so the
// line end matters only where it falls inside the window.
inline FastLeadingFields read_window_leading_fields(const LineWindow& window,
                                                    const unsigned char* line, LeadingFields* out) {
  // Bytes at or past the line end count as non-digits.
  const uint32_t first_end = window.ends & (0u - window.ends);
  const uint32_t non_digits = simd::non_digit_mask(window.bytes) | (0u - first_end);
  const uint32_t commas = simd::byte_mask(window.bytes, simd::Splat::Comma);
  const uint32_t nuls = simd::nul_mask(window.bytes);

  // The field end positions: the commas after x, y, time and type, then the byte after the hit
  // sound (32 when the window holds fewer non-digits).
  uint32_t m = non_digits;
  const uint64_t p0 = field_end(m);
  m &= m - 1;
  const uint64_t p1 = field_end(m);
  m &= m - 1;
  const uint64_t p2 = field_end(m);
  m &= m - 1;
  const uint64_t p3 = field_end(m);
  m &= m - 1;
  const uint64_t p4 = field_end(m);
  const uint64_t packed = p0 | p1 << 16 | p2 << 32 | p3 << 48;
  const bool lengths_ok = leading_field_lengths_ok(packed);
  const int hit_sound_length = static_cast<int>(p4 - p3) - 1;
  // Every non-digit up to the type's comma is a comma.
  const uint64_t upto_type = (uint64_t{2} << p3) - 1;
  const bool commas_only = ((non_digits & ~commas) & upto_type) == 0;
  // The hit sound ends at the line end, a "," or a NUL byte (p4 is at most 32).
  const bool hit_sound_ends = ((uint64_t{commas | nuls | first_end} >> p4) & 1) != 0;
  // The conditions are combined with "&" into one branch: a branch for each would follow which
  // of them fails, and that follows the random order of the lines.
  if (!(lengths_ok & commas_only & hit_sound_ends &
        (static_cast<unsigned>(hit_sound_length - 1) < 2))) {
    return FastLeadingFields::NotMatched;
  }

  const int time_length = static_cast<int>(p2 - p1) - 1;
  const FieldLengthShuffle& entry =
      FieldLengthShuffleTable[field_length_shuffle_index(packed, hit_sound_length)];
  const __m256i digits = _mm256_sub_epi8(window.bytes, simd::splat(simd::Splat::Zero));
  const __m256i permuted = _mm256_permutevar8x32_epi32(
      digits, _mm256_load_si256(reinterpret_cast<const __m256i*>(entry.permutation)));
  const __m256i placed = _mm256_shuffle_epi8(
      permuted, _mm256_load_si256(reinterpret_cast<const __m256i*>(entry.shuffle)));
  const __m256i byte_weights =
      _mm256_setr_epi8(0, 100, 10, 1, 0, 100, 10, 1, 0, 100, 10, 1, 0, 0, 10, 1,  //
                       0, 0, 10, 1, 0, 0, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1);
  const __m256i pair_weights =
      _mm256_setr_epi16(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 100, 1, 100, 1);
  const __m256i lanes = _mm256_madd_epi16(_mm256_maddubs_epi16(placed, byte_weights), pair_weights);
  const __m128i low = _mm256_castsi256_si128(lanes);
  const __m128i high = _mm256_extracti128_si256(lanes, 1);

  int64_t time = int64_t{_mm_extract_epi32(high, 2)} * 10000 + _mm_extract_epi32(high, 3);
  if (time_length > 8) {
    time += int64_t{_mm_extract_epi32(high, 1)} * 100000000;
    // Out of range: the general reading rejects the line.
    if (time > int64_t{kMagnitudeLimit}) return FastLeadingFields::NotMatched;
  }
  out->x = static_cast<float>(_mm_cvtsi128_si32(low));
  out->y = static_cast<float>(_mm_extract_epi32(low, 1));
  out->type = _mm_extract_epi32(low, 2);
  out->hit_sound = _mm_extract_epi32(low, 3) + _mm_cvtsi128_si32(high);
  out->time = static_cast<double>(time);
  out->after_hit_sound = line + p4;
  return FastLeadingFields::Matched;
}

#endif  // TARN_AVX2

}  // namespace tarn
