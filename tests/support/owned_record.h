// The one record that owns its output arrays, for every suite: unit suites (through Parsed), the
// reliability suites, the host's reference parse and the fuzz targets. Its arrays are exactly as
// long as their capacity and poisoned, so that a write past the capacity shows (under
// AddressSanitizer on the heap, or at once against a guard page) and untouched elements can be
// recognised afterwards.
//
// Free of GoogleTest and of the engine's internals: only the C ABI record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tarn/capacity.hpp"
#include "tarn/engine.h"
#include "tarn/record_table.h"

namespace tarn::test {

// An input as one parse call saw it: views are compared by their offset from data.
struct InputSpan {
  const unsigned char* data;
  std::size_t length;
};

// One capacity per output array, in record order (tarn/record_table.h).
using ArrayCapacities = Capacities;

// The output arrays, in record order, to walk them one at a time.
enum class ArrayId {
#define TARN_ARRAY_ID(Name, snake, Element, Kind, ELEMENTS) Name,
  TARN_RECORD_ARRAYS(TARN_ARRAY_ID)
#undef TARN_ARRAY_ID
};
inline constexpr ArrayId kEveryArray[] = {
#define TARN_ARRAY_ID(Name, snake, Element, Kind, ELEMENTS) ArrayId::Name,
    TARN_RECORD_ARRAYS(TARN_ARRAY_ID)
#undef TARN_ARRAY_ID
};
const char* name_of(ArrayId array);
uint64_t& capacity_of(ArrayCapacities& caps, ArrayId array);
uint64_t capacity_of(const ArrayCapacities& caps, ArrayId array);

// Capacities this input cannot fill: one element per line for the arrays filled line by line,
// one per "|" or "," (plus one per line) for control points, path segments and velocity presets.
ArrayCapacities capacities_for_input(InputSpan input);

// The capacities the record held on entry, read back from its count words.
ArrayCapacities capacities_of(const Beatmap& prepared);

// One less than each count stored (0 stays 0): the next parse finds every used array full one
// element early, which exercises every writer's full-array rule.
ArrayCapacities capacities_one_short(const ArrayCapacities& counts);
inline ArrayCapacities capacities_one_short(const Beatmap& parsed) {
  return capacities_one_short(capacities_of(parsed));
}

// The counts stored, each exactly enough, but `array` one short (a count of 0 stays 0). Shrinking
// one array at a time shows a writer that stores into one array without checking the room of
// another (a slider stored without room for its hit object), which shrinking all at once hides.
ArrayCapacities capacities_one_short(const ArrayCapacities& counts, ArrayId array);
inline ArrayCapacities capacities_one_short(const Beatmap& parsed, ArrayId array) {
  return capacities_one_short(capacities_of(parsed), array);
}

// The byte written into every array element before a parse; elements at or past the count must
// still hold it afterwards.
constexpr unsigned char kPoisonByte = 0xA5;

// Fills bytes bytes at data with kPoisonByte.
void poison(void* data, std::size_t bytes);

// Where the arrays of an OwnedRecord live: on the heap, or each in pages of its own whose last
// (Back) or first (Front) byte touches an unmapped page.
enum class ArrayMemory { Heap, GuardedBack, GuardedFront };

class OwnedRecord {
 public:
  OwnedRecord(const ArrayCapacities& caps, const Beatmap& preset,
              ArrayMemory memory = ArrayMemory::Heap);
  OwnedRecord(OwnedRecord&&) noexcept = default;
  OwnedRecord& operator=(OwnedRecord&&) noexcept = default;
  ~OwnedRecord();

  // Back to the state after construction: the preset, the capacities, poisoned arrays.
  void reset();

  Beatmap map{};
  ArrayCapacities capacities;

  // The elements stored (after a parse), by the record's array names.
#define TARN_STORED(Name, snake, Element, Kind, ELEMENTS) \
  std::span<const Element> Name() const { return stored(map.Name); }
  TARN_RECORD_ARRAYS(TARN_STORED)
#undef TARN_STORED

 private:
  template <typename T>
  static std::span<const T> stored(const OutArray<T>& a) {
    return {a.data, static_cast<std::size_t>(a.count)};
  }

  Beatmap prepared_{};
  // One block per array: heap bytes or a guarded region.
  std::vector<std::shared_ptr<void>> memory_;
};

}  // namespace tarn::test
