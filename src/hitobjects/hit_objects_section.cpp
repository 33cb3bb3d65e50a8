#include "engine/line_scanner.h"
#include "hitobjects/hit_object_line.h"
#include "hitobjects/hit_objects.h"
#include "hitobjects/store_hit_object.h"

namespace tarn {
namespace {

// Reads one data line [first, end) up to its object as read, not yet completed or stored.
// input_last, the input end, bounds the whole-block loads a fast reader makes past the line end.
std::optional<HitObject> read_data_line(Beatmap* out, HitObjectCounts* counts,
                                        const unsigned char* first, const unsigned char* end,
                                        [[maybe_unused]] const unsigned char* input_last) {
  // The seam for the fast reader of common lines (read_leading_fields_fast): it tries the line
  // here first; on a match it counts the line in HitObjectFastPathCount, builds the object with
  // make_hit_object and reads the tail with read_object_tail (or its own circle shortcut after
  // has_room_for_hit_object). Every line it does not take falls back to the general reader
  // below. Completion and storing are shared (store_hit_object in the section loop).
  return read_hit_object_line(out, counts, first, end);
}

}  // namespace

const unsigned char* parse_hit_objects_section(Beatmap* out, HitObjectCounts* counts,
                                               const unsigned char* first,
                                               const unsigned char* last, int32_t time_offset) {
  bool previous_spinner = last_stored_is_spinner(out, counts);
  uint32_t rejected = 0;
  const unsigned char* next = walk_section_lines(first, last, [&](const ScannedLine& line) {
    const std::optional<HitObject> object = read_data_line(out, counts, line.first, line.end, last);
    if (!object || !store_hit_object(out, counts, *object, time_offset, &previous_spinner)) {
      ++rejected;
    }
  });
  out->ErrorCount += rejected;
  return next;
}

}  // namespace tarn
