// Loads near the end of the input. An unaligned load of N bytes at p is allowed only when
// p + N <= last (the caller's buffer may end right there, at the end of a page); nearer the end
// these give the same block without reading at or past last. Zeros stand for the missing bytes:
// a NUL byte is neither a digit nor a separator in any grammar, so it ends every run.
#pragma once

#include <cstdint>
#include <cstring>

#include "simd/backend.h"

#if TARN_AVX2

namespace tarn::simd {

// The bytes of [p, last) in a zeroed 32-byte block; for last - p < 32.
inline __m256i load32_partial(const unsigned char* p, const unsigned char* last) {
  alignas(32) unsigned char block[32] = {};
  std::memcpy(block, p, static_cast<std::size_t>(last - p));
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(block));
}

// The 16 bytes at p, or the bytes of [p, last) in a zeroed block when fewer remain.
inline __m128i load16_zero_padded(const unsigned char* p, const unsigned char* last) {
  if (last - p >= 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  alignas(16) unsigned char block[16] = {};
  std::memcpy(block, p, static_cast<std::size_t>(last - p));
  return _mm_load_si128(reinterpret_cast<const __m128i*>(block));
}

// Copies [p, last) to block and zeros the rest of its `size` bytes (last - p <= size), so that
// loads anywhere in block stand for loads at p.
inline void copy_zero_padded(unsigned char* block, std::size_t size, const unsigned char* p,
                             const unsigned char* last) {
  std::memset(block, 0, size);
  std::memcpy(block, p, static_cast<std::size_t>(last - p));
}

// Shuffle controls for _mm_shuffle_epi8. With slide_control(k), 0 <= k <= 32, byte j of the
// result is byte j + k - 16 of the source when that lies in 0 to 15, else zero: slide_control(16
// + s) slides a register down by s bytes (zeros come in at the top), slide_control(16 - s) slides
// it up by s (zeros at the bottom).
alignas(16) inline constexpr int8_t kSlideControls[48] = {
    -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128};

[[gnu::always_inline]] inline __m128i slide_control(uint32_t k) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSlideControls + k));
}

// The 16 bytes at data + at, where only data[0, readable) may be read (readable >= 16, at <
// readable): near the end, the 16 bytes that end at readable, slid down so that byte `at` comes
// first, with zeros after the end.
[[gnu::always_inline]] inline __m128i load16_sliding(const unsigned char* data, uint32_t at,
                                                     uint32_t readable) {
  if (at + 16 <= readable) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
  const uint32_t load_at = readable - 16;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + load_at));
  // The control's address is formed in pointer arithmetic: a 32-bit sum 16 + (at - load_at)
  // would cost a zero extension on this path.
  const int8_t* control = kSlideControls + 16 + (at - load_at);
  return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(control)));
}

// The 32 bytes at data + at for a class mask, where only data[0, readable) may be read
// (readable >= 32): near the end, the 32 bytes that end at readable; *skip is then how many of
// their leading bytes lie before `at`, to be shifted out of every mask taken from them.
[[gnu::always_inline]] inline __m256i load32_backed_up(const unsigned char* data, uint32_t at,
                                                       uint32_t readable, uint32_t* skip) {
  const uint32_t load_at = at + 32 <= readable ? at : readable - 32;
  *skip = at - load_at;
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + load_at));
}

}  // namespace tarn::simd

#endif  // TARN_AVX2
