// The polyline of one slider (the curve rules of tarn/geometry.hpp): vertices, letters, segments,
// then the fit to Length. Pure: the record and caller-owned scratch memory, nothing else.
#pragma once

#include <cstdint>
#include <vector>

#include "tarn/engine.h"
#include "tarn/geometry.hpp"

namespace tarn::geometry {

struct Vec {
  double x;
  double y;
};

// Memory reused from slider to slider, so that a whole map allocates only while its largest
// slider grows it.
struct PathScratch {
  std::vector<Vec> vertices;
  std::vector<Vec> pieces;  // Bezier pieces waiting to be split or drawn, the last on top
  std::vector<uint8_t> depths;
};

// The slider of `object` (which is a slider) as a polyline appended to `out`, fitted to its
// Length; returns the path's bits of ObjectGeometry::Flags.
uint16_t build_slider_path(const Beatmap& map, const HitObject& object, PathScratch& scratch,
                           std::vector<PathPoint>& out);

}  // namespace tarn::geometry
