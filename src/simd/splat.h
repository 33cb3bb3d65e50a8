// Byte constants repeated over a whole block. In the AVX2 build they live in memory, defined in
// another translation unit: the compiler then uses them as memory operands instead of rebuilding
// each one from an immediate (three instructions) in every loop that also makes a call.
#pragma once

#include "simd/backend.h"

#if TARN_VECTOR_BLOCKS

namespace tarn::simd {

enum class Splat : int {
  CarriageReturn,  // '\r'
  LineFeed,        // '\n'
  Comma,           // ','
  Colon,           // ':'
  Bar,             // '|'
  Dot,             // '.'
  Minus,           // '-'
  Space,           // ' '
  Tab,             // '\t'
  Zero,            // '0'
  DigitBias,       // 0x50: adding it maps '0'..'9' to 0x80..0x89
  DigitLimit,      // 0x89 (-119): the largest biased digit, as a signed byte
  Count,
};

#if TARN_AVX2

struct alignas(32) SplatRow {
  unsigned char bytes[32];
};

extern const SplatRow kSplatRows[static_cast<int>(Splat::Count)];

inline __m256i splat(Splat which) {
  return _mm256_load_si256(
      reinterpret_cast<const __m256i*>(kSplatRows[static_cast<int>(which)].bytes));
}

// The low half of a row, for 128-bit code.
inline __m128i splat128(Splat which) {
  return _mm_load_si128(
      reinterpret_cast<const __m128i*>(kSplatRows[static_cast<int>(which)].bytes));
}

#endif  // TARN_AVX2

#if TARN_SIMD128

// WebAssembly has no memory operands: a splat of a constant is one instruction (a v128.const)
// wherever it is used.
inline constexpr unsigned char kSplatBytes[static_cast<int>(Splat::Count)] = {
    '\r', '\n', ',', ':', '|', '.', '-', ' ', '\t', '0', 0x50, 0x89,
};

inline v128_t splat(Splat which) {
  return wasm_i8x16_splat(static_cast<int8_t>(kSplatBytes[static_cast<int>(which)]));
}

#endif  // TARN_SIMD128

}  // namespace tarn::simd

#endif  // TARN_VECTOR_BLOCKS
