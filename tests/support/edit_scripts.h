// Edit scripts for the writer's round trip (tests and the roundtrip fuzz target): random edits of
// the kinds users make, and the comparison of what a written text reads back as with the edited
// copy, through the reliability suites' record comparison (independent of the writer's own check).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "../../bench/beatmap_writer.h"
#include "tarn/editable.hpp"
#include "tarn/engine.h"

namespace tarn::test {

// The benchmark corpus's generator (splitmix64), so that a seed gives the same script everywhere.
using EditRandom = bench::Random;

// One edit: a setting, a text, a shift of every time (unless some time is near the format's
// limit), a removed, copied, moved or repositioned object, swapped or removed timing points, an
// added break and colour, an added slider with new velocity presets and background.
void random_edit(EditableBeatmap& m, EditRandom& r);

// The differences between reading text back (with reader, every section, the host defaults) and
// the edited copy after normalize(); empty when there are none.
std::string round_trip_differences(const EngineDescriptor& reader, std::string_view text,
                                   const EditableBeatmap& edited);

}  // namespace tarn::test
