#include "hitobjects/object_tail.h"

#include <cstdint>

#include "hitobjects/hit_object_kind.h"
#include "hitobjects/hit_sample.h"
#include "hitobjects/short_numbers.h"
#include "hitobjects/slider_tail.h"
#include "hitobjects/store_hit_object.h"
#include "values/limits.h"
#include "values/reals.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

constexpr double kTimeLimit = kMagnitudeLimitReal;

// [first, end): the hit sample and whatever follows it.
bool read_hit_sample(HitObject* object, const unsigned char* first, const unsigned char* end) {
  return read_object_hit_sample(first, end, &object->HitSample);
}

// p: the "," before a hit sample, or the line end (no hit sample).
bool read_hit_sample_after_comma(HitObject* object, const unsigned char* p,
                                 const unsigned char* end) {
  if (p == end) return true;
  if (*p != ',') return false;
  return read_hit_sample(object, p + 1, end);
}

bool read_circle_tail(HitObject* object, const unsigned char* p, const unsigned char* end) {
  return read_hit_sample_after_comma(object, p, end);
}

bool read_spinner_tail(HitObject* object, const unsigned char* p, const unsigned char* end) {
  if (p == end || *p != ',') return false;  // a spinner needs its end time
  ++p;
  double end_time = 0.0;
  const unsigned char* after = parse_double_limited(p, end, &end_time, kTimeLimit);
  if (after == p) return false;
  object->EndTime = end_time;
  return read_hit_sample_after_comma(object, after, end);
}

}  // namespace

// The end time of a hold is separated from its hit sample by ":", not ",".
bool read_hold_tail(HitObject* object, const unsigned char* p, const unsigned char* end) {
  if (p == end || (end - p == 1 && *p == ',')) {
    object->EndTime = object->Time;
    return true;
  }
  if (*p != ',') return false;
  ++p;
  double end_time = 0.0;
  const unsigned char* after = read_short_end_time(p, end, &end_time);
  if (after == nullptr) {
    after = parse_double_limited(p, end, &end_time, kTimeLimit);
    if (after == p) return false;
  }
  object->EndTime = end_time;
  if (after == end || *after == ',') return true;  // no hit sample; later fields are ignored
  if (*after != ':') return false;
  return read_hit_sample(object, after + 1, end);
}

namespace {

bool read_slider_start(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                       const unsigned char* p, const unsigned char* end) {
  if (p == end || *p != ',') return false;  // a slider needs its path
  return read_slider_tail(out, counts, object, p + 1, end);
}

}  // namespace

bool read_object_tail(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                      const unsigned char* p, const unsigned char* end) {
  // Checked before a slider stores its records, so a full HitObjects array leaves none behind.
  if (!has_room_for_hit_object(out, counts)) return false;
  switch (hit_object_kind(object->Type)) {
    case HitObjectKind::Circle:
      return read_circle_tail(object, p, end);
    case HitObjectKind::Slider:
      return read_slider_start(out, counts, object, p, end);
    case HitObjectKind::Spinner:
      return read_spinner_tail(object, p, end);
    case HitObjectKind::Hold:
      return read_hold_tail(object, p, end);
    case HitObjectKind::None:
      break;
  }
  return false;
}

}  // namespace tarn
