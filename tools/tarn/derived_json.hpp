// The derived timing of every hit object as JSON (tarn dump --derived): one object per hit object,
// in the order of "HitObjects", fields under their DerivedObject names, Kiai as true or false and
// Flags as the list of the names of its bits (NaN as "NaN", like every number of the dump).
#pragma once

#include "json_text.hpp"
#include "tarn/tarn.hpp"

namespace tarn::tool {

Json derived_json(const BeatmapView& map);

}  // namespace tarn::tool
