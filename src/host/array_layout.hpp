// Where a record's output arrays go in one piece of memory: consecutive, each starting on an
// `align` boundary, in record order. The owning results carve them from one cached block (64-byte
// alignment); tarn::Parser from a reservation, page-aligned, so that the pages an array touches
// are those its elements fill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pages.hpp"
#include "tarn/capacity.hpp"
#include "tarn/engine.h"

namespace tarn::layout {

using pages::round_up;

template <typename T>
std::size_t bytes_for(uint64_t count, std::size_t align) {
  return round_up(static_cast<std::size_t>(count) * sizeof(T), align);
}

// Bytes every array of these capacities takes, alignment included.
inline std::size_t total_bytes(const Capacities& c, std::size_t align) {
  return bytes_for<BreakPeriod>(c.breaks, align) + bytes_for<ComboColour>(c.combo_colours, align) +
         bytes_for<TimingPoint>(c.timing_points, align) +
         bytes_for<HitObject>(c.hit_objects, align) + bytes_for<Slider>(c.sliders, align) +
         bytes_for<PathSegment>(c.path_segments, align) +
         bytes_for<ControlPoint>(c.control_points, align) +
         bytes_for<double>(c.velocity_presets, align);
}

// Points the record's arrays into memory at `base` (aligned to `align`, total_bytes long), each
// with its capacity.
inline void carve(std::byte* base, const Capacities& c, std::size_t align, Beatmap& r) {
  std::byte* next = base;
  const auto take = [&next, align]<typename T>(OutArray<T>& array, uint64_t capacity) {
    array = {reinterpret_cast<T*>(next), capacity};
    next += bytes_for<T>(capacity, align);
  };
  take(r.Breaks, c.breaks);
  take(r.ComboColours, c.combo_colours);
  take(r.TimingPoints, c.timing_points);
  take(r.HitObjects, c.hit_objects);
  take(r.Sliders, c.sliders);
  take(r.PathSegments, c.path_segments);
  take(r.ControlPoints, c.control_points);
  take(r.VelocityPresets, c.velocity_presets);
}

// The record as the engine is to receive it: the defaults, these arrays, counters at zero.
inline void prepare(Beatmap& r, const Beatmap& defaults, std::byte* base, const Capacities& c,
                    std::size_t align) {
  r = defaults;
  carve(base, c, align, r);
  r.HitObjectFastPathCount = 0;
  r.HitObjectGeneralPathCount = 0;
  r.ErrorCount = 0;
  r.UnhandledEventCount = 0;
}

}  // namespace tarn::layout
