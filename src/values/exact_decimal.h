// The exact-decimal rule, in one place for every reader of plain decimals (as fast_float keeps
// its fast-path constants together). A mantissa of at most 2^53 converts to double exactly, and
// so does every power of ten up to 10^22; one IEEE division of the two is then correctly rounded,
// so mantissa / 10^k is the same double the general conversion gives for that decimal text.
#pragma once

#include <cstdint>

namespace tarn {

inline constexpr uint64_t kLargestExactMantissa = uint64_t{1} << 53;

// 10^k, exact, for the k fraction digits a fast reader allows (at most 19).
inline constexpr double kExactPowersOfTen[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                 1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

}  // namespace tarn
