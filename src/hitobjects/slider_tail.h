// The slider part of a hit-object line: curve, control points (and path segments from format
// version 128), slides, length, edge sounds, edge sets and the hit sample.
#pragma once

#include <cstdint>

#include "hitobjects/hit_objects.h"
#include "simd/backend.h"
#include "tarn/engine.h"

namespace tarn {

// The letters of a curve type.
inline constexpr bool is_curve_letter(unsigned char c) {
  return c == 'B' || c == 'C' || c == 'L' || c == 'P';
}

// The largest slide count and pixel length a slider line may give; both readings check them.
inline constexpr int64_t kSlidesLimit = 9000;
inline constexpr double kSliderLengthLimit = 131072.0;

// read_slider_tail without the mask reading of the common lines first: what it falls back to.
bool read_slider_tail_with_shortcuts(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                                     const unsigned char* p, const unsigned char* end);

#if TARN_AVX2
// The common lines read from byte-class masks (slider_tail_masks.cpp); every other line is
// handed on to read_slider_tail_with_shortcuts from inside, so the common line costs one call.
bool read_slider_tail_from_masks(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                                 const unsigned char* p, const unsigned char* end,
                                 const unsigned char* readable_end);
// The same for a tail of at most 64 bytes with 64 bytes readable from its start: most tails.
bool read_one_window_slider_tail_from_masks(Beatmap* out, HitObjectCounts* counts,
                                            HitObject* object, const unsigned char* p,
                                            const unsigned char* end,
                                            const unsigned char* readable_end);
#endif

// The one entry of the slider reading. p: the curve letter (the byte after the "," that follows
// the hit sound); end: the line end; readable_end (at or past end): how far the bytes may be
// loaded, what follows the line included, so that the vector reading rarely needs to avoid the
// line's end. On success the control points, path segments and the Slider are stored, their
// counts raised, and SliderIndex and HitSample of object set. On failure returns false with every
// count as it was at entry.
inline bool read_slider_tail(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                             const unsigned char* p, const unsigned char* end,
                             [[maybe_unused]] const unsigned char* readable_end) {
#if TARN_AVX2
  if (end - p <= 64 && readable_end - p >= 64)
    return read_one_window_slider_tail_from_masks(out, counts, object, p, end, readable_end);
  return read_slider_tail_from_masks(out, counts, object, p, end, readable_end);
#else
  return read_slider_tail_with_shortcuts(out, counts, object, p, end);
#endif
}

// A tail whose line end is as far as its bytes may be read.
inline bool read_slider_tail(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                             const unsigned char* p, const unsigned char* end) {
  return read_slider_tail(out, counts, object, p, end, end);
}

// The same reading with every point and number through the general readers and every edge-set
// entry through the full validation. It gives the same results; it is kept to check that.
bool read_slider_tail_general(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                              const unsigned char* p, const unsigned char* end);

}  // namespace tarn
