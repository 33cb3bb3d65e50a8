// Placeholder until [Events] is written: the section is passed over.
#include "engine/line_scanner.h"
#include "timing/events.h"

namespace tarn {

void on_background_event(Beatmap*, uint64_t*, const unsigned char*, const unsigned char*,
                         int32_t) {}
void on_video_event(Beatmap*, uint64_t*, const unsigned char*, const unsigned char*, int32_t) {}
void on_break_event(Beatmap*, uint64_t*, const unsigned char*, const unsigned char*, int32_t) {}

// Neither the Beatmap nor the break count can change here, as both parameters are unnamed. The
// signatures match those in events.cpp, so a program can link just one of the two definitions.
const unsigned char* parse_events_section(Beatmap*, uint64_t*, const unsigned char* first,
                                          const unsigned char* last, int32_t) {
  return find_next_section(first, last);
}

}  // namespace tarn
