#include "hitobjects/object_tail.h"

#include <bit>
#include <cstdint>

#include "hitobjects/hit_object_kind.h"
#include "hitobjects/hit_sample.h"
#include "hitobjects/short_numbers.h"
#include "hitobjects/slider_tail.h"
#include "hitobjects/store_hit_object.h"
#include "values/digit_chunk.h"
#include "values/reals.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

constexpr double kTimeLimit = 2147483647.0;

// p: the "," before a hit sample, or the line end (no hit sample).
bool read_hit_sample_after_comma(HitObject* object, const unsigned char* p,
                                 const unsigned char* end) {
  if (p == end) return true;
  if (*p != ',') return false;
  if (cut_common_hit_sample(p + 1, end, &object->HitSample)) return true;
  const CutHitSample sample = cut_hit_sample(p + 1, end);
  if (!sample.ok) return false;
  object->HitSample = sample.text;
  return true;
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

// The end time of a hold is separated from its hit sample by ":", not ",".
bool read_hold_tail(HitObject* object, const unsigned char* p, const unsigned char* end) {
  if (p == end || (end - p == 1 && *p == ',')) {
    object->EndTime = object->Time;
    return true;
  }
  if (*p != ',') return false;
  ++p;
  // The common form: up to seven digits, ":" and a hit sample "d:d:d:d:" that ends the line,
  // settled from one word of the end time and one of the sample.
  if (end - p >= 10) {
    const uint64_t word = load_digit_word(p, end);
    const uint64_t non_digits = non_digit_mask(word);
    const auto digits = static_cast<uint32_t>(std::countr_zero(non_digits)) / 8;  // 8 when none
    const unsigned char* sample = p + digits + 1;
    if (digits - 1 < 7 && p[digits] == ':' && end - sample == 8 &&
        is_four_digit_colon_pairs(sample)) {
      object->EndTime = static_cast<double>(digit_word_value(word, digits));
      object->HitSample = make_view(sample, end);
      return true;
    }
  }
  double end_time = 0.0;
  const unsigned char* after = read_short_end_time(p, end, &end_time);
  if (after == nullptr) {
    after = parse_double_limited(p, end, &end_time, kTimeLimit);
    if (after == p) return false;
  }
  object->EndTime = end_time;
  if (after == end || *after == ',') return true;  // no hit sample; later fields are ignored
  if (*after != ':') return false;
  const CutHitSample sample = cut_hit_sample(after + 1, end);
  if (!sample.ok) return false;
  object->HitSample = sample.text;
  return true;
}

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
