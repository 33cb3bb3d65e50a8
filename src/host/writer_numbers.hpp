// Numbers as the writer writes them: the shortest text that the engine's readers turn back into
// the same value. The readers round decimal text correctly (to double, or to float for the fields
// read in single precision), so the shortest round-trip form of std::to_chars is that text.
#pragma once

#include <cstdint>
#include <string>

namespace tarn::writing {

void append_integer(std::string& out, int64_t value);
// Shortest form that reads back as this double ("100", "0.5", "1e-07").
void append_double(std::string& out, double value);
// Shortest form that reads back as this float.
void append_float(std::string& out, float value);
// A double holding a value read in single precision: the float's shortest form when the value is
// a float widened, else the double's (which then reads back rounded: the writer's check refuses).
void append_single(std::string& out, double value);

}  // namespace tarn::writing
