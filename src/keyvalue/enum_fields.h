// Fields that name one of a few fixed words (SampleSet, Countdown), or give the number itself.
#pragma once

#include <cstdint>
#include <optional>

#include "tarn/engine.h"
#include "text/hash_table.h"

namespace tarn {

using EnumTable = HashTable<EnumEntry, 4>;

// The value as a whole number in -2147483648 to 2147483647, or else a list of table words
// separated by "," whose values are combined by OR. ASCII space around the value and around
// each word is allowed. Nothing when the value is empty, a word is unknown or a piece is empty.
std::optional<int32_t> parse_enum_field(StrView value, const EnumTable& table);

}  // namespace tarn
