// Integer text: optional ASCII space, optional sign, decimal digits, optional ASCII space.
// The range is symmetric, -2147483647 to 2147483647.
#pragma once

#include <cstdint>
#include <optional>

#include "tarn/engine.h"

namespace tarn {

// Reads one integer at the start of [first, last). On success returns the position after the
// digits and the ASCII space that follows them, with *out set; on failure returns first.
const unsigned char* parse_int_prefix(const unsigned char* first, const unsigned char* last,
                                      int64_t* out);

// The whole view must be one integer with nothing but ASCII space around it.
std::optional<int32_t> parse_int_field(StrView view);

}  // namespace tarn
