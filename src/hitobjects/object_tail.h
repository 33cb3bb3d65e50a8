// What follows the five leading fields of a hit-object line, by kind.
#pragma once

#include "hitobjects/hit_objects.h"
#include "tarn/engine.h"

namespace tarn {

// p: the position just after the hit-sound field (the line end or the "," after it); end: the
// line end. Fills EndTime (as written, without the time offset), HitSample and, for a slider,
// SliderIndex. A slider's records are stored here; every other kind stores nothing. Rejects a
// type without a kind bit, and any line while HitObjects is full (so nothing is left behind).
bool read_object_tail(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                      const unsigned char* p, const unsigned char* end);

// The tail of a hold alone, as read_object_tail reads it: sets EndTime (object->Time when the
// line gives none) and, when the line has one, HitSample. The room is the caller's to check.
bool read_hold_tail(HitObject* object, const unsigned char* p, const unsigned char* end);

}  // namespace tarn
