#include "hitobjects/short_numbers.h"

#include "values/digit_chunk.h"
#include "values/exact_decimal.h"

namespace tarn {
namespace {

constexpr uint64_t kChunkScale[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A chunk of eight digits may be the start of a longer run, which the short readers leave alone.
bool run_goes_on(const unsigned char* p, const DigitChunk& chunk, const unsigned char* end) {
  const unsigned char* after = p + chunk.length;
  return chunk.length == 8 && after != end && is_digit(*after);
}

}  // namespace

const unsigned char* read_short_slides(const unsigned char* p, const unsigned char* end,
                                       int64_t* out) {
  const auto available = end - p;
  if (available < 2 || !is_digit(p[0])) return nullptr;
  if (p[1] == ',') {
    *out = p[0] - '0';
    return p + 1;
  }
  if (available < 3 || !is_digit(p[1]) || p[2] != ',') return nullptr;
  *out = (p[0] - '0') * 10 + (p[1] - '0');
  return p + 2;
}

const unsigned char* read_short_length(const unsigned char* p, const unsigned char* end,
                                       double* out, double limit) {
  const DigitChunk integer = read_digit_chunk(p, end);
  if (integer.length == 0 || run_goes_on(p, integer, end)) return nullptr;
  const unsigned char* q = p + integer.length;
  uint64_t mantissa = integer.value;
  uint32_t fraction_digits = 0;
  if (q != end && *q == '.') {
    ++q;
    const DigitChunk fraction = read_digit_chunk(q, end);
    if (run_goes_on(q, fraction, end)) return nullptr;
    mantissa = mantissa * kChunkScale[fraction.length] + fraction.value;
    fraction_digits = fraction.length;
    q += fraction.length;
  }
  if (q != end && *q != ',') return nullptr;
  if (mantissa > kLargestExactMantissa) return nullptr;
  // The general decimal reading: the exact mantissa, divided once by an exact power of ten.
  double value = static_cast<double>(mantissa);
  if (fraction_digits != 0) value /= kExactPowersOfTen[fraction_digits];
  if (!(value <= limit)) return nullptr;  // the general reader decides (and rejects)
  *out = value;
  return q;
}

}  // namespace tarn
