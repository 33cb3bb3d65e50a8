// The whole record as JSON, fields in record order under their own names.
//
// Arrays: Breaks, ComboColours (as [R, G, B]), TimingPoints, HitObjects, Sliders and
// VelocityPresets. Each slider carries its control points ("Points", as [X, Y]) and its path
// segments ("Segments"); every point and segment belongs to exactly one stored slider, so the
// ControlPoints and PathSegments pools are given only through them, with their sizes under
// "Counts" together with the size of every other array.
#pragma once

#include "json_text.hpp"
#include "tarn/tarn.hpp"

namespace tarn::tool {

Json record_json(const BeatmapView& map);

}  // namespace tarn::tool
