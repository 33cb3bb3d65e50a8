// The single-precision readers. Values are converted to float directly (never through double,
// which could round twice), so each holds the float nearest to its text.
#include <cmath>

#include "values/digit_chunk.h"
#include "values/exact_decimal.h"
#include "values/general_conversion.h"
#include "values/reals.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

constexpr float kFloatFieldLimit = 2147483648.0f;

// Short plain decimals, the shapes coordinates are written in: one to eight digits, optionally
// "." and one to eight more, ending the number (no further digit, point or exponent). An integer
// is converted from uint32 (rounded to nearest, ties to even); a fraction through the exact
// double (values/exact_decimal.h). Both give the float nearest to the text, as the general
// conversion does; anything else returns nullptr.
const unsigned char* read_short_decimal(const unsigned char* first, const unsigned char* last,
                                        bool negative, float* out) {
  const DigitChunk integer = read_digit_chunk(first, last);
  if (integer.length == 0) return nullptr;
  const unsigned char* end = first + integer.length;
  float value;
  if (end != last && *end == '.') {
    const DigitChunk fraction = read_digit_chunk(end + 1, last);
    if (fraction.length == 0) return nullptr;
    const uint64_t mantissa =
        uint64_t{integer.value} * kDigitChunkScale[fraction.length] + fraction.value;
    if (mantissa > kLargestExactMantissa ||
        !exact_decimal_to_float(mantissa, fraction.length, &value)) {
      return nullptr;
    }
    end += 1 + fraction.length;
  } else {
    value = static_cast<float>(integer.value);
  }
  if (end != last && (is_digit(*end) || *end == '.' || is_exponent_mark(*end))) return nullptr;
  *out = negative ? -value : value;
  return end;
}

}  // namespace

const unsigned char* parse_float_limited(const unsigned char* first, const unsigned char* last,
                                         float* out, float limit) {
  const unsigned char* p = skip_ascii_space(first, last);
  if (p == last) return first;
  // The conversion takes a "-" itself; a "+" is stepped over here.
  const unsigned char* number = p;
  bool negative = false;
  if (*p == '+') {
    if (p + 1 == last || p[1] == '+' || p[1] == '-') return first;
    number = ++p;
  } else if (*p == '-') {
    negative = true;
    ++p;
  }
  float value = 0;
  const unsigned char* end = read_short_decimal(p, last, negative, &value);
  if (!end) {
    end = convert_general(number, last, &value);
    if (!end || std::isnan(value)) return first;
  }
  if (!(std::fabs(value) <= limit)) return first;
  *out = value;
  return skip_ascii_space(end, last);
}

std::optional<float> parse_float_field(StrView view) {
  const unsigned char* first = view.data;
  const unsigned char* last = view_end(view);
  float value = 0;
  const unsigned char* end = parse_float_limited(first, last, &value, kFloatFieldLimit);
  if (end == first || skip_blanks(end, last) != last) return std::nullopt;
  return value;
}

RealField parse_rating(uint64_t length, const unsigned char* text) {
  const std::optional<float> value = parse_float_field(StrView{length, text});
  if (!value) return {false, 0.0};
  // Compared as a float; a negative zero passes through unchanged.
  if (*value < 0.0f) return {true, 0.0};
  if (*value > 10.0f) return {true, 10.0};
  return {true, static_cast<double>(*value)};
}

}  // namespace tarn
