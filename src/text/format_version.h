// The rules that change with the format version, each written once.
#pragma once

#include <cstdint>

namespace tarn {

// Files of format version 4 and older count times from 24 ms later than newer files: every time
// read from them (timing points, break and event times, hit objects, PreviewTime) is shifted by
// the offset. The driver fixes it once, from the version known when the first section starts.
inline constexpr int32_t old_format_time_offset(int32_t version) { return version <= 4 ? 24 : 0; }

// From this version on, positions (of objects and of slider control points) keep their fraction
// and a slider path may hold several segments; older files truncate positions toward zero.
inline constexpr int32_t kFirstFractionalPositionVersion = 128;

inline constexpr bool positions_keep_fractions(int32_t version) {
  return version >= kFirstFractionalPositionVersion;
}

}  // namespace tarn
