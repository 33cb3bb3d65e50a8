// Decimal real numbers. Every primitive takes [first, last), never reads at or past last, and
// returns the position after what it consumed, or first when it rejects (outputs are meaningful
// only after success). The general conversion is fast_float's; the wrappers add the format's rules
// for leading space, the plus sign, out-of-range results and not-a-number.
#pragma once

#include <cstdint>
#include <optional>

#include "tarn/engine.h"

namespace tarn {

// Short plain decimals (at most 18 digits, mantissa at most 2^53, no exponent) converted without
// the general conversion; the value is always the one the general conversion would give.
struct DecimalFastPath {
  // first: the text after an optional sign. Returns the position after the number with *out set,
  // or nullptr when the general route must be taken.
  static const unsigned char* read(const unsigned char* first, const unsigned char* last,
                                   bool negative, double* out);
};

// Skips blanks, applies the plus-sign rule, runs the general double conversion. Underflow gives
// a signed zero; overflow to infinity fails; inf and nan words are accepted.
const unsigned char* parse_double_prefix(const unsigned char* first, const unsigned char* last,
                                         double* out);

// Optional sign, then DecimalFastPath, else parse_double_prefix over the whole text.
const unsigned char* parse_real_prefix(const unsigned char* first, const unsigned char* last,
                                       double* out);

// ASCII space, a number whose magnitude is at most limit (NaN fails), ASCII space.
const unsigned char* parse_double_limited(const unsigned char* first, const unsigned char* last,
                                          double* out, double limit);

// Single precision: ASCII space, a number whose magnitude after rounding to float is at most
// limit (NaN and overflow fail), ASCII space.
const unsigned char* parse_float_limited(const unsigned char* first, const unsigned char* last,
                                         float* out, float limit);

struct RealField {
  bool ok;
  double value;  // 0 when !ok
};

// The whole view is one finite number within -2147483647 to 2147483647, blanks allowed after it.
RealField parse_real_field(StrView view);

// The whole view is one single-precision number (limit 2147483648), ASCII space around it.
std::optional<float> parse_float_field(StrView view);

// parse_float_field clamped to 0 to 10 and widened; the ApproachRate reader.
RealField parse_rating(uint64_t length, const unsigned char* text);

}  // namespace tarn
