// Placeholder until [HitObjects] is written: the section is passed over.
#include "engine/line_scanner.h"
#include "hitobjects/hit_objects.h"

namespace tarn {

const unsigned char* parse_hit_objects_section(Beatmap*, HitObjectCounts*,
                                               const unsigned char* first,
                                               const unsigned char* last, int32_t) {
  return find_next_section(first, last);
}

}  // namespace tarn
