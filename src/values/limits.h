// The one magnitude limit of the format's numbers: 2147483647, the largest int32. Integer fields
// are symmetric (-2147483647 to 2147483647); times, real fields and hit-sample numbers reject a
// larger magnitude too. (Enumerations and the version line take the whole int32 range instead.)
#pragma once

#include <cstdint>

namespace tarn {

inline constexpr uint32_t kMagnitudeLimit = 2147483647u;
inline constexpr double kMagnitudeLimitReal = kMagnitudeLimit;

}  // namespace tarn
