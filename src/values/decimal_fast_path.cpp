// Short plain decimals without the general conversion. With at most 18 digits the mantissa fits
// 64 bits; the exact-decimal rule (values/exact_decimal.h) then gives the correctly rounded value
// in one division, the same as fast_float's.
#include "values/digit_chunk.h"
#include "values/exact_decimal.h"
#include "values/reals.h"

namespace tarn {
namespace {

constexpr int kLargestDigitCount = 18;

// Appends the run of digits at p to the mantissa, eight at a time. False when the total digit
// count passes the limit (the general route must take over).
[[gnu::always_inline]] inline bool take_digit_run(const unsigned char*& p,
                                                  const unsigned char* last, uint64_t& mantissa,
                                                  int& digit_count, int& run_length) {
  for (;;) {
    const DigitChunk chunk = read_digit_chunk(p, last);
    if (chunk.length == 0) return true;
    digit_count += static_cast<int>(chunk.length);
    if (digit_count > kLargestDigitCount) return false;
    mantissa = mantissa * kDigitChunkScale[chunk.length] + chunk.value;
    p += chunk.length;
    run_length += static_cast<int>(chunk.length);
    if (chunk.length < 8) return true;
  }
}

}  // namespace

const unsigned char* DecimalFastPath::read(const unsigned char* first, const unsigned char* last,
                                           bool negative, double* out) {
  const unsigned char* p = first;
  uint64_t mantissa = 0;
  int digit_count = 0;
  int integer_digits = 0;
  int fraction_digits = 0;
  if (!take_digit_run(p, last, mantissa, digit_count, integer_digits)) return nullptr;
  if (p != last && *p == '.') {
    ++p;
    if (!take_digit_run(p, last, mantissa, digit_count, fraction_digits)) return nullptr;
  }
  if (digit_count == 0) return nullptr;  // ".", a sign alone, a word: not ours to judge
  if (p != last && is_exponent_mark(*p)) return nullptr;
  if (mantissa > kLargestExactMantissa) return nullptr;
  double value = static_cast<double>(mantissa);
  if (fraction_digits != 0) value /= kExactPowersOfTen[fraction_digits];
  *out = negative ? -value : value;
  return p;
}

}  // namespace tarn
