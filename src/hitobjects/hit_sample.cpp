#include "hitobjects/hit_sample.h"

#include <bit>
#include <cstdint>

#include "hitobjects/digit_pattern.h"
#include "simd/backend.h"
#include "simd/scan.h"
#include "simd/splat.h"
#include "values/digit_chunk.h"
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

// Bytes of word equal to ",": the lowest flagged byte is the first "," (a borrow only runs upwards
// from a byte that is one).
inline uint64_t comma_bytes(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t x = word ^ (kOnes * ',');
  return (x - kOnes) & ~x & (kOnes * 0x80);
}

// The common hit samples "d:d:d:" and a volume of one to seven digits and ":", then any text up
// to the cut ("0:0:0:0:", "1:0:0:60:", "0:0:0:70:clap.wav"), settled from words. Range of 9 or
// more bytes. True with *text set when valid; false when the other readings must decide.
inline bool settle_volume_sample(const unsigned char* first, const unsigned char* last,
                                 StrView* text) {
  const auto n = static_cast<uint64_t>(last - first);
  const uint64_t head = load_pattern_word(first, 8);
  if (!matches_digit_pattern(head & 0xFFFFFFFFFFFFull, 0x0000FF00FF00FFull,
                             0x00003A003A003A00ull)) {
    return false;
  }
  const uint64_t tail = load_pattern_word(last - 8, 8);
  // The bytes from offset 6 on; past the range end they are zero, neither a digit nor ":".
  const uint64_t volume = n >= 14 ? load_pattern_word(first + 6, 8) : tail >> (8 * (14 - n));
  const auto digits = static_cast<uint32_t>(std::countr_zero(non_digit_mask(volume))) / 8;
  if (digits - 1 >= 7 || (volume >> (8 * digits) & 0xFF) != ':') return false;
  const uint64_t fields_end = 7 + digits;  // after the fourth ":"; no "," before it
  uint64_t cut = n;
  if (n - fields_end <= 8) {
    // The last word covers the rest; what it holds before fields_end has no ",".
    const uint64_t commas = comma_bytes(tail);
    if (commas != 0) cut = n - 8 + static_cast<uint64_t>(std::countr_zero(commas)) / 8;
  } else {
    cut = static_cast<uint64_t>(simd::find_byte(first + fields_end, last, ',') - first);
  }
  *text = make_view(first, first + cut);
  return true;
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
  const auto mask = [](__m128i m) { return static_cast<uint32_t>(_mm_movemask_epi8(m)); };
  using simd::Splat;
  // Digits are the bytes that adding the bias maps to at most the limit (as signed bytes).
  const __m128i biased = _mm_add_epi8(v, simd::splat128(Splat::DigitBias));
  const uint32_t non_digits = mask(_mm_cmpgt_epi8(biased, simd::splat128(Splat::DigitLimit)));
  return SampleClasses{fold(~non_digits & 0xFFFFu),
                       fold(mask(_mm_cmpeq_epi8(v, simd::splat128(Splat::Colon)))),
                       fold(mask(_mm_cmpeq_epi8(v, simd::splat128(Splat::Comma))))};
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
  if (n >= 8 && is_four_digit_colon_pairs(first)) return true;
  return check_hit_sample_fields(first, first + n, field_limit);
}

CutHitSample cut_hit_sample(const unsigned char* first, const unsigned char* last) {
  if (last - first == 8 && is_four_digit_colon_pairs(first)) return {true, make_view(first, last)};
  StrView common;
  if (last - first >= 9 && settle_volume_sample(first, last, &common)) return {true, common};
#if TARN_AVX2
  StrView plain;
  if (settle_plain_sample(first, last, &plain)) return {true, plain};
#endif
  const StrView text = make_view(first, simd::find_byte(first, last, ','));
  return {check_hit_sample(text, 4), text};
}

}  // namespace tarn
