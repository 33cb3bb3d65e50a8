// The section header words of text/lines.h in a hash table, found by exact comparison of the
// whole header line; an entry's value is its Section.
#pragma once

#include <array>

#include "text/hash_table.h"
#include "text/lines.h"

namespace tarn {

inline constexpr EnumEntry header_entry(Section s) {
  return {0, section_header(s).data(), static_cast<uint32_t>(s), 0};
}

inline constexpr auto SectionTable = make_hash_table(std::array<EnumEntry, kSectionCount>{{
    header_entry(Section::General),
    header_entry(Section::Editor),
    header_entry(Section::Metadata),
    header_entry(Section::Difficulty),
    header_entry(Section::Events),
    header_entry(Section::TimingPoints),
    header_entry(Section::Colours),
    header_entry(Section::HitObjects),
}});

// Shapes the format fixes.
static_assert(SectionTable.slots.size() == 16 && SectionTable.longest == 14);
static_assert(SectionTable.slots[6] == 3 && SectionTable.slots[7] == 4 &&
              SectionTable.slots[8] == 5);
static_assert(fnv1a("[General]") == 0x74C1F7BD);

}  // namespace tarn
