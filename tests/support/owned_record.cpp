#include "support/owned_record.h"

#include <cstring>

#include "support/guard_pages.h"

namespace tarn::test {

const char* name_of(ArrayId array) {
  static const char* const names[] = {"Breaks",        "ComboColours",   "TimingPoints",
                                      "HitObjects",    "Sliders",        "PathSegments",
                                      "ControlPoints", "VelocityPresets"};
  return names[static_cast<int>(array)];
}

uint64_t& capacity_of(ArrayCapacities& caps, ArrayId array) {
  switch (array) {
    case ArrayId::Breaks:
      return caps.breaks;
    case ArrayId::ComboColours:
      return caps.combo_colours;
    case ArrayId::TimingPoints:
      return caps.timing_points;
    case ArrayId::HitObjects:
      return caps.hit_objects;
    case ArrayId::Sliders:
      return caps.sliders;
    case ArrayId::PathSegments:
      return caps.path_segments;
    case ArrayId::ControlPoints:
      return caps.control_points;
    case ArrayId::VelocityPresets:
      break;
  }
  return caps.velocity_presets;
}

uint64_t capacity_of(const ArrayCapacities& caps, ArrayId array) {
  return capacity_of(const_cast<ArrayCapacities&>(caps), array);
}

ArrayCapacities capacities_for_input(InputSpan input) {
  uint64_t lines = 1;
  uint64_t bars = 0;
  uint64_t commas = 0;
  for (std::size_t i = 0; i < input.length; ++i) {
    const unsigned char c = input.data[i];
    lines += c == '\n' || c == '\r';
    bars += c == '|';
    commas += c == ',';
  }
  return {lines, lines, lines, lines, lines, bars + lines, bars + lines, commas + lines + 3};
}

ArrayCapacities capacities_of(const Beatmap& m) {
  return {m.Breaks.count,  m.ComboColours.count, m.TimingPoints.count,  m.HitObjects.count,
          m.Sliders.count, m.PathSegments.count, m.ControlPoints.count, m.VelocityPresets.count};
}

ArrayCapacities capacities_one_short(const ArrayCapacities& counts) {
  ArrayCapacities caps = counts;
  for (ArrayId array : kEveryArray) {
    uint64_t& c = capacity_of(caps, array);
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
  attach(memory_, map.Breaks, caps.breaks, where);
  attach(memory_, map.ComboColours, caps.combo_colours, where);
  attach(memory_, map.TimingPoints, caps.timing_points, where);
  attach(memory_, map.HitObjects, caps.hit_objects, where);
  attach(memory_, map.Sliders, caps.sliders, where);
  attach(memory_, map.PathSegments, caps.path_segments, where);
  attach(memory_, map.ControlPoints, caps.control_points, where);
  attach(memory_, map.VelocityPresets, caps.velocity_presets, where);
  prepared_ = map;
  reset();
}

OwnedRecord::~OwnedRecord() = default;

void OwnedRecord::reset() {
  map = prepared_;
  poison(map.Breaks.data, capacities.breaks * sizeof(BreakPeriod));
  poison(map.ComboColours.data, capacities.combo_colours * sizeof(ComboColour));
  poison(map.TimingPoints.data, capacities.timing_points * sizeof(TimingPoint));
  poison(map.HitObjects.data, capacities.hit_objects * sizeof(HitObject));
  poison(map.Sliders.data, capacities.sliders * sizeof(Slider));
  poison(map.PathSegments.data, capacities.path_segments * sizeof(PathSegment));
  poison(map.ControlPoints.data, capacities.control_points * sizeof(ControlPoint));
  poison(map.VelocityPresets.data, capacities.velocity_presets * sizeof(double));
}

}  // namespace tarn::test
