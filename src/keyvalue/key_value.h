// src/keyvalue/: the key/value sections and [Colours], with the field handlers and the key
// tables they use. A section reader: it may use text/, values/ and simd/, never another
// section's folder nor engine/.
//
// [General], [Editor], [Metadata] and [Difficulty]: lines of key, ":" and value.
#pragma once

#include <cstdint>

#include "tarn/engine.h"
#include "text/lines.h"

namespace tarn {

// What the key/value lines leave for the end step.
struct KeyValueState {
  bool approach_rate_accepted = false;
  double approach_rate = 0.0;  // last accepted ApproachRate
  bool velocity_presets_met = false;
  uint64_t velocity_preset_count = 0;  // running count of VelocityPresets
};

struct KeyValue {
  StrView key;
  StrView value;
  bool ok;
};

// Splits at the first ":" and trims both sides of Unicode space; ok is false without a ":".
KeyValue split_key_value(const unsigned char* first, const unsigned char* last);

// Handles one content line of a key/value section (the whole line, leading space included).
void parse_key_value_line(Beatmap* out, KeyValueState* state, Section section,
                          const unsigned char* first, const unsigned char* last);

}  // namespace tarn
