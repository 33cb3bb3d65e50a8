// Object and control-point positions: the largest magnitude read, and the truncation of older
// formats (text/format_version.h says which versions).
#pragma once

#include <cstdint>

namespace tarn {

inline constexpr float kPositionLimit = 131072.0f;

// Toward zero, as the older formats store positions.
inline float truncate_position(float v) { return static_cast<float>(static_cast<int32_t>(v)); }

}  // namespace tarn
