// [Colours]: "ComboN : r,g,b" lines append to ComboColours.
#pragma once

#include <cstdint>

#include "tarn/engine.h"

namespace tarn {

// Handles one content line of [Colours] (the whole line, leading space included).
void parse_colour_line(Beatmap* out, uint64_t* colour_count, const unsigned char* first,
                       const unsigned char* last);

}  // namespace tarn
