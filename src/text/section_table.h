// The section header words, found by exact comparison of the whole header line.
#pragma once

#include <array>

#include "text/hash_table.h"

namespace tarn {

inline constexpr auto SectionTable = make_hash_table(std::array<EnumEntry, 8>{{
    {0, "[General]", 1, 0},
    {0, "[Editor]", 2, 0},
    {0, "[Metadata]", 3, 0},
    {0, "[Difficulty]", 4, 0},
    {0, "[Events]", 5, 0},
    {0, "[TimingPoints]", 6, 0},
    {0, "[Colours]", 7, 0},
    {0, "[HitObjects]", 8, 0},
}});

// Shapes the format fixes.
static_assert(SectionTable.slots.size() == 16 && SectionTable.longest == 14);
static_assert(SectionTable.slots[6] == 3 && SectionTable.slots[7] == 4 && SectionTable.slots[8] == 5);
static_assert(fnv1a("[General]") == 0x74C1F7BD);

}  // namespace tarn
