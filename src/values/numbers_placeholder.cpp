// Placeholder until the number readers are written: every number is rejected.
#include "values/integers.h"
#include "values/reals.h"

namespace tarn {

// Returning first is the failure signal; the output is left unwritten, so the caller's variable
// keeps its earlier value.
const unsigned char* parse_int_prefix(const unsigned char* first, const unsigned char*, int64_t*) {
  return first;
}
std::optional<int32_t> parse_int_field(StrView) { return std::nullopt; }

// Failure is nullptr here, not first, so a caller that tested against first would take this for
// success.
const unsigned char* DecimalFastPath::read(const unsigned char*, const unsigned char*, bool,
                                           double*) {
  return nullptr;
}
const unsigned char* parse_double_prefix(const unsigned char* first, const unsigned char*,
                                         double*) {
  return first;
}
const unsigned char* parse_real_prefix(const unsigned char* first, const unsigned char*, double*) {
  return first;
}
const unsigned char* parse_double_limited(const unsigned char* first, const unsigned char*,
                                          double*, double) {
  return first;
}
const unsigned char* parse_float_limited(const unsigned char* first, const unsigned char*, float*,
                                         float) {
  return first;
}
// The value is 0.0 to keep RealField's rule for a failed read.
RealField parse_real_field(StrView) { return {false, 0.0}; }
std::optional<float> parse_float_field(StrView) { return std::nullopt; }
// Rejected outright, with no clamp to 0 to 10: a text of 12 gives ok false, not 10.
RealField parse_rating(uint64_t, const unsigned char*) { return {false, 0.0}; }

}  // namespace tarn
