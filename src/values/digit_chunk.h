// Up to eight decimal digits read as one 64-bit word: the length of the leading run of digits and
// its value, without a per-byte loop. Used by the decimal fast path and by the short-decimal path
// of the single-precision reader; both builds use this same word arithmetic.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarn {

static_assert(std::endian::native == std::endian::little, "digit words are little-endian");

struct DigitChunk {
  uint32_t length;  // 0 to 8: digits at the start of the range, never past its end
  uint32_t value;   // the decimal value of those digits
};

// The eight bytes at first, or the bytes before last in a zeroed word when fewer remain, so
// nothing at or past last is ever loaded. A zero byte is not a digit, so it ends the run.
inline uint64_t load_digit_word(const unsigned char* first, const unsigned char* last) {
  uint64_t word = 0;
  const auto available = static_cast<std::size_t>(last - first);
  if (available >= 8) {
    std::memcpy(&word, first, 8);  // one unaligned load
    return word;
  }
  for (std::size_t i = 0; i < available; ++i) word |= uint64_t{first[i]} << (8 * i);
  return word;
}

// The lowest non-zero byte of the mask is the first byte of word that is not a digit (a zero mask:
// all eight are digits). XOR with "0" leaves a digit's value, 0 to 9; a byte of 10 or more has its
// top bit set, itself or once 0x76 is added. The addition carries into the next byte only out of a
// byte of 0x8A or more, which is not a digit, so no byte below the first non-digit is marked.
inline uint64_t non_digit_mask(uint64_t word) {
  const uint64_t values = word ^ 0x3030303030303030ull;
  return (values | (values + 0x7676767676767676ull)) & 0x8080808080808080ull;
}

// Value of the first `length` digit bytes of word (1 to 8): the digits are moved to the top so
// the bytes below act as leading zeros, then pairs, quads and octets are combined.
inline uint32_t digit_word_value(uint64_t word, uint32_t length) {
  uint64_t v = (word & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - length));
  v = ((v * 2561) >> 8) & 0x00FF00FF00FF00FFull;
  v = ((v * 6553601) >> 16) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>((v * 42949672960001ull) >> 32);
}

// The run of at most eight digits starting at first, stopping before last.
inline DigitChunk read_digit_chunk(const unsigned char* first, const unsigned char* last) {
  if (first == last) return {0, 0};
  const uint64_t word = load_digit_word(first, last);
  const uint64_t mask = non_digit_mask(word);
  uint32_t length = mask == 0 ? 8 : static_cast<uint32_t>(std::countr_zero(mask)) / 8;
  const auto available = static_cast<std::size_t>(last - first);
  if (length > available) length = static_cast<uint32_t>(available);
  if (length == 0) return {0, 0};
  return {length, digit_word_value(word, length)};
}

// 10^length: the scale of a chunk of `length` digits appended to a mantissa.
inline constexpr uint64_t kDigitChunkScale[9] = {1,      10,      100,      1000,     10000,
                                                 100000, 1000000, 10000000, 100000000};

inline constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// "e" or "E": the start of an exponent, which only the general conversion reads.
inline constexpr bool is_exponent_mark(unsigned char c) { return (c | 0x20) == 'e'; }

}  // namespace tarn
