// Slider geometry and object events as JSON (tarn dump --geometry): one object per hit object, in
// the order of "HitObjects", with its end position, path length and Flags (the names of its bits);
// a slider adds "Path" (one [X, Y, Distance] triple per polyline point) and "Events" (Kind by
// name, Time, X, Y, Span). NaN is "NaN", like every number of the dump.
#pragma once

#include "json_text.hpp"
#include "tarn/tarn.hpp"

namespace tarn::tool {

Json geometry_json(const BeatmapView& map);

}  // namespace tarn::tool
