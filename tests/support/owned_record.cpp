/*
 * Gives a Beatmap output arrays of its own, on the heap or against guard pages, and works out how
 * large they should be. The constructor attaches the arrays and saves the result; reset returns to
 * that saved state and poisons the arrays again, so one record can serve several parses. The
 * lookups by ArrayId count along the record's array list, so the enum must keep that list's order.
 */
#include "support/owned_record.h"

#include <cstring>

#include "support/guard_pages.h"
#include "tarn/record_shape.hpp"

namespace tarn::test {

const char* name_of(ArrayId array) {
  static const char* const names[] = {
#define TARN_ARRAY_NAME(Name, snake, Element, Kind, ELEMENTS) #Name,
      TARN_RECORD_ARRAYS(TARN_ARRAY_NAME)
#undef TARN_ARRAY_NAME
  };
  return names[static_cast<int>(array)];
}

// Visits the arrays in order and keeps the address at position id; an id beyond the list would
// leave found null.
uint64_t& capacity_of(ArrayCapacities& caps, ArrayId id) {
  uint64_t* found = nullptr;
  int index = 0;
  visit_arrays([&](auto array) {
    if (index++ == static_cast<int>(id)) found = &array.capacity(caps);
  });
  return *found;
}

uint64_t capacity_of(const ArrayCapacities& caps, ArrayId array) {
  return capacity_of(const_cast<ArrayCapacities&>(caps), array);
}

ArrayCapacities capacities_for_input(InputSpan input) {
  // Starts at 1 for a last line without a newline. A CRLF counts as two, which only makes the
  // capacities larger.
  uint64_t lines = 1;
  uint64_t bars = 0;
  uint64_t commas = 0;
  for (std::size_t i = 0; i < input.length; ++i) {
    const unsigned char c = input.data[i];
    lines += c == '\n' || c == '\r';
    bars += c == '|';
    commas += c == ',';
  }
  // For "a|b,c" and a newline there are 2 lines, 1 bar and 1 comma, which gives five times 2, then
  // 3, 3 and 6.
  return {lines, lines, lines, lines, lines, bars + lines, bars + lines, commas + lines + 3};
}

ArrayCapacities capacities_of(const Beatmap& m) {
  ArrayCapacities caps;
  visit_arrays([&](auto array) { array.capacity(caps) = array.of(m).count; });
  return caps;
}

ArrayCapacities capacities_one_short(const ArrayCapacities& counts) {
  ArrayCapacities caps = counts;
  for (ArrayId array : kEveryArray) {
    uint64_t& c = capacity_of(caps, array);
    // Zero stays zero; subtracting from it would wrap to the largest 64-bit value.
    c -= c != 0;
  }
  return caps;
}

ArrayCapacities capacities_one_short(const ArrayCapacities& counts, ArrayId array) {
  ArrayCapacities caps = counts;
  uint64_t& c = capacity_of(caps, array);
  c -= c != 0;
  return caps;
}

void poison(void* data, std::size_t bytes) {
  if (bytes != 0) std::memset(data, kPoisonByte, bytes);
}

namespace {

// Exactly the capacity: a write past it shows under AddressSanitizer, or faults at the page.
template <typename T>
void attach(std::vector<std::shared_ptr<void>>& memory, OutArray<T>& out, uint64_t capacity,
            ArrayMemory where) {
  const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(T);
  unsigned char* data;
  if (where == ArrayMemory::Heap) {
    auto block = std::shared_ptr<unsigned char[]>(new unsigned char[bytes == 0 ? 1 : bytes]);
    data = block.get();
    // A shared_ptr<void> keeps the deleter it was made with, so heap blocks and mapped regions can
    // share one list and each is still released properly.
    memory.push_back(std::move(block));
  } else {
    auto region = std::make_shared<GuardedRegion>(bytes);
    data = region->place(bytes, where == ArrayMemory::GuardedBack ? Edge::Back : Edge::Front);
    memory.push_back(std::move(region));
  }
  out = {reinterpret_cast<T*>(data), capacity};
}

}  // namespace

OwnedRecord::OwnedRecord(const ArrayCapacities& caps, const Beatmap& preset, ArrayMemory where)
    : map(preset), capacities(caps) {
  visit_arrays([&](auto array) { attach(memory_, array.of(map), array.capacity(caps), where); });
  // Saved after attaching, so that the copy holds the array pointers as well as the preset.
  prepared_ = map;
  reset();
}

OwnedRecord::~OwnedRecord() = default;

void OwnedRecord::reset() {
  // Comes first because the poisoning below goes through the pointers in map, which a parse may
  // have changed. It covers the full capacity, not just the elements last written.
  map = prepared_;
  visit_arrays([&](auto array) {
    poison(array.of(map).data, array.capacity(capacities) * sizeof(*array.of(map).data));
  });
}

}  // namespace tarn::test
