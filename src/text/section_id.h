#pragma once

#include <cstdint>

namespace tarn {

// Also the bit of the section in ParseFlags.
enum class SectionId : uint32_t {
  General = 1,
  Editor = 2,
  Metadata = 3,
  Difficulty = 4,
  Events = 5,
  TimingPoints = 6,
  Colours = 7,
  HitObjects = 8,
};

inline constexpr uint64_t section_bit(SectionId id) {
  return uint64_t{1} << static_cast<uint32_t>(id);
}

}  // namespace tarn
