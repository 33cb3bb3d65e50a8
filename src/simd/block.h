// Class masks: bit i is set when byte i of the block belongs to the class. The loading forms
// (mask_*) are only for 32-byte blocks that lie wholly inside the caller's buffer; callers
// guarantee p + 32 <= last. The forms of a register already loaded (..._mask(v)) are how every
// fast path classifies its bytes, in 32- or 16-byte registers. They exist in the vector build
// only: the scalar build has no fast path that reads in registers, and classifies bytes one at a
// time or on 64-bit words (values/digit_chunk.h). The WebAssembly build has the 32-byte forms
// (two 128-bit registers a block, the same masks) but not the 16-byte ones, which only the AVX2
// fast paths use.
#pragma once

#include <cstdint>

#include "simd/backend.h"
#include "simd/splat.h"

namespace tarn::simd {

inline constexpr int kBlock = 32;

#if TARN_AVX2

using Block = __m256i;

inline __m256i load_block(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline uint32_t movemask(__m256i v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }

inline uint32_t mask_eq(const unsigned char* p, unsigned char b) {
  return movemask(_mm256_cmpeq_epi8(load_block(p), _mm256_set1_epi8(static_cast<char>(b))));
}

// CR or LF, of a block already loaded.
inline uint32_t line_end_mask(__m256i v) {
  return movemask(_mm256_or_si256(_mm256_cmpeq_epi8(v, splat(Splat::CarriageReturn)),
                                  _mm256_cmpeq_epi8(v, splat(Splat::LineFeed))));
}

inline uint32_t mask_line_end(const unsigned char* p) { return line_end_mask(load_block(p)); }

// Every byte that is not '0'..'9', of a block already loaded: adding 0x50 maps the digits, and
// only them, to signed values not above 0x89 (-119).
inline uint32_t non_digit_mask(__m256i v) {
  const __m256i biased = _mm256_add_epi8(v, splat(Splat::DigitBias));
  return movemask(_mm256_cmpgt_epi8(biased, splat(Splat::DigitLimit)));
}

// '0'..'9', of a block already loaded.
inline uint32_t digit_mask(__m256i v) { return ~non_digit_mask(v); }

// Bytes equal to one of the splatted constants (',', ':', '|', '.', ...), of a block already
// loaded.
inline uint32_t byte_mask(__m256i v, Splat which) {
  return movemask(_mm256_cmpeq_epi8(v, splat(which)));
}

// Zero bytes, of a block already loaded.
inline uint32_t nul_mask(__m256i v) {
  return movemask(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
}

// The same classes of 16 bytes already loaded (bits 0 to 15), for the fast paths that read a
// field or a short window in 128-bit registers.
inline uint32_t movemask(__m128i v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }

inline uint32_t non_digit_mask(__m128i v) {
  const __m128i biased = _mm_add_epi8(v, splat128(Splat::DigitBias));
  return movemask(_mm_cmpgt_epi8(biased, splat128(Splat::DigitLimit)));
}

inline uint32_t digit_mask(__m128i v) { return ~non_digit_mask(v) & 0xFFFFu; }

inline uint32_t byte_mask(__m128i v, Splat which) {
  return movemask(_mm_cmpeq_epi8(v, splat128(which)));
}

// The masks of two consecutive 32-byte blocks as one 64-bit mask (bit i for byte i of the 64).
inline uint64_t join_masks(uint32_t low_block, uint32_t high_block) {
  return low_block | uint64_t{high_block} << 32;
}

// Bytes 9 to 13 and 32, of a block already loaded.
inline uint32_t ascii_space_mask(__m256i v) {
  // 9..13 maps to -128..-124 after subtracting 9 and flipping the sign bit; a signed compare
  // then tests the range in one step.
  const __m256i shifted = _mm256_xor_si256(_mm256_sub_epi8(v, _mm256_set1_epi8(9)),
                                           _mm256_set1_epi8(static_cast<char>(0x80)));
  const __m256i in_range = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-123)), shifted);
  return movemask(_mm256_or_si256(in_range, _mm256_cmpeq_epi8(v, splat(Splat::Space))));
}

inline uint32_t mask_ascii_space(const unsigned char* p) { return ascii_space_mask(load_block(p)); }

// Bytes 9 and 32.
inline uint32_t mask_blank(const unsigned char* p) {
  const __m256i v = load_block(p);
  return movemask(_mm256_or_si256(_mm256_cmpeq_epi8(v, splat(Splat::Tab)),
                                  _mm256_cmpeq_epi8(v, splat(Splat::Space))));
}

// UTF-8 continuation bytes, 0x80 to 0xBF.
inline uint32_t mask_continuation(const unsigned char* p) {
  const __m256i v = load_block(p);
  const __m256i top = _mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xC0)));
  return movemask(_mm256_cmpeq_epi8(top, _mm256_set1_epi8(static_cast<char>(0x80))));
}

#endif  // TARN_AVX2

#if TARN_SIMD128

// A 32-byte block as two 128-bit registers; each mask joins their 16-bit masks.
struct Block {
  v128_t low;
  v128_t high;
};

inline Block load_block(const unsigned char* p) {
  return Block{wasm_v128_load(p), wasm_v128_load(p + 16)};
}

// Bit i for byte i of the block, from a compare result (0xFF or 0x00 per byte) of each half.
inline uint32_t movemask(v128_t low, v128_t high) {
  return static_cast<uint32_t>(wasm_i8x16_bitmask(low)) |
         static_cast<uint32_t>(wasm_i8x16_bitmask(high)) << 16;
}

// Applies a per-half class test and joins the masks.
template <typename Test>
inline uint32_t class_mask(Block v, Test test) {
  return movemask(test(v.low), test(v.high));
}

inline uint32_t byte_mask(Block v, Splat which) {
  const v128_t b = splat(which);
  return class_mask(v, [&](v128_t h) { return wasm_i8x16_eq(h, b); });
}

inline uint32_t mask_eq(const unsigned char* p, unsigned char b) {
  const v128_t splatted = wasm_i8x16_splat(static_cast<int8_t>(b));
  return class_mask(load_block(p), [&](v128_t h) { return wasm_i8x16_eq(h, splatted); });
}

// CR or LF, of a block already loaded.
inline uint32_t line_end_mask(Block v) {
  const v128_t cr = splat(Splat::CarriageReturn);
  const v128_t lf = splat(Splat::LineFeed);
  return class_mask(
      v, [&](v128_t h) { return wasm_v128_or(wasm_i8x16_eq(h, cr), wasm_i8x16_eq(h, lf)); });
}

inline uint32_t mask_line_end(const unsigned char* p) { return line_end_mask(load_block(p)); }

// Every byte that is not '0'..'9': after subtracting '0' the digits, and only them, are 0..9
// unsigned.
inline uint32_t non_digit_mask(Block v) {
  const v128_t zero = splat(Splat::Zero);
  const v128_t nine = wasm_i8x16_splat(9);
  return class_mask(v, [&](v128_t h) { return wasm_u8x16_gt(wasm_i8x16_sub(h, zero), nine); });
}

inline uint32_t digit_mask(Block v) { return ~non_digit_mask(v); }

inline uint32_t nul_mask(Block v) {
  const v128_t zero = wasm_i8x16_splat(0);
  return class_mask(v, [&](v128_t h) { return wasm_i8x16_eq(h, zero); });
}

inline uint64_t join_masks(uint32_t low_block, uint32_t high_block) {
  return low_block | uint64_t{high_block} << 32;
}

// Bytes 9 to 13 and 32: 9..13 are the bytes that are at most 4 unsigned after subtracting 9.
inline uint32_t ascii_space_mask(Block v) {
  const v128_t nine = splat(Splat::Tab);
  const v128_t four = wasm_i8x16_splat(4);
  const v128_t space = splat(Splat::Space);
  return class_mask(v, [&](v128_t h) {
    return wasm_v128_or(wasm_u8x16_le(wasm_i8x16_sub(h, nine), four), wasm_i8x16_eq(h, space));
  });
}

inline uint32_t mask_ascii_space(const unsigned char* p) { return ascii_space_mask(load_block(p)); }

// Bytes 9 and 32.
inline uint32_t mask_blank(const unsigned char* p) {
  const v128_t tab = splat(Splat::Tab);
  const v128_t space = splat(Splat::Space);
  return class_mask(load_block(p), [&](v128_t h) {
    return wasm_v128_or(wasm_i8x16_eq(h, tab), wasm_i8x16_eq(h, space));
  });
}

// UTF-8 continuation bytes, 0x80 to 0xBF.
inline uint32_t mask_continuation(const unsigned char* p) {
  const v128_t top_bits = wasm_i8x16_splat(static_cast<int8_t>(0xC0));
  const v128_t continuation = wasm_i8x16_splat(static_cast<int8_t>(0x80));
  return class_mask(load_block(p), [&](v128_t h) {
    return wasm_i8x16_eq(wasm_v128_and(h, top_bits), continuation);
  });
}

#endif  // TARN_SIMD128

}  // namespace tarn::simd
