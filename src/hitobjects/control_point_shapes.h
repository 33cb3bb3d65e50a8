// Control points of plain digits read by their shape: x and y of one to four digits each, joined
// by ":" and closed by "|" or "," inside the line. The three commonest shapes (3:3, 3:2 and 1:1)
// are read two points at a time when the next point has the same shape. Vector build only; the
// scalar build reads every point through the general reader, with the same results.
#pragma once

#include <cstdint>

#include "simd/backend.h"
#include "tarn/engine.h"

namespace tarn {

struct ShapedPoints {
  const unsigned char* next;  // the "|" or "," after the last point read
  uint32_t count;             // points appended: 0 (no shape matched), 1 or 2
};

// p: the byte after a "|"; end: the line end. Appends the points at pool[*count] and raises
// *count, never beyond capacity: with no room for a point nothing is read, and the general reader
// then fails the slider as it would for any point.
#if TARN_AVX2
ShapedPoints read_shaped_points(ControlPoint* pool, uint64_t* count, uint64_t capacity,
                                const unsigned char* p, const unsigned char* end);
#else
inline ShapedPoints read_shaped_points(ControlPoint*, uint64_t*, uint64_t, const unsigned char*,
                                       const unsigned char*) {
  return {nullptr, 0};
}
#endif

}  // namespace tarn
