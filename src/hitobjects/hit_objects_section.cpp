#include "engine/line_scanner.h"
#include "hitobjects/fast_leading_fields.h"
#include "hitobjects/hit_object_kind.h"
#include "hitobjects/hit_object_line.h"
#include "hitobjects/hit_sample.h"
#include "hitobjects/object_tail.h"
#include "hitobjects/hit_objects.h"
#include "hitobjects/store_hit_object.h"

namespace tarn {
namespace {

// Common lines have their five leading fields read at once by the vector reader; the object is
// then finished exactly as the general reader would finish it. A circle whose line ends in the
// frequent "0:0:0:0:" hit sample needs no further reading at all.
std::optional<HitObject> read_fast_line(Beatmap* out, HitObjectCounts* counts,
                                        const LeadingFields& fields, const unsigned char* end) {
  ++out->HitObjectFastPathCount;
  HitObject object =
      make_hit_object(fields.x, fields.y, fields.time, fields.type, fields.hit_sound);
  const unsigned char* p = fields.after_hit_sound;
  if (hit_object_kind(object.Type) == HitObjectKind::Circle) {
    if (p == end) return object;
    if (end - p == 9 && *p == ',' && is_four_digit_colon_pairs(p + 1)) {
      object.HitSample = StrView{8, p + 1};
      return object;
    }
  }
  if (!read_object_tail(out, counts, &object, p, end)) return std::nullopt;
  return object;
}

// Reads one data line [first, end) up to its object as read, not yet completed or stored.
// input_last, the input end, bounds the whole-block loads the fast reader makes past the line end.
std::optional<HitObject> read_data_line(Beatmap* out, HitObjectCounts* counts,
                                        const unsigned char* first, const unsigned char* end,
                                        const unsigned char* input_last) {
  LeadingFields fields;
  if (read_leading_fields_fast(first, end, input_last, &fields) == FastLeadingFields::Matched) {
    return read_fast_line(out, counts, fields, end);
  }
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
