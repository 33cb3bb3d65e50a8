// The common slider tail read from byte-class masks: one pass of 32-byte compares marks the
// commas, bars, colons and digits of the tail, and the fields are then found with bit scans.
// It takes the shapes maps are made of: control points of one to four digits each, or signed and
// fractional ones (read a number at a time, hitobjects/decimal_position.h), slides and a length of
// plain digits, edge sets of "d:d" entries and a hit sample that starts with "d:d:". Vector build
// only.
#pragma once

#include "hitobjects/hit_objects.h"
#include "simd/backend.h"
#include "tarn/engine.h"

namespace tarn {

// The same contract as read_slider_tail, except that it may decline: false means nothing was
// stored and no count changed, and the full reading must decide the line (accept or reject).
#if TARN_AVX2
bool read_common_slider_tail(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                             const unsigned char* p, const unsigned char* end,
                             const unsigned char* readable_end);
#else
inline bool read_common_slider_tail(Beatmap*, HitObjectCounts*, HitObject*, const unsigned char*,
                                    const unsigned char*, const unsigned char*) {
  return false;
}
#endif

}  // namespace tarn
