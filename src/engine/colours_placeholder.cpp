// Placeholder until [Colours] is written: lines are read and ignored.
#include "engine/colours.h"

namespace tarn {

void parse_colour_line(Beatmap*, uint64_t*, const unsigned char*, const unsigned char*) {}

}  // namespace tarn
