/*
 * Completes a hit object as read and appends it to HitObjects. The time offset is applied first,
 * then the object's kind decides its end time, combo fields and, for a spinner, its position. The
 * count and the spinner flag carry over from one call to the next, so the order of calls affects
 * NewCombo.
 */
#include "hitobjects/store_hit_object.h"

#include <algorithm>

#include "hitobjects/hit_object_kind.h"

namespace tarn {
namespace {

bool is_spinner_type(int32_t type) {
  return (type & kTypeSpinner) != 0 && (type & (kTypeCircle | kTypeSlider)) == 0;
}

}  // namespace

// False when nothing is stored, which also keeps the index from going below zero.
bool last_stored_is_spinner(const Beatmap* out, const HitObjectCounts* counts) {
  return counts->hit_objects > 0 &&
         is_spinner_type(out->HitObjects.data[counts->hit_objects - 1].Type);
}

bool store_hit_object(Beatmap* out, HitObjectCounts* counts, HitObject object, int32_t time_offset,
                      bool* previous_spinner) {
  if (!has_room_for_hit_object(out, counts)) return false;
  const double start = object.Time + static_cast<double>(time_offset);
  const bool combo_bit = (object.Type & kTypeNewCombo) != 0;
  object.Time = start;
  const HitObjectKind kind = hit_object_kind(object.Type);
  switch (kind) {
    case HitObjectKind::Circle:
    case HitObjectKind::Slider:
      // A slider's end needs the timing points, which this library does not combine.
      object.EndTime = kind == HitObjectKind::Circle ? start : 0.0;
      // The flag still describes the object stored before this one.
      object.NewCombo = (counts->hit_objects == 0 || combo_bit || *previous_spinner) ? 1 : 0;
      object.ComboOffset =
          combo_bit
              ? static_cast<uint8_t>((object.Type & kTypeComboOffsetMask) >> kTypeComboOffsetShift)
              : 0;
      break;
    case HitObjectKind::Spinner:
      object.X = 256.0f;
      object.Y = 192.0f;
      // Shifted like the start, then never earlier than it: time 1000, end 900 and offset 24 give
      // 1024, not 924.
      object.EndTime = std::max(object.EndTime + static_cast<double>(time_offset), start);
      object.NewCombo = combo_bit ? 1 : 0;
      object.ComboOffset = 0;
      break;
    case HitObjectKind::Hold:
      object.EndTime = std::max(object.EndTime + static_cast<double>(time_offset), start);
      object.NewCombo = 0;
      object.ComboOffset = 0;
      break;
    case HitObjectKind::None:
      return false;  // the readers never hand over such an object
  }
  // Rejected objects return before this point, leaving array, count and flag unchanged.
  out->HitObjects.data[counts->hit_objects++] = object;
  *previous_spinner = is_spinner_type(object.Type);
  return true;
}

}  // namespace tarn
