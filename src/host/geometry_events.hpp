// The events and end position of one slider over its drawn path (the event rules of
// tarn/geometry.hpp). Pure: the record, the slider's derived timing and caller-owned memory.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarn/derived.hpp"
#include "tarn/engine.h"
#include "tarn/geometry.hpp"

namespace tarn::geometry {

// Memory reused from slider to slider.
struct EventScratch {
  std::vector<Point> tick_points;
  std::vector<double> tick_fractions;  // of the path's length
};

// The events of the slider `object` in `out` (replaced) and its end position in `end`; returns
// the event bits of ObjectGeometry::Flags. `path` is its polyline (empty when unusable: then
// there are no events and the end is NaN).
uint16_t build_slider_events(const Beatmap& map, const HitObject& object, const Slider& slider,
                             const DerivedObject& timing, std::span<const PathPoint> path,
                             EventScratch& scratch, std::vector<ObjectEvent>& out, Point& end);

}  // namespace tarn::geometry
