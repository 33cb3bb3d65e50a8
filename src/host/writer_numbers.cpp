#include "writer_numbers.hpp"

#include <charconv>

namespace tarn::writing {

namespace {

template <typename T>
void append_chars(std::string& out, T value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

void append_integer(std::string& out, int64_t value) { append_chars(out, value); }
void append_double(std::string& out, double value) { append_chars(out, value); }
void append_float(std::string& out, float value) { append_chars(out, value); }

void append_single(std::string& out, double value) {
  const auto narrow = static_cast<float>(value);
  if (static_cast<double>(narrow) == value)
    append_chars(out, narrow);
  else
    append_chars(out, value);
}

}  // namespace tarn::writing
