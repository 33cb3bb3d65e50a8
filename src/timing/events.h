// [Events]: background, video and break events; every other line is only counted.
#pragma once

#include <cstdint>

#include "tarn/engine.h"

namespace tarn {

// text: first byte after the comma that ends the type word; line_end: end of the line.
using EventHandler = void (*)(Beatmap* out, uint64_t* break_count, const unsigned char* text,
                              const unsigned char* line_end, int32_t time_offset);

void on_background_event(Beatmap* out, uint64_t* break_count, const unsigned char* text,
                         const unsigned char* line_end, int32_t time_offset);
void on_video_event(Beatmap* out, uint64_t* break_count, const unsigned char* text,
                    const unsigned char* line_end, int32_t time_offset);
void on_break_event(Beatmap* out, uint64_t* break_count, const unsigned char* text,
                    const unsigned char* line_end, int32_t time_offset);

// Reads the lines of one [Events] section from first; returns the start of the header line that
// ends it, or last.
const unsigned char* parse_events_section(Beatmap* out, uint64_t* break_count,
                                          const unsigned char* first, const unsigned char* last,
                                          int32_t time_offset);

}  // namespace tarn
