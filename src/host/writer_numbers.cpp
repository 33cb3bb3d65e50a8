#include "writer_numbers.hpp"

#include <charconv>
#include <cmath>

namespace tarn::writing {

namespace {

template <typename T>
void append_chars(std::string& out, T value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

// Whole numbers (nearly every position and time) are written by the integer path, which is many
// times cheaper than the shortest-form search and gives the same digits; -0 keeps its sign.
template <typename T>
bool whole(T value) {
  return std::fabs(value) < T(1e15) && value == std::trunc(value) &&
         !(value == 0 && std::signbit(value));
}

void append_integer(std::string& out, int64_t value) { append_chars(out, value); }
void append_double(std::string& out, double value) {
  if (whole(value))
    append_chars(out, static_cast<int64_t>(value));
  else
    append_chars(out, value);
}
void append_float(std::string& out, float value) {
  if (whole(value))
    append_chars(out, static_cast<int64_t>(value));
  else
    append_chars(out, value);
}

void append_single(std::string& out, double value) {
  const auto narrow = static_cast<float>(value);
  if (static_cast<double>(narrow) == value)
    append_float(out, narrow);
  else
    append_double(out, value);
}

}  // namespace tarn::writing
