#include "writer_numbers.hpp"

#include <charconv>
#include <cmath>

namespace tarn::writing {

namespace {

template <typename T>
char* put_chars(char* p, T value) {
  return std::to_chars(p, p + kNumberRoom, value).ptr;
}

// Whole numbers (nearly every position and time) are written by the integer path, which is many
// times cheaper than the shortest-form search and gives the same digits; -0 keeps its sign.
template <typename T>
bool whole(T value) {
  return std::fabs(value) < T(1e15) && value == std::trunc(value) &&
         !(value == 0 && std::signbit(value));
}

}  // namespace

// Most values are whole and well within 32 bits: one conversion tells, without the rounding calls
// of whole(). The digits are those of the 64-bit path.
template <typename T>
bool small_whole(T value, int32_t& whole_value) {
  if (!(std::fabs(value) < T(2147483647))) return false;
  whole_value = static_cast<int32_t>(value);
  return static_cast<T>(whole_value) == value && !(whole_value == 0 && std::signbit(value));
}

template <typename T>
char* put_real(char* p, T value) {
  if (int32_t i; small_whole(value, i)) return put_chars(p, i);
  return whole(value) ? put_chars(p, static_cast<int64_t>(value)) : put_chars(p, value);
}

char* put_integer(char* p, int64_t value) { return put_chars(p, value); }
char* put_double(char* p, double value) { return put_real(p, value); }
char* put_float(char* p, float value) { return put_real(p, value); }

void append_integer(std::string& out, int64_t value) { Appender(out).integer(value); }
void append_double(std::string& out, double value) { Appender(out).real(value); }
void append_float(std::string& out, float value) { Appender(out).real(value); }

void append_single(std::string& out, double value) {
  const auto narrow = static_cast<float>(value);
  if (static_cast<double>(narrow) == value)
    append_float(out, narrow);
  else
    append_double(out, value);
}

}  // namespace tarn::writing
