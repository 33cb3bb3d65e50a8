#include "timing/timing_point_decoder.h"

#if TARN_AVX2

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "simd/block.h"
#include "simd/near_end.h"
#include "values/exact_decimal.h"
#include "values/reals.h"

namespace tarn {

namespace {

// Shuffle controls that gather three consecutive columns of 1 to 4 digits (separated by single
// commas, the first starting at byte 0 of a 16-byte window) into 4-byte slots, right-aligned so
// the last digit is the slot's last byte. Unused bytes select zero. Indexed by
// (len0 - 1) * 16 + (len1 - 1) * 4 + (len2 - 1).
constexpr std::array<std::array<uint8_t, 16>, 64> make_column_shuffles() {
  std::array<std::array<uint8_t, 16>, 64> table{};
  for (int i = 0; i < 64; ++i) {
    const int lengths[3] = {i / 16 + 1, i / 4 % 4 + 1, i % 4 + 1};
    for (auto& b : table[i]) b = 0x80;
    int start = 0;
    for (int slot = 0; slot < 3; ++slot) {
      const int n = lengths[slot];
      for (int k = 0; k < n; ++k) table[i][slot * 4 + 4 - n + k] = static_cast<uint8_t>(start + k);
      start += n + 1;
    }
  }
  return table;
}

alignas(16) constexpr auto kColumnShuffles = make_column_shuffles();

// Shuffle controls that move the first d bytes of a window to the end of a slot, zeros before:
// kRightAlign16[d] fills a 16-byte slot (d = 0 to 16), kRightAlign8[d] the low 8 bytes (d = 0 to
// 8, high bytes zero).
constexpr std::array<std::array<uint8_t, 16>, 17> make_right_align16() {
  std::array<std::array<uint8_t, 16>, 17> table{};
  for (int d = 0; d <= 16; ++d) {
    for (int j = 0; j < 16; ++j)
      table[d][j] = j >= 16 - d ? static_cast<uint8_t>(j - (16 - d)) : 0x80;
  }
  return table;
}
constexpr std::array<std::array<uint8_t, 16>, 9> make_right_align8() {
  std::array<std::array<uint8_t, 16>, 9> table{};
  for (int d = 0; d <= 8; ++d) {
    for (int j = 0; j < 16; ++j) {
      table[d][j] = j < 8 && j >= 8 - d ? static_cast<uint8_t>(j - (8 - d)) : 0x80;
    }
  }
  return table;
}

alignas(16) constexpr auto kRightAlign16 = make_right_align16();
alignas(16) constexpr auto kRightAlign8 = make_right_align8();

constexpr uint64_t kPow10[14] = {
    1,        10,        100,        1000,        10000,        100000,        1000000,
    10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000};

// The n lowest bits (all 64 from n = 64 on).
inline uint64_t bits_below(unsigned n) { return _bzhi_u64(~uint64_t{0}, n); }

inline bool in_range(unsigned v, unsigned lowest, unsigned highest) {
  return v - lowest <= highest - lowest;
}

inline __m128i load16(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i control(const std::array<uint8_t, 16>& row) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(row.data()));
}

}  // namespace

bool decode_timing_point_line(const unsigned char* first, const unsigned char* end,
                              const unsigned char* buffer_end, TimingPoint* out) {
  const unsigned len = static_cast<unsigned>(end - first);
  if (end - first < 15 || end - first > 64) return false;

  // Every load below lies within 80 bytes of the line start. Near the end of the input the line
  // is copied first, so nothing past the input is ever read.
  alignas(32) unsigned char copy[80];
  const unsigned char* src = first;
  if (buffer_end - first < 80) {
    simd::copy_zero_padded(copy, sizeof copy, first, end);
    src = copy;
  }
  const __m256i lo = simd::load_block(src);
  const __m256i hi = simd::load_block(src + 32);
  // Bytes past the line are dropped from every class mask; the shuffles below never select them.
  const uint64_t in_line = bits_below(len);

  using simd::Splat;
  const uint64_t digit = in_line & simd::join_masks(simd::digit_mask(lo), simd::digit_mask(hi));
  const uint64_t comma = in_line & simd::join_masks(simd::byte_mask(lo, Splat::Comma),
                                                    simd::byte_mask(hi, Splat::Comma));
  if (std::popcount(comma) != 7) return false;
  const uint64_t dot =
      in_line & simd::join_masks(simd::byte_mask(lo, Splat::Dot), simd::byte_mask(hi, Splat::Dot));

  unsigned c[8];
  uint64_t rest = comma;
  for (int i = 0; i < 7; ++i) {
    c[i] = static_cast<unsigned>(std::countr_zero(rest));
    rest &= rest - 1;
  }
  c[7] = len;

  // Column 1: digits, possibly with one "." between digits (fractional times are common in files
  // written by older editors).
  const uint64_t time_dot = dot & bits_below(c[0]);
  const unsigned time_int_len = time_dot ? static_cast<unsigned>(std::countr_zero(time_dot)) : c[0];
  const unsigned time_frac_len = time_dot ? c[0] - time_int_len - 1 : 0;

  // Column 2: an optional "-", then digits with at most one "."; nothing else anywhere.
  const unsigned beat_first = c[0] + 1;
  const bool negative = src[beat_first] == '-';
  const unsigned int_first = beat_first + (negative ? 1 : 0);
  const uint64_t beat_dot = dot & bits_below(c[1]) & ~bits_below(int_first);
  if (std::popcount(beat_dot) > 1 || std::popcount(time_dot) > 1) return false;
  const uint64_t allowed = (negative ? uint64_t{1} << beat_first : 0) | beat_dot | time_dot;
  if ((in_line & ~(digit | comma)) != allowed) return false;

  const unsigned int_end = beat_dot ? static_cast<unsigned>(std::countr_zero(beat_dot)) : c[1];
  const unsigned int_len = int_end - int_first;
  const unsigned frac_len = beat_dot ? c[1] - int_end - 1 : 0;
  // A time fraction of 1 to 7 digits keeps the time's mantissa below 10^15, exact in a double.
  if (!in_range(time_int_len, 1, 8) || (time_dot && !in_range(time_frac_len, 1, 7)) ||
      !in_range(int_len, 1, 8) || frac_len > 13 || int_len + frac_len > 18) {
    return false;
  }
  // Columns 3 to 8 hold 1 to 4 digits each: every length minus one is below 4, and so is their
  // bitwise or (a length of 0 wraps to a large value).
  unsigned short_len[6];
  unsigned any_length_off = 0;
  for (int k = 0; k < 6; ++k) {
    short_len[k] = c[k + 2] - c[k + 1] - 1;
    any_length_off |= short_len[k] - 1;
  }
  if (any_length_off >= 4) return false;

  const __m256i tens = _mm256_set1_epi16(0x010A);          // byte pairs: 10 * high digit + low
  const __m256i hundreds = _mm256_set1_epi32(0x00010064);  // 100 * high pair + low pair

  // Columns 3 to 5 in the low lane, 6 to 8 in the high lane, one 4-byte slot each.
  // Windows hold digit values; the shuffles turn every byte they do not select into 0.
  const __m128i zero_char = _mm_set1_epi8('0');
  const __m128i window_3 = _mm_sub_epi8(load16(src + c[1] + 1), zero_char);
  const __m128i window_6 = _mm_sub_epi8(load16(src + c[4] + 1), zero_char);
  const unsigned shuffle_3 = (short_len[0] - 1) * 16 + (short_len[1] - 1) * 4 + short_len[2] - 1;
  const unsigned shuffle_6 = (short_len[3] - 1) * 16 + (short_len[4] - 1) * 4 + short_len[5] - 1;
  const __m256i gathered = _mm256_shuffle_epi8(
      _mm256_set_m128i(window_6, window_3),
      _mm256_set_m128i(control(kColumnShuffles[shuffle_6]), control(kColumnShuffles[shuffle_3])));
  const __m256i small = _mm256_madd_epi16(_mm256_maddubs_epi16(gathered, tens), hundreds);
  alignas(32) int32_t columns[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(columns), small);
  const int32_t sample_set = columns[1];
  if (sample_set > 3) return false;

  // Column 1 and the integer digits of column 2 in the low lane (8 bytes each), the fraction
  // digits of column 2 in the high lane (16 bytes), all right-aligned.
  const __m128i time_digits =
      _mm_shuffle_epi8(_mm_sub_epi8(load16(src), zero_char), control(kRightAlign8[time_int_len]));
  const __m128i int_digits = _mm_shuffle_epi8(_mm_sub_epi8(load16(src + int_first), zero_char),
                                              control(kRightAlign16[int_len]));
  const __m128i wide_ints = _mm_or_si128(time_digits, int_digits);
  const __m128i fraction = _mm_shuffle_epi8(_mm_sub_epi8(load16(src + int_end + 1), zero_char),
                                            control(kRightAlign16[frac_len]));
  const __m256i quads = _mm256_madd_epi16(
      _mm256_maddubs_epi16(_mm256_set_m128i(fraction, wide_ints), tens), hundreds);
  const __m256i octets =
      _mm256_madd_epi16(_mm256_packus_epi32(quads, quads), _mm256_set1_epi32(0x00012710));
  alignas(32) int32_t wide[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(wide), octets);

  const uint64_t mantissa = static_cast<uint64_t>(wide[1]) * kPow10[frac_len] +
                            static_cast<uint64_t>(wide[4]) * 100000000u +
                            static_cast<uint64_t>(wide[5]);
  double beat_length;
  if (mantissa > kLargestExactMantissa) {
    // Beyond 2^53 the quotient would round twice; take the correctly rounded conversion.
    const unsigned char* const beat_end = first + c[1];
    if (parse_double_prefix(first + beat_first, beat_end, &beat_length) != beat_end) return false;
  } else {
    beat_length = static_cast<double>(mantissa);
    if (frac_len != 0) beat_length /= kExactPowersOfTen[frac_len];
    if (negative) beat_length = -beat_length;
  }

  double time = static_cast<double>(wide[0]);
  if (time_dot) {
    // As the general decimal reading: the exact mantissa divided once by an exact power of ten.
    uint64_t mantissa_of_time = static_cast<uint64_t>(wide[0]);
    for (unsigned i = 0; i < time_frac_len; ++i) {
      mantissa_of_time = mantissa_of_time * 10 + (src[time_int_len + 1 + i] - '0');
    }
    time = static_cast<double>(mantissa_of_time) / kExactPowersOfTen[time_frac_len];
  }

  out->Time = time;
  out->BeatLength = beat_length;
  out->Meter = columns[0];
  out->SampleSet = sample_set;
  out->SampleIndex = columns[2];
  out->Volume = columns[4];
  out->Uninherited = src[c[5] + 1] == '1';
  out->Effects = columns[6];
  return true;
}

}  // namespace tarn

#endif  // TARN_AVX2
