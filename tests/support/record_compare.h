// Record checks shared by the reliability tests, the host tests and the fuzz targets:
// field-by-field comparison of two records, and the invariants every record must satisfy after a
// call.
//
// Free of GoogleTest: every check returns a text describing what is wrong, empty when all is well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/owned_record.h"
#include "support/same_bits.h"
#include "tarn/engine.h"

namespace tarn::test {

// How views into the two inputs are compared: by offset and length (the same input), or by the
// bytes they show (the same file written with other line ends, where offsets move).
enum class Views { ByOffset, ByText };

// Every field, every stored element and every view of two records, the fast/general path
// counters excepted. Elements are compared field by field (the element records contain padding)
// and reals by their bits (NaN payloads and signed zeros count). Views that do not point into the
// input (the caller's presets) must hold the same pointer.
std::string compare_records(const Beatmap& a, InputSpan input_a, const Beatmap& b,
                            InputSpan input_b, Views views = Views::ByOffset);

// A host's record with recognisable defaults: every view points at one static text outside any
// input, reals and integers hold odd values, counters start at 0. Arrays are left empty.
Beatmap sentinel_preset(int32_t format_version = 14);

// What breaks the promises of one call: a count above its capacity, an element past the count
// that was written (in the arrays filled whole line by line), a view written outside the input
// (views equal to the preset's are the caller's), or stored elements that contradict each other
// (slider and point indexes, ranges of stored fields). caps are the capacities on entry; preset is
// the record as prepared.
std::string check_invariants(const Beatmap& map, InputSpan input, const ArrayCapacities& caps,
                             const Beatmap& preset);

}  // namespace tarn::test
