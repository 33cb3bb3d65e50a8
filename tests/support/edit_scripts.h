// Edit scripts for the writer's round trip (tests and the roundtrip fuzz target): random edits of
// the kinds users make, and the comparison of what a written text reads back as with the edited
// copy, through the reliability suites' record comparison (independent of the writer's own check).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tarn/editable.hpp"
#include "tarn/engine.h"

namespace tarn::test {

// splitmix64, so that a seed gives the same script everywhere.
class EditRandom {
 public:
  explicit EditRandom(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int64_t between(int64_t low, int64_t high) {
    return low + static_cast<int64_t>(next() % static_cast<uint64_t>(high - low + 1));
  }

 private:
  uint64_t state_;
};

// One edit: a setting, a text, a shift of every time (unless some time is near the format's
// limit), a removed, copied, moved or repositioned object, swapped or removed timing points, an
// added break and colour, an added slider with new velocity presets and background.
void random_edit(EditableBeatmap& m, EditRandom& r);

// The differences between reading text back (with reader, every section, the host defaults) and
// the edited copy after normalize(); empty when there are none.
std::string round_trip_differences(const EngineDescriptor& reader, std::string_view text,
                                   const EditableBeatmap& edited);

}  // namespace tarn::test
