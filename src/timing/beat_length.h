// The reader of a timing point's second column.
#pragma once

namespace tarn {

// ASCII space, then a number of magnitude at most 2147483647 or the word "nan" in any letter
// case after an optional sign (a quiet NaN with a clear sign bit, no limit), then ASCII space.
// Returns the position after the trailing space with *out set, or first on failure.
const unsigned char* parse_beat_length(const unsigned char* first, const unsigned char* last,
                                       double* out);

}  // namespace tarn
