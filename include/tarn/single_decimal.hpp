// Single-precision fields as people write them. The record widens such a field's float to a
// double (5.3 is held as 5.300000190734863); shown as that double it no longer equals the text it
// came from. The float's shortest decimal (the fewest digits that read back as the same float),
// read as a double, is what the file most likely said and compares equal to it.
#pragma once

#include <charconv>
#include <cmath>

namespace tarn {

// The double nearest to the shortest decimal of `value`.
inline double shortest_decimal(float value) noexcept {
  // Whole numbers (most positions, sizes and rates) are exact in both widths.
  if (!std::isfinite(value) || value == std::trunc(value)) return static_cast<double>(value);
  char digits[48];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  double out = static_cast<double>(value);
  std::from_chars(digits, written.ptr, out);
  return out;
}

// The same for a widened field: a double that is not exactly a float (a caller's own default)
// is left as it is.
inline double shortest_decimal_of_widened(double widened) noexcept {
  const float narrow = static_cast<float>(widened);
  if (static_cast<double>(narrow) != widened) return widened;
  return shortest_decimal(narrow);
}

}  // namespace tarn
