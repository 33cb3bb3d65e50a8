// The sizing pass: one walk over the input 64 bytes at a time. Each block becomes bitmaps of its
// line ends, commas and bars; lines are read off the line-end bitmap, and a line's comma and bar
// counts are differences of running counts taken at its two ends, so no line is scanned again.
// Lines break and sections are attributed exactly as the engine's line rules (text/lines.h)
// do; the bounds themselves are explained in tarn/capacity.hpp.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

// Shortest lines that can yield an element.
constexpr std::size_t kMinHitObjectLine = 9;    // "0,0,0,1,0"
constexpr std::size_t kMinSliderLine = 13;      // "0,0,0,2,0,B,1"
constexpr uint64_t kMinSliderCommas = 6;        // five fields, the curve, the slide count
constexpr std::size_t kMinTimingPointLine = 3;  // "0,0"
constexpr std::size_t kMinBreakLine = 5;        // "2,0,0"
constexpr std::size_t kMinColourLine = 12;      // "Combo1:0,0,0"
constexpr uint64_t kDefaultVelocityPresets = 3;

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

// TARN_BACKEND=scalar keeps this walk off vector code as well as the engine, so that the generic
// walk a processor without AVX2 takes can be run and tested on any machine.
bool can_walk_avx2() noexcept {
  static const bool can = [] {
    const char* forced = std::getenv("TARN_BACKEND");
    if (forced != nullptr && std::string_view(forced) == "scalar") return false;
    __builtin_cpu_init();  // may run before the runtime's own initialisation
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("bmi");
  }();
  return can;
}
#endif

}  // namespace

Survey survey(std::span<const unsigned char> input) noexcept {
#if defined(__x86_64__)
  if (can_walk_avx2()) return avx2::walk(input);
#endif
  return generic::walk(input);
}

}  // namespace tarn
