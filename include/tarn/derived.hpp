// Derived timing: what every hit object's timing and combo come to once the timing points, the
// [Difficulty] settings and the combo colours are taken into account. The engine stores each line
// as written (a slider's EndTime stays 0, inherited points keep their raw negative BeatLength,
// combos are only flags); this pass computes the rest, for all objects at once, from the record
// alone.
//
//   const tarn::ParsedBeatmap map = tarn::parse_file("song.osu");
//   const std::vector<tarn::DerivedObject> derived = tarn::derive_objects(map);
//   // derived[i] belongs to map.hit_objects()[i]
//
// Definition. Let t be an object's Time.
//  - Timing points are taken in time order, file order on equal times (a point whose Time is NaN
//    comes after every other and is never at or before any t).
//  - The timing point in effect at t is the last point at or before t; there is none when every
//    point is later than t. Kiai is bit 0 of its Effects (0 when there is no point in effect).
//  - The uninherited point in effect at t is the last uninherited point at or before t, else the
//    first uninherited point of the map. Its BeatLength is the beat length (ms per beat).
//  - The velocity multiplier at t comes from the timing point in effect: an inherited point with a
//    negative BeatLength b gives -100 / b limited to 0.1 .. 10; every other case (an uninherited
//    point, no point, a zero, positive or NaN BeatLength) gives 1.0. It is never NaN.
//  - One slide of a slider lasts  Length / (SliderMultiplier * 100 * velocity) * beat length  ms,
//    evaluated in that order; it ends at  Time + Slides * slide duration. Spinners and holds keep
//    the EndTime the engine stored; a circle ends at its Time.
//  - The first object starts combo 0; every later object whose NewCombo is set starts the next
//    combo. ComboNumber counts the objects of a combo from 1. The colour index starts at 0 and
//    advances by 1 + ComboOffset at each new combo after the first; it wraps at the number of
//    combo colours of the map. A map without [Colours] keeps the running count unwrapped
//    (0, 1, 2, ...), so a host can wrap it at the size of whatever colour list it uses. Every
//    kind takes part (spinners and holds too); the first object's ComboOffset is not used.
//
// Unusable inputs never divide by zero and never throw: the values they would decide are NaN and
// a bit of Flags says why, so a caller can filter on it:
//  - no uninherited point in the map, or one whose BeatLength is zero, negative, infinite or NaN:
//    BeatLength is NaN on every object that point would govern, and for sliders SlideDuration and
//    EndTime are NaN (NoUninheritedPoint, UnusableBeatLength);
//  - a SliderMultiplier that is zero, negative, infinite or NaN (the engine clamps any value a file
//    gives to 0.4 .. 3.6; a host default can still be anything): sliders' SlideDuration and
//    EndTime are NaN (UnusableSliderMultiplier);
//  - records not made by the engine may also hold a slider whose SliderIndex has no Slider, or a
//    Slider whose Length is negative or not finite (UnusableSlider), or values so large that the
//    duration or end time overflows (NonFiniteResult). The engine's records never do.
// A circle, spinner or hold keeps its EndTime whatever the flags say; only BeatLength may be NaN.
//
// Cost: one pass over the objects, merged with the timing points in time order; the values of a
// timing section are worked out once, when the first object in it is met. Points are sorted only
// when the file lists them out of order (usually a few neighbours swapped: an insertion sort).
// An object earlier than the one before it, or far ahead of it, is placed by binary search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tarn/beatmap_view.hpp"
#include "tarn/engine.h"
#include "tarn/export.hpp"

namespace tarn {

// The derived values of one hit object. A plain standard-layout record of fixed-width fields with
// a fixed layout (checked below), so that an array of them can be handed to other languages as is
// (for NumPy: one structured dtype of itemsize 64, fields at the offsets below). Integer fields
// are signed, so that indices compare and subtract without surprises in any language; timing
// point indices are 32-bit like the engine's own SliderIndex.
struct DerivedObject {
  // Index into the record's TimingPoints (file order) of the timing point in effect; -1 when
  // every point comes after the object.
  int32_t TimingPointIndex;
  // Index into TimingPoints of the uninherited point in effect; -1 when the map has none.
  int32_t UninheritedPointIndex;
  // Milliseconds per beat of the uninherited point in effect; NaN when unusable (see Flags).
  double BeatLength;
  // Slider velocity multiplier in effect, 0.1 to 10; 1.0 when no inherited point sets it.
  double SliderVelocity;
  // Milliseconds of one slide (sliders only; 0.0 for every other kind); NaN when unusable.
  double SlideDuration;
  // When the object ends: Time + Slides * SlideDuration for a slider, Time for a circle, the
  // record's EndTime for every other kind (spinners, holds). NaN for a slider whose duration is
  // unusable.
  double EndTime;
  // Which combo the object belongs to, from 0.
  int64_t ComboIndex;
  // Index into the map's combo colours (wrapped); unwrapped when the map has none.
  int64_t ComboColourIndex;
  // Position of the object within its combo, from 1.
  int32_t ComboNumber;
  // Why a value above is NaN: a set of the bits below; 0 when every value is usable.
  uint16_t Flags;
  // 1 when the timing point in effect has kiai time on (bit 0 of Effects), else 0.
  uint8_t Kiai;
  // Always 0: keeps the record's bytes fully defined.
  uint8_t Padding;

  // Bits of Flags. The first two make BeatLength NaN (on every kind); every bit makes a slider's
  // SlideDuration and EndTime NaN.
  // The map has no uninherited timing point.
  static constexpr uint16_t NoUninheritedPoint = 1u << 0;
  // The uninherited point in effect has a zero, negative, infinite or NaN BeatLength.
  static constexpr uint16_t UnusableBeatLength = 1u << 1;
  // SliderMultiplier is zero, negative, infinite or NaN (sliders only).
  static constexpr uint16_t UnusableSliderMultiplier = 1u << 2;
  // SliderIndex names no Slider, or its Length is negative or not finite (sliders only; never in
  // the engine's records).
  static constexpr uint16_t UnusableSlider = 1u << 3;
  // The duration or end time came out infinite or NaN from usable inputs: an object Time that is
  // not finite, or magnitudes beyond double range (sliders only; never in the engine's records).
  static constexpr uint16_t NonFiniteResult = 1u << 4;
};

struct DerivedFlagName {
  uint16_t bit;
  std::string_view name;
};
// Every bit of DerivedObject::Flags with its name, in bit order.
inline constexpr std::array<DerivedFlagName, 5> kDerivedFlagNames{{
    {DerivedObject::NoUninheritedPoint, "NoUninheritedPoint"},
    {DerivedObject::UnusableBeatLength, "UnusableBeatLength"},
    {DerivedObject::UnusableSliderMultiplier, "UnusableSliderMultiplier"},
    {DerivedObject::UnusableSlider, "UnusableSlider"},
    {DerivedObject::NonFiniteResult, "NonFiniteResult"},
}};

static_assert(std::is_standard_layout_v<DerivedObject> &&
              std::is_trivially_copyable_v<DerivedObject>);
static_assert(sizeof(DerivedObject) == 64, "DerivedObject layout");
static_assert(offsetof(DerivedObject, BeatLength) == 8, "DerivedObject layout");
static_assert(offsetof(DerivedObject, EndTime) == 32, "DerivedObject layout");
static_assert(offsetof(DerivedObject, ComboIndex) == 40, "DerivedObject layout");
static_assert(offsetof(DerivedObject, ComboColourIndex) == 48, "DerivedObject layout");
static_assert(offsetof(DerivedObject, ComboNumber) == 56, "DerivedObject layout");
static_assert(offsetof(DerivedObject, Flags) == 60, "DerivedObject layout");
static_assert(offsetof(DerivedObject, Kiai) == 62, "DerivedObject layout");

// The derived values of every hit object of `map`, element i for HitObjects element i.
// A record with 2^31 or more timing points or hit objects (gigabytes of text) does not fit the
// 32-bit fields and is refused with std::length_error.
TARN_API std::vector<DerivedObject> derive_objects(const Beatmap& map);

// The same, written into caller memory (for example an array another language owns). `out` must
// hold exactly one element per hit object; otherwise std::invalid_argument is thrown and nothing
// is written.
TARN_API void derive_objects(const Beatmap& map, std::span<DerivedObject> out);

// The same for a parse result (a ParsedBeatmap, or a view from a Parser).
TARN_API std::vector<DerivedObject> derive_objects(const BeatmapView& map);
TARN_API void derive_objects(const BeatmapView& map, std::span<DerivedObject> out);

}  // namespace tarn
