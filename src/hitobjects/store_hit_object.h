// Completing and storing one hit object read by either path (the general reader or a fast
// reader): time offset, combo flags, spinner position, end time, then the append. Inline, so the
// section loop builds each object directly in its array slot.
#pragma once

#include <algorithm>
#include <cstdint>

#include "hitobjects/hit_object_kind.h"
#include "hitobjects/hit_objects.h"
#include "tarn/engine.h"

namespace tarn {

// True while HitObjects has room for one more element. The readers check it before anything of
// a line is stored, so a full array leaves no slider behind.
inline bool has_room_for_hit_object(const Beatmap* out, const HitObjectCounts* counts) {
  return counts->hit_objects < out->HitObjects.count;
}

// A spinner: type bit 3 without bits 0 and 1.
inline bool is_spinner_type(int32_t type) {
  return (type & kTypeSpinner) != 0 && (type & (kTypeCircle | kTypeSlider)) == 0;
}

// Whether the last stored object is a spinner. Rebuilt from the array at every section start, so
// the flag crosses [HitObjects] sections.
inline bool last_stored_is_spinner(const Beatmap* out, const HitObjectCounts* counts) {
  return counts->hit_objects > 0 &&
         is_spinner_type(out->HitObjects.data[counts->hit_objects - 1].Type);
}

// The combo flags of a circle or slider.
inline void set_combo(HitObject* object, bool first_object, bool previous_spinner) {
  const bool combo_bit = (object->Type & kTypeNewCombo) != 0;
  // Bitwise, not short-circuit: these flags follow the file's random order of objects.
  object->NewCombo = static_cast<uint8_t>(first_object | combo_bit | previous_spinner);
  const int32_t offset = (object->Type & kTypeComboOffsetMask) >> kTypeComboOffsetShift;
  object->ComboOffset = static_cast<uint8_t>(offset & -static_cast<int32_t>(combo_bit));
}

// time_offset: the section's offset in milliseconds, converted once (the conversion is exact).
// object: as read by a reader (time without offset, end time as written for spinners and holds).
// Completes it, writes it at the running count and raises the count; updates *previous_spinner.
// Returns false, storing nothing, when HitObjects is full.
inline bool store_hit_object(Beatmap* out, HitObjectCounts* counts, const HitObject& read,
                             double time_offset, bool* previous_spinner) {
  if (!has_room_for_hit_object(out, counts)) return false;
  const HitObjectKind kind = hit_object_kind(read.Type);
  if (kind == HitObjectKind::None) return false;  // the readers never hand over such an object
  // Completed in its slot: one copy of the object as read, then the fields its kind sets.
  HitObject* object = out->HitObjects.data + counts->hit_objects;
  *object = read;
  const double start = read.Time + time_offset;
  object->Time = start;
  switch (kind) {
    case HitObjectKind::Circle:
      object->EndTime = start;
      set_combo(object, counts->hit_objects == 0, *previous_spinner);
      break;
    case HitObjectKind::Slider:
      // A slider's end needs the timing points, which this library does not combine.
      object->EndTime = 0.0;
      set_combo(object, counts->hit_objects == 0, *previous_spinner);
      break;
    case HitObjectKind::Spinner:
      object->X = 256.0f;
      object->Y = 192.0f;
      object->EndTime = std::max(read.EndTime + time_offset, start);
      object->NewCombo = (read.Type & kTypeNewCombo) != 0 ? 1 : 0;
      object->ComboOffset = 0;
      break;
    case HitObjectKind::Hold:
      object->EndTime = std::max(read.EndTime + time_offset, start);
      object->NewCombo = 0;
      object->ComboOffset = 0;
      break;
    case HitObjectKind::None:
      break;
  }
  ++counts->hit_objects;
  *previous_spinner = kind == HitObjectKind::Spinner;
  return true;
}

// The slot at the running count, with the fields a fast-read object stores as read: position,
// type, hit sound, start time (the time offset added), slider index and hit sample. The stores
// below complete it by kind, as store_hit_object does.
inline HitObject* fill_next_slot(Beatmap* out, const HitObjectCounts* counts, float x, float y,
                                 int32_t type, int32_t hit_sound, double start,
                                 int32_t slider_index, StrView hit_sample) {
  HitObject* slot = out->HitObjects.data + counts->hit_objects;
  slot->X = x;
  slot->Y = y;
  slot->Type = type;
  slot->HitSound = hit_sound;
  slot->Time = start;
  slot->SliderIndex = slider_index;
  slot->HitSample = hit_sample;
  return slot;
}

// A circle whose fields a fast reader has read, written straight into its slot: the same object
// store_hit_object completes from them, without building it first. Returns false, storing
// nothing, when HitObjects is full.
inline bool store_circle(Beatmap* out, HitObjectCounts* counts, float x, float y, int32_t type,
                         int32_t hit_sound, double time, StrView hit_sample, double time_offset,
                         bool* previous_spinner) {
  if (!has_room_for_hit_object(out, counts)) return false;
  const double start = time + time_offset;
  HitObject* slot = fill_next_slot(out, counts, x, y, type, hit_sound, start, -1, hit_sample);
  slot->EndTime = start;
  set_combo(slot, counts->hit_objects == 0, *previous_spinner);
  ++counts->hit_objects;
  *previous_spinner = false;
  return true;
}

// A hold whose fields a fast reader has read and whose tail read_hold_tail has read (end_time as
// written, hit_sample), written straight into its slot. The caller has checked the room.
inline void store_hold(Beatmap* out, HitObjectCounts* counts, float x, float y, int32_t type,
                       int32_t hit_sound, double time, double end_time, StrView hit_sample,
                       double time_offset, bool* previous_spinner) {
  const double start = time + time_offset;
  HitObject* slot = fill_next_slot(out, counts, x, y, type, hit_sound, start, -1, hit_sample);
  slot->EndTime = std::max(end_time + time_offset, start);
  slot->NewCombo = 0;
  slot->ComboOffset = 0;
  ++counts->hit_objects;
  *previous_spinner = false;
}

// A slider whose fields a fast reader has read and whose tail read_slider_tail has stored (which
// gave slider_index and hit_sample), written straight into its slot. The caller has checked the
// room before the tail stored anything.
inline void store_slider(Beatmap* out, HitObjectCounts* counts, float x, float y, int32_t type,
                         int32_t hit_sound, double time, int32_t slider_index, StrView hit_sample,
                         double time_offset, bool* previous_spinner) {
  HitObject* slot =
      fill_next_slot(out, counts, x, y, type, hit_sound, time + time_offset,
                     slider_index, hit_sample);
  // A slider's end needs the timing points, which this library does not combine.
  slot->EndTime = 0.0;
  set_combo(slot, counts->hit_objects == 0, *previous_spinner);
  ++counts->hit_objects;
  *previous_spinner = false;
}

}  // namespace tarn
