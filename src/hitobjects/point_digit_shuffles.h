// Control points of plain digits turned into floats with one byte shuffle: the digits of x are
// placed right-aligned in bytes 0-3 and those of y in bytes 4-7 (for a second point, 8-11 and
// 12-15), then combined by two multiply-add steps. Vector build only.
#pragma once

#include "simd/backend.h"

#if TARN_AVX2

#include <array>
#include <cstdint>

namespace tarn::point_digits {

using Shuffle = std::array<int8_t, 16>;

constexpr void place_point(Shuffle& s, int out_base, int x_at, int x_len, int y_len) {
  for (int i = 0; i < x_len; ++i) s[out_base + 4 - x_len + i] = static_cast<int8_t>(x_at + i);
  const int y_at = x_at + x_len + 1;
  for (int i = 0; i < y_len; ++i) s[out_base + 8 - y_len + i] = static_cast<int8_t>(y_at + i);
}

// Every byte not placed becomes zero (an index with the top bit set).
constexpr Shuffle empty_shuffle() {
  Shuffle s{};
  for (auto& b : s) b = -128;
  return s;
}

// One point "x:y" at byte 0, x and y of 1 to 4 digits: entry (x_len - 1) * 4 + (y_len - 1).
constexpr std::array<Shuffle, 16> make_single_shuffles() {
  std::array<Shuffle, 16> table{};
  for (int x_len = 1; x_len <= 4; ++x_len) {
    for (int y_len = 1; y_len <= 4; ++y_len) {
      Shuffle s = empty_shuffle();
      place_point(s, 0, 0, x_len, y_len);
      table[(x_len - 1) * 4 + (y_len - 1)] = s;
    }
  }
  return table;
}

alignas(16) inline constexpr std::array<Shuffle, 16> kSingleShuffles = make_single_shuffles();

inline const Shuffle& single_shuffle(uint32_t x_len, uint32_t y_len) {
  return kSingleShuffles[(x_len - 1) * 4 + (y_len - 1)];
}

// Bytes of text (digits as ASCII) placed by the shuffle, combined into four 32-bit values
// (x, y, x, y), converted to float: integers of at most four digits are exact in single
// precision, as the general reader gives them.
inline __m128 point_values(__m128i text, const Shuffle& shuffle) {
  const __m128i digits = _mm_sub_epi8(text, _mm_set1_epi8('0'));
  const __m128i placed =
      _mm_shuffle_epi8(digits, _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle.data())));
  const __m128i pairs = _mm_maddubs_epi16(placed, _mm_set1_epi16(0x010A));   // bytes 10, 1
  const __m128i values = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));  // words 100, 1
  return _mm_cvtepi32_ps(values);
}

}  // namespace tarn::point_digits

#endif
