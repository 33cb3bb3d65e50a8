// The double-precision readers: the general conversion behind the format's rules for space and
// the plus sign, and the readers that try the decimal fast path first.
#include <cfloat>
#include <cmath>

#include "values/general_conversion.h"
#include "values/limits.h"
#include "values/reals.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

constexpr double kLargestFieldMagnitude = kMagnitudeLimitReal;

bool is_sign(unsigned char c) { return c == '+' || c == '-'; }

// The fast path where it applies, else the general conversion over the text from first (sign
// included). Returns the end of the number, or first.
const unsigned char* read_signed_real(const unsigned char* first, const unsigned char* last,
                                      double* out) {
  const unsigned char* digits = first;
  bool negative = false;
  if (first != last && is_sign(*first)) {
    negative = *first == '-';
    ++digits;
  }
  if (const unsigned char* end = DecimalFastPath::read(digits, last, negative, out)) return end;
  return parse_double_prefix(first, last, out);
}

}  // namespace

const unsigned char* parse_double_prefix(const unsigned char* first, const unsigned char* last,
                                         double* out) {
  const unsigned char* p = skip_blanks(first, last);
  if (p == last) return first;
  // The conversion itself takes only "-"; a single "+" may stand in its place.
  if (*p == '+') {
    if (p + 1 == last || is_sign(p[1])) return first;
    ++p;
  }
  const unsigned char* end = convert_general(p, last, out);
  return end ? end : first;
}

const unsigned char* parse_real_prefix(const unsigned char* first, const unsigned char* last,
                                       double* out) {
  return read_signed_real(first, last, out);
}

const unsigned char* parse_double_limited(const unsigned char* first, const unsigned char* last,
                                          double* out, double limit) {
  const unsigned char* start = skip_ascii_space(first, last);
  if (start == last) return first;
  double value = 0;
  const unsigned char* end = read_signed_real(start, last, &value);
  // The negated comparison also refuses NaN.
  if (end == start || !(std::fabs(value) <= limit)) return first;
  *out = value;
  return skip_ascii_space(end, last);
}

RealField parse_real_field(StrView view) {
  if (view.length == 0) return {false, 0.0};
  const unsigned char* first = view.data;
  const unsigned char* last = view_end(view);
  double value = 0;
  const unsigned char* end = read_signed_real(first, last, &value);
  if (end == first || !(std::fabs(value) <= DBL_MAX)) return {false, 0.0};
  if (skip_blanks(end, last) != last) return {false, 0.0};
  if (value < -kLargestFieldMagnitude || value > kLargestFieldMagnitude) return {false, 0.0};
  return {true, value};
}

}  // namespace tarn
