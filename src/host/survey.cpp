// The sizing pass: one walk over the input 64 bytes at a time. Each block becomes bitmaps of its
// line ends, commas and bars; lines are read off the line-end bitmap, and a line's comma and bar
// counts are differences of running counts taken at its two ends, so no line is scanned again.
// Lines break and sections are attributed exactly as the engine's line rules (text/lines.h)
// do; the bounds themselves are explained in tarn/capacity.hpp.
#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "tarn/capacity.hpp"
#include "text/lines.h"

namespace tarn {
namespace {

constexpr std::size_t kBlock = 64;

struct BlockMasks {
  uint64_t lf = 0, cr = 0, comma = 0, bar = 0;
};

namespace generic {
#include "survey_walk.inc"
}  // namespace generic

#if defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target("avx2,popcnt,bmi")
#define TARN_SURVEY_WALK_AVX2 1
namespace avx2 {
#include "survey_walk.inc"
}  // namespace avx2
#undef TARN_SURVEY_WALK_AVX2
#pragma GCC pop_options
#endif

}  // namespace

Survey survey(std::span<const unsigned char> input, Backend backend) noexcept {
#if defined(__x86_64__)
  // The loader's own check (it also asks the operating system, which saves the registers).
  static const bool can_walk_avx2 = cpu_supports_avx2();
  if (backend == Backend::Avx2 && can_walk_avx2) return avx2::walk(input);
#endif
  return generic::walk(input);
}

Survey survey(std::span<const unsigned char> input) noexcept {
  return survey(input, Backend::Avx2);
}

}  // namespace tarn
