// The general reader of one [HitObjects] data line: the five leading fields through the number
// readers, then the tail of the object's kind.
#pragma once

#include <optional>

#include "hitobjects/hit_objects.h"
#include "tarn/engine.h"

namespace tarn {

// first: the line start (leading ASCII space included); end: the line end. Returns the object as
// read, before completion (time without offset), or nothing when the line is rejected. Raises
// HitObjectGeneralPathCount once the five fields are read, even when the tail then rejects the
// line. A slider's records are already stored when an object is returned.
std::optional<HitObject> read_hit_object_line(Beatmap* out, HitObjectCounts* counts,
                                              const unsigned char* first, const unsigned char* end);

// The object a reader starts from once the five leading fields are known.
inline HitObject make_hit_object(float x, float y, double time, int32_t type, int32_t hit_sound) {
  HitObject object{};
  object.X = x;
  object.Y = y;
  object.Type = type;
  object.HitSound = hit_sound;
  object.Time = time;
  object.EndTime = 0.0;
  object.SliderIndex = -1;
  object.NewCombo = 0;
  object.ComboOffset = 0;
  object.HitSample = StrView{0, nullptr};
  return object;
}

}  // namespace tarn
