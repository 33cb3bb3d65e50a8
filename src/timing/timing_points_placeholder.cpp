// Placeholder until [TimingPoints] is written: the section is passed over.
#include "engine/line_scanner.h"
#include "timing/timing_points.h"

namespace tarn {

const unsigned char* parse_timing_points_section(Beatmap*, uint64_t*, const unsigned char* first,
                                                 const unsigned char* last, int32_t) {
  return find_next_section(first, last);
}

}  // namespace tarn
