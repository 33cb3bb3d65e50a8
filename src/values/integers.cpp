/*
 * Turns decimal text into an integer by building an unsigned magnitude digit by digit and applying
 * the sign last. parse_int_field runs parse_int_prefix on a whole view, then requires that only
 * blanks remain.
 */
#include "values/integers.h"

#include "values/digit_chunk.h"
#include "values/limits.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

// Times ten this is 18446744073709551610, five below the 64-bit maximum, so a last digit of 5
// still fits and 6 does not.
constexpr uint64_t kLargestBeforeMultiply = 0x1999999999999999ull;  // (2^64 - 1) / 10
constexpr uint64_t kLargestMagnitude = kMagnitudeLimit;

}  // namespace

const unsigned char* parse_int_prefix(const unsigned char* first, const unsigned char* last,
                                      int64_t* out) {
  const unsigned char* p = skip_ascii_space(first, last);
  if (p == last) return first;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') {
    if (++p == last) return first;
  }
  const unsigned char* digits = p;
  uint64_t magnitude = 0;
  for (; p != last && is_digit(*p); ++p) {
    const unsigned digit = *p - '0';
    // Checked before the multiply so the 64-bit accumulator never wraps.
    if (magnitude > kLargestBeforeMultiply || (magnitude == kLargestBeforeMultiply && digit > 5)) {
      return first;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (p == digits || magnitude > kLargestMagnitude) return first;
  const auto value = static_cast<int64_t>(magnitude);
  *out = negative ? -value : value;
  return skip_ascii_space(p, last);
}

std::optional<int32_t> parse_int_field(StrView view) {
  const unsigned char* first = view.data;
  const unsigned char* last = view_end(view);
  int64_t value = 0;
  const unsigned char* end = parse_int_prefix(first, last, &value);
  // Success consumes at least one digit, so end equal to first can only mean failure, an empty
  // view included.
  if (end == first || skip_blanks(end, last) != last) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace tarn
