// The exact-decimal rule, in one place for every reader of plain decimals (as fast_float keeps
// its fast-path constants together). A mantissa of at most 2^53 converts to double exactly, and
// so does every power of ten up to 10^22; one IEEE division of the two is then correctly rounded,
// so mantissa / 10^k is the same double the general conversion gives for that decimal text.
#pragma once

#include <bit>
#include <cstdint>

namespace tarn {

inline constexpr uint64_t kLargestExactMantissa = uint64_t{1} << 53;

// 10^k, exact, for the k fraction digits a fast reader allows (at most 19).
inline constexpr double kExactPowersOfTen[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                 1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// The nearest float to mantissa / 10^k (mantissa at most 2^53, k at most 19), through the exact
// double above. Rounding that double to float gives the float nearest to the decimal unless the
// double lies exactly halfway between two floats: rounding is monotonic and every such midpoint is
// a double, so on any other double both roundings land on the same side of every midpoint. For
// the halfway case (the decimal itself halfway, or rounded onto it) this returns false and the
// general conversion decides.
inline bool exact_decimal_to_float(uint64_t mantissa, uint32_t k, float* out) {
  const double value = static_cast<double>(mantissa) / kExactPowersOfTen[k];
  // Below a float's 24 significant bits a double has 29 more; halfway is the first of them alone.
  constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;
  constexpr uint64_t kHalfway = uint64_t{1} << 28;
  if ((std::bit_cast<uint64_t>(value) & kBelowFloat) == kHalfway) return false;
  *out = static_cast<float>(value);
  return true;
}

}  // namespace tarn
