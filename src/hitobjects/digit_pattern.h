// Short fixed texts of digits and separators ("0:0:0:0:", "1:2|0:0"), tested on one 64-bit word
// instead of byte by byte. Both builds use this same word arithmetic.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarn {

static_assert(std::endian::native == std::endian::little, "pattern words are little-endian");

// The n (at most 8) bytes at p in a zeroed word; only those n bytes are read.
inline uint64_t load_pattern_word(const unsigned char* p, std::size_t n) {
  uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

// True when every byte of word selected by digit_bytes (0xFF per byte) is a digit and every other
// byte equals the byte of separators at the same place. A digit byte passes when its high nibble
// is 3 before and after adding 6 (0x30-0x39 only); the addition can carry into the next byte only
// out of a byte of 0xFA or more, which has already failed.
inline bool matches_digit_pattern(uint64_t word, uint64_t digit_bytes, uint64_t separators) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull;
  const uint64_t digits = word & digit_bytes;
  const uint64_t digit_highs = digit_bytes & kHighNibbles;
  const uint64_t expected_highs = digit_bytes & 0x3030303030303030ull;
  const uint64_t plus_six = digits + (digit_bytes & 0x0606060606060606ull);
  return ((word & ~digit_bytes) == separators) & ((digits & digit_highs) == expected_highs) &
         ((plus_six & digit_highs) == expected_highs);
}

// "d:d:d:d:" (four pairs of a digit and ":") at the 8 bytes of p.
inline bool is_four_digit_colon_pairs_word(const unsigned char* p) {
  return matches_digit_pattern(load_pattern_word(p, 8), 0x00FF00FF00FF00FFull,
                               0x3A003A003A003A00ull);
}

// "d:d|d:d" (two edge-set entries of a digit, ":" and a digit) at the 7 bytes of p.
inline bool is_two_short_edge_sets(const unsigned char* p) {
  return matches_digit_pattern(load_pattern_word(p, 7), 0x00FF00FF00FF00FFull,
                               0x00003A007C003A00ull);
}

// "d:d" at the 3 bytes of p.
inline bool is_short_edge_set(const unsigned char* p) {
  return matches_digit_pattern(load_pattern_word(p, 3), 0x0000000000FF00FFull,
                               0x0000000000003A00ull);
}

}  // namespace tarn
