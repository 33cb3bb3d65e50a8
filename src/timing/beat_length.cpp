#include "timing/beat_length.h"

#include <limits>

#include "values/limits.h"
#include "values/reals.h"
#include "values/whitespace.h"

namespace tarn {

namespace {

inline bool is_nan_word(const unsigned char* p) {
  return (p[0] | 0x20) == 'n' && (p[1] | 0x20) == 'a' && (p[2] | 0x20) == 'n';
}

}  // namespace

const unsigned char* parse_beat_length(const unsigned char* first, const unsigned char* last,
                                       double* out) {
  const unsigned char* p = skip_ascii_space(first, last);
  if (p == last) return first;
  if (*p == '+' || *p == '-') ++p;
  // Inherited points may carry "nan"; its sign is dropped and no limit applies to it.
  if (last - p >= 3 && is_nan_word(p)) {
    *out = std::numeric_limits<double>::quiet_NaN();
    return skip_ascii_space(p + 3, last);
  }
  return parse_double_limited(first, last, out, kMagnitudeLimitReal);
}

}  // namespace tarn
