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

// The same rule in single precision: a mantissa of at most 2^24 and 10^k up to 10^10 (5^10 is
// below 2^24) are exact floats, and one float division of the two is correctly rounded.
inline constexpr uint32_t kLargestExactFloatMantissa = uint32_t{1} << 24;

// 10^k, exact in float, for the k fraction digits of a short single-precision decimal (at most 8).
inline constexpr float kExactFloatPowersOfTen[9] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f,
                                                    1e5f, 1e6f, 1e7f, 1e8f};

}  // namespace tarn
