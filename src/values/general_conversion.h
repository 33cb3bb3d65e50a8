// fast_float's decimal conversion with the format's rules for results out of range: a decimal
// too small for the type is accepted as a signed zero, one too large is refused, and the words
// inf and infinity are values, not overflows. Releases of fast_float differ here: some report
// out-of-range results with std::errc::result_out_of_range, older ones (3.9) return the zero or
// infinity with no error. Both are handled.
#pragma once

#include <cmath>
#include <limits>
#include <system_error>

#include <fast_float/fast_float.h>

namespace tarn {

// Whether the conversion's result stands. text_is_infinity_word: the text (after an optional
// "-") was one of the words inf or infinity, so an infinite value is what the text says.
template <typename T>
bool conversion_accepted(std::errc ec, T value, bool text_is_infinity_word) {
  if (ec == std::errc()) return text_is_infinity_word || !std::isinf(value);
  if (ec == std::errc::result_out_of_range) return value == T(0);
  return false;
}

inline bool starts_with_infinity_word(const unsigned char* first, const unsigned char* last) {
  if (first != last && *first == '-') ++first;
  return first != last && (*first | 0x20) == 'i';
}

// Converts the number at the start of [first, last) (an optional "-", no space, no "+"). Returns
// the position after it with *out set, or nullptr when the text is not a number or overflows.
template <typename T>
const unsigned char* convert_general(const unsigned char* first, const unsigned char* last,
                                     T* out) {
  // A release that reports out of range without writing the value leaves NaN here, which is
  // then refused rather than taken for an underflow.
  T value = std::numeric_limits<T>::quiet_NaN();
  const auto result = fast_float::from_chars(reinterpret_cast<const char*>(first),
                                             reinterpret_cast<const char*>(last), value);
  if (!conversion_accepted(result.ec, value, starts_with_infinity_word(first, last))) {
    return nullptr;
  }
  *out = value;
  return reinterpret_cast<const unsigned char*>(result.ptr);
}

}  // namespace tarn
