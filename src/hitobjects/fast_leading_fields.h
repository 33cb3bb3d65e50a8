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

// line: first byte of the line; line_end: its CR/LF or the input end; input_last: the input end
// (no byte at or past it is read).
FastLeadingFields read_leading_fields_fast(const unsigned char* line, const unsigned char* line_end,
                                           const unsigned char* input_last, LeadingFields* out);

#if TARN_AVX2

// The first 32 bytes of a line (zeros past the input end) and where its line end lies.
struct LineWindow {
  __m256i bytes;
  const unsigned char* end;  // the first CR or LF at or after the line start, or the input end
};

// Only [line, input_last) is read; near the input end the bytes are copied into a zeroed block.
__m256i load_window_near_input_end(const unsigned char* line, const unsigned char* input_last);

// One load serves both the line-end search and the leading fields. The search looks at 64 bytes
// at once where the input allows, so the lines of every common kind end within its first step
// (a branch taken or not by line length alone would follow the random order of kinds); longer
// lines go on 32 bytes at a time.
inline LineWindow load_line_window(const unsigned char* line, const unsigned char* input_last) {
  if (input_last - line < 32) {
    const __m256i bytes = load_window_near_input_end(line, input_last);
    const uint32_t line_ends = simd::line_end_mask(bytes);
    return {bytes, line_ends != 0 ? line + std::countr_zero(line_ends) : input_last};
  }
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
  uint64_t line_ends = simd::line_end_mask(bytes);
  const unsigned char* p = line + 32;
  if (input_last - p >= 32) {
    line_ends |= uint64_t{simd::mask_line_end(p)} << 32;
    p += 32;
  }
  if (line_ends != 0) return {bytes, line + std::countr_zero(line_ends)};
  for (; input_last - p >= 32; p += 32) {
    if (const uint32_t m = simd::mask_line_end(p); m != 0) return {bytes, p + std::countr_zero(m)};
  }
  for (; p != input_last; ++p) {
    if (*p == '\r' || *p == '\n') break;
  }
  return {bytes, p};
}

namespace detail {

// Two frequent shapes, "ddd,ddd,ddddd,d,d" and "ddd,ddd,dddddd,d,d": their non-digit positions
// (3, 7, 13 or 14, then +2, +2) give the table entry directly.
inline constexpr uint32_t kShape5NonDigits =
    (1u << 3) | (1u << 7) | (1u << 13) | (1u << 15) | (1u << 17);
inline constexpr uint32_t kShape6NonDigits =
    (1u << 3) | (1u << 7) | (1u << 14) | (1u << 16) | (1u << 18);
inline constexpr uint32_t kShape5Commas = kShape5NonDigits & ~(1u << 17);
inline constexpr uint32_t kShape6Commas = kShape6NonDigits & ~(1u << 18);

}  // namespace detail

// The reading itself, on a window already loaded. line: the line start; line_end: its end.
inline FastLeadingFields read_window_leading_fields(__m256i window, const unsigned char* line,
                                                    const unsigned char* line_end,
                                                    LeadingFields* out) {
  using namespace detail;
  uint32_t non_digits = simd::non_digit_mask(window);
  const uint32_t commas =
      simd::movemask(_mm256_cmpeq_epi8(window, simd::splat(simd::Splat::Comma)));
  const std::ptrdiff_t length = line_end - line;
  // Bytes at or past the line end count as non-digits (a shift, not a branch on the length).
  non_digits |= static_cast<uint32_t>(~uint64_t{0} << (length < 32 ? length : 32));

  int p0, p1, p2, p3, p4;
  if ((non_digits & 0x3FFFF) == kShape5NonDigits && (commas & 0x1FFFF) == kShape5Commas) {
    p0 = 3, p1 = 7, p2 = 13, p3 = 15, p4 = 17;
  } else if ((non_digits & 0x7FFFF) == kShape6NonDigits && (commas & 0x3FFFF) == kShape6Commas) {
    p0 = 3, p1 = 7, p2 = 14, p3 = 16, p4 = 18;
  } else {
    uint32_t m = non_digits;
    p0 = std::countr_zero(m), m &= m - 1;
    p1 = std::countr_zero(m), m &= m - 1;
    p2 = std::countr_zero(m), m &= m - 1;
    p3 = std::countr_zero(m), m &= m - 1;
    p4 = std::countr_zero(m);
    // Lengths, four at once: lane differences of the packed positions; the first sum's carries
    // test the lower bounds, the second sum the upper bounds (x 1-3, y 1-3, time 1-10, type 1-3).
    const uint64_t packed =
        uint64_t(p0) | uint64_t(p1) << 16 | uint64_t(p2) << 32 | uint64_t(p3) << 48;
    const uint64_t lengths = packed - (packed << 16);
    constexpr uint64_t kSigns = 0x8000800080008000ull;
    if (((lengths + 0xFFFDFFFDFFFDFFFFull) | (lengths + 0x7FFB7FF47FFB7FFCull)) & kSigns) {
      return FastLeadingFields::NotMatched;
    }
    const int hit_sound_length = p4 - p3 - 1;
    if (hit_sound_length < 1 || hit_sound_length > 2) return FastLeadingFields::NotMatched;
    // Every non-digit up to the type's comma is a comma.
    const uint64_t upto_type = (uint64_t{2} << p3) - 1;
    if ((non_digits & ~commas) & upto_type) return FastLeadingFields::NotMatched;
  }
  const unsigned char* after = line + p4;
  if (after != line_end && *after != ',' && *after != '\0') return FastLeadingFields::NotMatched;

  const int time_length = p2 - p1 - 1;
  const FieldLengthShuffle& entry =
      FieldLengthShuffleTable[field_length_shuffle_index(p0, p1, p2, p3, p4 - p3 - 1)];
  const __m256i digits = _mm256_sub_epi8(window, simd::splat(simd::Splat::Zero));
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
    if (time > 2147483647) return FastLeadingFields::NotMatched;
  }
  out->x = static_cast<float>(_mm_cvtsi128_si32(low));
  out->y = static_cast<float>(_mm_extract_epi32(low, 1));
  out->type = _mm_extract_epi32(low, 2);
  out->hit_sound = _mm_extract_epi32(low, 3) + _mm_cvtsi128_si32(high);
  out->time = static_cast<double>(time);
  out->after_hit_sound = after;
  return FastLeadingFields::Matched;
}

#endif  // TARN_AVX2

}  // namespace tarn
