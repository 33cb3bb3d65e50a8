#include "hitobjects/hit_sample.h"

#include <cstdint>

#include "simd/scan.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The field-by-field reading: optional ASCII space, optional sign, digits (value at most
// 2147483647, whatever the sign), optional ASCII space, then ":" or the end of the text.
bool check_hit_sample_fields(const unsigned char* p, const unsigned char* last, int field_limit) {
  int colons = 0;
  for (;;) {
    p = skip_ascii_space(p, last);
    if (p == last) return false;  // an empty field, such as a trailing ":" below the limit
    if (*p == '+' || *p == '-') ++p;
    const unsigned char* digits = p;
    uint64_t value = 0;
    for (; p != last && is_digit(*p); ++p) {
      value = value * 10 + static_cast<uint64_t>(*p - '0');
      // Checked per digit, so the accumulator never comes near overflowing.
      if (value > 2147483647u) return false;
    }
    if (p == digits) return false;
    p = skip_ascii_space(p, last);
    if (p == last) return colons >= 1;
    if (*p != ':') return false;
    if (++colons == field_limit) return true;
    ++p;
  }
}

}  // namespace

bool is_four_digit_colon_pairs(const unsigned char* p) {
  for (int i = 0; i < 8; i += 2) {
    if (!is_digit(p[i]) || p[i + 1] != ':') return false;
  }
  return true;
}

bool check_hit_sample(StrView text, int field_limit) {
  const unsigned char* first = text.data;
  const uint64_t n = text.length;
  if (n == 0) return true;
  // The common shapes "d:d" and "d:d:d:d:..." pass without the field reading.
  if (n == 3 && is_digit(first[0]) && first[1] == ':' && is_digit(first[2])) return true;
  if (n >= 8 && is_four_digit_colon_pairs(first)) return true;
  return check_hit_sample_fields(first, first + n, field_limit);
}

CutHitSample cut_hit_sample(const unsigned char* first, const unsigned char* last) {
  if (last - first == 8 && is_four_digit_colon_pairs(first)) return {true, make_view(first, last)};
  const StrView text = make_view(first, simd::find_byte(first, last, ','));
  return {check_hit_sample(text, 4), text};
}

}  // namespace tarn
