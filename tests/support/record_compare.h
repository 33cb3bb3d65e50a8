// Record checks shared by the reliability tests and the fuzz targets: field-by-field comparison
// of two records, the invariants every record must satisfy after a call, and records whose arrays
// are owned and poisoned so that untouched elements can be recognised afterwards.
//
// Free of GoogleTest: every check returns a text describing what is wrong, empty when all is well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tarn/engine.h"

namespace tarn::test {

// An input as one parse call saw it: views are compared by their offset from data.
struct InputSpan {
  const unsigned char* data;
  std::size_t length;
};

// Every field, every stored element and every view (offset into its input and length) of two
// records, the fast/general path counters excepted. Elements are compared field by field (the
// element records contain padding) and reals by their bits (NaN payloads and signed zeros count).
// Views that do not point into the input (the caller's presets) must hold the same pointer.
std::string compare_records(const Beatmap& a, InputSpan input_a, const Beatmap& b,
                            InputSpan input_b);

struct ArrayCapacities {
  uint64_t breaks = 0;
  uint64_t combo_colours = 0;
  uint64_t timing_points = 0;
  uint64_t hit_objects = 0;
  uint64_t sliders = 0;
  uint64_t path_segments = 0;
  uint64_t control_points = 0;
  uint64_t velocity_presets = 0;
};

// Capacities this input cannot fill: one element per line for the arrays filled line by line,
// one per "|" or "," (plus one per line) for control points, path segments and velocity presets.
ArrayCapacities capacities_for_input(InputSpan input);

// One less than each count stored (0 stays 0): the next parse finds every used array full one
// element early, which exercises every writer's full-array rule.
ArrayCapacities capacities_one_short(const Beatmap& parsed);

// The capacities the record held on entry, read back from its count words.
ArrayCapacities capacities_of(const Beatmap& prepared);

// A host's record with recognisable defaults: every view points at one static text outside any
// input, reals and integers hold odd values, counters start at 0. Arrays are left empty.
Beatmap sentinel_preset(int32_t format_version = 14);

// The byte written into every array element before a parse; elements at or past the count must
// still hold it afterwards.
constexpr unsigned char kPoisonByte = 0xA5;

// A record whose arrays are owned vectors of exactly the requested capacity, poisoned.
struct OwnedRecord {
  Beatmap map{};
  std::vector<BreakPeriod> breaks;
  std::vector<ComboColour> combo_colours;
  std::vector<TimingPoint> timing_points;
  std::vector<HitObject> hit_objects;
  std::vector<Slider> sliders;
  std::vector<PathSegment> path_segments;
  std::vector<ControlPoint> control_points;
  std::vector<double> velocity_presets;
  ArrayCapacities capacities;

  OwnedRecord(const ArrayCapacities& caps, const Beatmap& preset);
  OwnedRecord(const OwnedRecord&) = delete;
  OwnedRecord& operator=(const OwnedRecord&) = delete;
};

// Fills bytes bytes at data with kPoisonByte.
void poison(void* data, std::size_t bytes);

// What breaks the promises of one call: a count above its capacity, an element past the count
// that was written (in the arrays filled whole line by line), a view written outside the input (views equal to the preset's are the
// caller's), or stored elements that contradict each other (slider and point indexes, ranges of
// stored fields). caps are the capacities on entry; preset is the record as prepared.
std::string check_invariants(const Beatmap& map, InputSpan input, const ArrayCapacities& caps,
                             const Beatmap& preset);

}  // namespace tarn::test
