#include "hitobjects/hit_sample.h"

#include <bit>
#include <cstdint>

#include "simd/backend.h"
#include "simd/block.h"
#include "simd/scan.h"
#include "simd/splat.h"
#include "values/digit_chunk.h"
#include "values/limits.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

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
      if (value > kMagnitudeLimit) return false;
    }
    if (p == digits) return false;
    p = skip_ascii_space(p, last);
    if (p == last) return colons >= 1;
    if (*p != ':') return false;
    if (++colons == field_limit) return true;
    ++p;
  }
}

#if TARN_AVX2
// Byte classes of the first 16 bytes of a range of 8 or more: bit i for byte i, none at or past
// the range end. Below 16 bytes the 8 at the start and the 8 at the end are loaded and their masks
// overlaid, so nothing outside the range is read.
struct SampleClasses {
  uint32_t digits;
  uint32_t colons;
  uint32_t commas;
};

SampleClasses classify_sample(const unsigned char* first, uint64_t n) {
  __m128i v;
  if (n >= 16) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
  } else {
    v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first + n - 8)));
  }
  const auto fold = [n](uint32_t bits) {
    if (n >= 16) return bits;
    return (bits & 0xFFu) | (bits >> 8) << (n - 8);
  };
  using simd::Splat;
  return SampleClasses{fold(simd::digit_mask(v)), fold(simd::byte_mask(v, Splat::Colon)),
                       fold(simd::byte_mask(v, Splat::Comma))};
}

// The plain hit samples settled from masks: digit fields up to the fourth ":" ("0:0:0:70:x.wav"),
// or short texts of digit fields ("1:2:3"). True with *text set when the range's hit sample is
// valid; false when the field reading must decide.
bool settle_plain_sample(const unsigned char* first, const unsigned char* last, StrView* text) {
  const auto n = static_cast<uint64_t>(last - first);
  if (n < 8) return false;
  const SampleClasses c = classify_sample(first, n);
  constexpr uint32_t kUnknown = 32;  // the cut lies past the 16 bytes looked at
  uint64_t cut =
      c.commas != 0 ? static_cast<uint64_t>(std::countr_zero(c.commas)) : (n <= 16 ? n : kUnknown);
  uint32_t from_fourth = c.colons;
  from_fourth &= from_fourth - 1;
  from_fourth &= from_fourth - 1;
  from_fourth &= from_fourth - 1;
  const auto fourth = static_cast<uint32_t>(std::countr_zero(from_fourth));
  uint64_t span = 0;  // the bytes the field reading would look at
  if (fourth < cut) {
    span = fourth + 1;  // four fields of at most nine digits each fit in 16 bytes
  } else if (cut <= 10) {
    // Fields up to the cut: the last byte a digit, at least one ":", no field past nine digits.
    span = cut;
    if (span == 0 || !(c.digits >> (span - 1) & 1) || (c.colons & ((1u << span) - 1)) == 0) {
      return false;
    }
  } else {
    return false;
  }
  const uint32_t in_span = (1u << span) - 1;  // span is at most 16 here
  if (((c.digits | c.colons) & in_span) != in_span || !(c.digits & 1) ||
      (c.colons & (c.colons >> 1) & (in_span >> 1)) != 0) {
    return false;  // another byte, an empty first field or "::"
  }
  if (cut == kUnknown) cut = static_cast<uint64_t>(simd::find_byte(first + 16, last, ',') - first);
  *text = make_view(first, first + cut);
  return true;
}
#endif

}  // namespace

bool check_hit_sample(StrView text, int field_limit) {
  const unsigned char* first = text.data;
  const uint64_t n = text.length;
  if (n == 0) return true;
  // The common shapes "d:d" and "d:d:d:d:..." pass without the field reading.
  if (n == 3 && is_short_edge_set(first)) return true;
  if (n >= 8 && is_four_digit_colon_pairs_word(first)) return true;
  return check_hit_sample_fields(first, first + n, field_limit);
}

CutHitSample cut_hit_sample(const unsigned char* first, const unsigned char* last) {
  if (last - first == 8 && is_four_digit_colon_pairs_word(first))
    return {true, make_view(first, last)};
  StrView common;
  if (cut_common_hit_sample(first, last, &common)) return {true, common};
  if (last - first >= 9) {
    const uint64_t fields_end = volume_sample_fields_end(first, last);
    if (fields_end != 0) {
      const unsigned char* cut = simd::find_byte(first + fields_end, last, ',');
      return {true, make_view(first, cut)};
    }
  }
#if TARN_AVX2
  StrView plain;
  if (settle_plain_sample(first, last, &plain)) return {true, plain};
#endif
  const StrView text = make_view(first, simd::find_byte(first, last, ','));
  return {check_hit_sample(text, 4), text};
}

}  // namespace tarn
