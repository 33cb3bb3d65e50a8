#include "hitobjects/fast_leading_fields.h"

#include <bit>
#include <cstring>

#include "simd/backend.h"

#if TARN_AVX2
#include "hitobjects/field_length_shuffle_table.h"
#endif

namespace tarn {

#if TARN_AVX2

namespace {

// The first 32 bytes of the line, without reading past the input: near the end the available
// bytes are copied into a zeroed block (NUL is a non-digit, so nothing is invented).
inline __m256i load_window(const unsigned char* line, const unsigned char* input_last) {
  if (input_last - line >= 32) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
  }
  alignas(32) unsigned char block[32] = {};
  std::memcpy(block, line, static_cast<std::size_t>(input_last - line));
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(block));
}

// Two frequent shapes, "ddd,ddd,ddddd,d,d" and "ddd,ddd,dddddd,d,d": their non-digit positions
// (3, 7, 13 or 14, then +2, +2) give the table entry directly.
constexpr uint32_t kShape5NonDigits = (1u << 3) | (1u << 7) | (1u << 13) | (1u << 15) | (1u << 17);
constexpr uint32_t kShape6NonDigits = (1u << 3) | (1u << 7) | (1u << 14) | (1u << 16) | (1u << 18);
constexpr uint32_t kShape5Commas = kShape5NonDigits & ~(1u << 17);
constexpr uint32_t kShape6Commas = kShape6NonDigits & ~(1u << 18);

}  // namespace

FastLeadingFields read_leading_fields_fast(const unsigned char* line,
                                           const unsigned char* line_end,
                                           const unsigned char* input_last, LeadingFields* out) {
  const __m256i window = load_window(line, input_last);
  // A byte is a digit exactly when adding 0x50 gives a signed value not above 0x89 (-119).
  const __m256i biased = _mm256_add_epi8(window, _mm256_set1_epi8(0x50));
  uint32_t non_digits = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpgt_epi8(biased, _mm256_set1_epi8(-119))));
  const uint32_t commas = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(window, _mm256_set1_epi8(','))));
  const std::ptrdiff_t length = line_end - line;
  if (length < 32) non_digits |= ~0u << length;  // bytes at or past the line end

  int p0, p1, p2, p3, p4;
  const uint32_t low18 = non_digits & 0x3FFFF;
  const uint32_t low19 = non_digits & 0x7FFFF;
  if (low18 == kShape5NonDigits && (commas & 0x1FFFF) == kShape5Commas) {
    p0 = 3, p1 = 7, p2 = 13, p3 = 15, p4 = 17;
  } else if (low19 == kShape6NonDigits && (commas & 0x3FFFF) == kShape6Commas) {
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
    const uint64_t packed = uint64_t(p0) | uint64_t(p1) << 16 | uint64_t(p2) << 32 |
                            uint64_t(p3) << 48;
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
  const __m256i digits = _mm256_sub_epi8(window, _mm256_set1_epi8('0'));
  const __m256i permuted = _mm256_permutevar8x32_epi32(
      digits, _mm256_load_si256(reinterpret_cast<const __m256i*>(entry.permutation)));
  const __m256i placed = _mm256_shuffle_epi8(
      permuted, _mm256_load_si256(reinterpret_cast<const __m256i*>(entry.shuffle)));
  const __m256i byte_weights =
      _mm256_setr_epi8(0, 100, 10, 1, 0, 100, 10, 1, 0, 100, 10, 1, 0, 0, 10, 1,  //
                       0, 0, 10, 1, 0, 0, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1);
  const __m256i pair_weights = _mm256_setr_epi16(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 100, 1, 100, 1);
  const __m256i lanes =
      _mm256_madd_epi16(_mm256_maddubs_epi16(placed, byte_weights), pair_weights);
  alignas(32) int32_t v[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(v), lanes);

  int64_t time = int64_t{v[6]} * 10000 + v[7];
  if (time_length > 8) {
    time += int64_t{v[5]} * 100000000;
    // Out of range: the general reading rejects the line.
    if (time > 2147483647) return FastLeadingFields::NotMatched;
  }
  out->x = static_cast<float>(v[0]);
  out->y = static_cast<float>(v[1]);
  out->type = v[2];
  out->hit_sound = v[3] + v[4];
  out->time = static_cast<double>(time);
  out->after_hit_sound = after;
  return FastLeadingFields::Matched;
}

#else

FastLeadingFields read_leading_fields_fast(const unsigned char*, const unsigned char*,
                                           const unsigned char*, LeadingFields*) {
  return FastLeadingFields::NotMatched;
}

#endif

}  // namespace tarn
