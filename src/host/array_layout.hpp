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
#include "tarn/record_shape.hpp"

namespace tarn::layout {

using pages::round_up;

template <typename T>
std::size_t bytes_for(uint64_t count, std::size_t align) {
  return round_up(static_cast<std::size_t>(count) * sizeof(T), align);
}

// Bytes every array of these capacities takes, alignment included.
inline std::size_t total_bytes(const Capacities& c, std::size_t align) {
  std::size_t total = 0;
  visit_arrays([&](auto array) {
    using Element = typename decltype(array)::Element;
    total += bytes_for<Element>(array.capacity(c), align);
  });
  return total;
}

// Points the record's arrays into memory at `base` (aligned to `align`, total_bytes long), each
// with its capacity.
inline void carve(std::byte* base, const Capacities& c, std::size_t align, Beatmap& r) {
  std::byte* next = base;
  visit_arrays([&](auto array) {
    using Element = typename decltype(array)::Element;
    array.of(r) = {reinterpret_cast<Element*>(next), array.capacity(c)};
    next += bytes_for<Element>(array.capacity(c), align);
  });
}

// The record as the engine is to receive it: the defaults, these arrays, counters at zero.
inline void prepare(Beatmap& r, const Beatmap& defaults, std::byte* base, const Capacities& c,
                    std::size_t align) {
  r = defaults;
  carve(base, c, align, r);
  visit_counters([&](auto counter) { counter.of(r) = 0; });
}

}  // namespace tarn::layout
