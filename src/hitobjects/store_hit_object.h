// Completing and storing one hit object read by either path (the general reader or a fast
// reader): time offset, combo flags, spinner position, end time, then the append.
#pragma once

#include <cstdint>

#include "hitobjects/hit_objects.h"
#include "tarn/engine.h"

namespace tarn {

// True while HitObjects has room for one more element. The readers check it before anything of
// a line is stored, so a full array leaves no slider behind.
inline bool has_room_for_hit_object(const Beatmap* out, const HitObjectCounts* counts) {
  return counts->hit_objects < out->HitObjects.count;
}

// Whether the last stored object is a spinner (type bit 3 without bits 0 and 1). Rebuilt from the
// array at every section start, so the flag crosses [HitObjects] sections.
bool last_stored_is_spinner(const Beatmap* out, const HitObjectCounts* counts);

// object: as read by a reader (time without offset, end time as written for spinners and holds).
// Completes it, writes it at the running count and raises the count; updates *previous_spinner.
// Returns false, storing nothing, when HitObjects is full.
bool store_hit_object(Beatmap* out, HitObjectCounts* counts, HitObject object, int32_t time_offset,
                      bool* previous_spinner);

}  // namespace tarn
