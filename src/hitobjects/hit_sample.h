// Hit-sample texts, the one home of their grammar and of every shortcut that settles it faster.
//
// The grammar: up to four integer fields separated by ":", optionally followed after the fourth
// ":" by any text (a sample file name). An empty text is valid; otherwise at least two fields are
// needed. Texts are validated here, never interpreted; the caller stores the text as a view.
//
// The general reading is check_hit_sample (and cut_hit_sample, which first cuts a range at its
// first ","). Every other function here is a shortcut for one common shape: it either gives the
// general reading's answer or declines. The tests compare each one, and each entry point, with a
// byte-by-byte reading of the grammar of their own (tests/hitobjects/hit_sample_reading.h), and
// check that each shortcut settles exactly the shapes it is written for.
// The readers call one entry per use:
//   - circle, spinner and hold tails:  read_object_hit_sample;
//   - slider tail:                     check_slider_hit_sample, or slider_sample_head_matches on
//                                      the slider-tail class masks;
//   - edge-set entries:                check_edge_sets, or short_edge_sets_match on the masks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/scan.h"
#include "tarn/engine.h"
#include "values/digit_chunk.h"
#include "values/whitespace.h"

namespace tarn {

// --- The general reading ---------------------------------------------------------------------

// Validates the first field_limit fields (2 or 4) of text; text after the field_limit-th ":" is
// not looked at.
bool check_hit_sample(StrView text, int field_limit);

struct CutHitSample {
  bool ok;
  StrView text;  // [first, first ",") of the range; meaningful only when ok
};

// Shortens [first, last) to its first "," and validates what remains with the limit 4.
CutHitSample cut_hit_sample(const unsigned char* first, const unsigned char* last);

// --- Fixed shapes tested on one 64-bit word ("0:0:0:0:", "1:2|0:0"), the same in both builds ---

static_assert(std::endian::native == std::endian::little, "pattern words are little-endian");

// The n (at most 8) bytes at p in a zeroed word; only those n bytes are read.
inline uint64_t load_pattern_word(const unsigned char* p, std::size_t n) {
  uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

// True when every byte of word selected by digit_bytes (0xFF per byte) is a digit and every other
// byte equals the byte of separators at the same place. XOR with the expected bytes ("0" where a
// digit goes) leaves 0 in every separator byte and the digit's value, 0 to 9, in every digit
// byte. A byte of 10 or more has its top bit set, itself or once 0x76 is added (no byte below
// 0x80 carries then); carries run only out of bytes of 0x8A or more, which have failed already.
inline bool matches_digit_pattern(uint64_t word, uint64_t digit_bytes, uint64_t separators) {
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  const uint64_t t = word ^ (separators | (digit_bytes & 0x3030303030303030ull));
  return ((t & ~digit_bytes) | ((t | (t + 0x7676767676767676ull)) & (digit_bytes & kTopBits))) ==
         0;
}

// "d:d:d:d:" (four pairs of a digit and ":") at the 8 bytes of p.
inline bool is_four_digit_colon_pairs_word(const unsigned char* p) {
  return matches_digit_pattern(load_pattern_word(p, 8), 0x00FF00FF00FF00FFull,
                               0x3A003A003A003A00ull);
}

// "d:d|d:d" (two edge-set entries of a digit, ":" and a digit) at the 7 bytes of p.
inline bool is_two_short_edge_sets(const unsigned char* p) {
  return matches_digit_pattern(load_pattern_word(p, 7), 0x00FF00FF00FF00FFull,
                               0x00003A007C003A00ull);
}

// "d:d" at the 3 bytes of p.
inline bool is_short_edge_set(const unsigned char* p) {
  return matches_digit_pattern(load_pattern_word(p, 3), 0x0000000000FF00FFull,
                               0x0000000000003A00ull);
}

// --- Shortcuts of cut_hit_sample for the object tails ------------------------------------------

// Bytes of word equal to ",": the lowest flagged byte is the first "," (a borrow only runs upwards
// from a byte that is one).
inline uint64_t comma_bytes(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t x = word ^ (kOnes * ',');
  return (x - kOnes) & ~x & (kOnes * 0x80);
}

// The common hit samples start with "d:d:d:", a volume of one to seven digits and ":" ("0:0:0:0:",
// "1:0:0:60:", "0:0:0:70:clap.wav"); whatever follows up to the cut is not looked at. For a range
// of 9 or more bytes, the offset just after that fourth ":" when the range starts so (no ","
// lies before it then), else 0. Tested on words, in both builds.
inline uint64_t volume_sample_fields_end(const unsigned char* first, const unsigned char* last) {
  const auto n = static_cast<uint64_t>(last - first);
  const uint64_t head = load_pattern_word(first, 8);
  if (!matches_digit_pattern(head & 0xFFFFFFFFFFFFull, 0x0000FF00FF00FFull,
                             0x00003A003A003A00ull)) {
    return 0;
  }
  // The bytes from offset 6 on; past the range end they are zero, neither a digit nor ":".
  const uint64_t volume =
      n >= 14 ? load_pattern_word(first + 6, 8) : load_pattern_word(last - 8, 8) >> (8 * (14 - n));
  const auto digits = static_cast<uint32_t>(std::countr_zero(non_digit_mask(volume))) / 8;
  if (digits - 1 >= 7 || (volume >> (8 * digits) & 0xFF) != ':') return 0;
  return 7 + digits;
}

// cut_hit_sample for the common samples whose text after the fourth ":" fits in the range's last
// 8 bytes, inline for the object readers. True with *text set as cut_hit_sample would set it;
// false when cut_hit_sample must decide.
inline bool cut_common_hit_sample(const unsigned char* first, const unsigned char* last,
                                  StrView* text) {
  const auto n = static_cast<uint64_t>(last - first);
  if (n < 9) return false;
  const uint64_t fields_end = volume_sample_fields_end(first, last);
  if (fields_end == 0 || n - fields_end > 8) return false;
  // The last word covers the rest; what it holds before fields_end has no ",".
  const uint64_t commas = comma_bytes(load_pattern_word(last - 8, 8));
  const uint64_t cut =
      commas != 0 ? n - 8 + static_cast<uint64_t>(std::countr_zero(commas)) / 8 : n;
  *text = StrView{cut, first};
  return true;
}

// --- One entry per use ------------------------------------------------------------------------

// Circle, spinner and hold tails. [first, end): the hit sample and whatever follows it. True with
// *text set as cut_hit_sample would set it; the common forms are settled inline, the rest by
// cut_hit_sample.
inline bool read_object_hit_sample(const unsigned char* first, const unsigned char* end,
                                   StrView* text) {
  if (end - first == 8 && is_four_digit_colon_pairs_word(first)) {
    *text = make_view(first, end);
    return true;
  }
  if (cut_common_hit_sample(first, end, text)) return true;
  const CutHitSample sample = cut_hit_sample(first, end);
  if (!sample.ok) return false;
  *text = sample.text;
  return true;
}

// Slider tail: only the first two fields of its hit sample count.
inline bool check_slider_hit_sample(StrView text) { return check_hit_sample(text, 2); }

// Edge sets: "|"-separated entries; the first `entries` (at least two) of them are validated, an
// empty entry passes, any other is a hit sample read with the limit 4. With kShortcuts the common
// "d:d|d:d" and "d:d" entries pass without the field reading (the same answers).
template <bool kShortcuts>
bool check_edge_sets(StrView sets, uint64_t entries) {
  if constexpr (kShortcuts) {
    if (sets.length == 7 && is_two_short_edge_sets(sets.data)) return true;
  }
  const unsigned char* p = sets.data;
  const unsigned char* last = view_end(sets);
  for (uint64_t i = 0; i < entries; ++i) {
    const unsigned char* bar = simd::find_byte(p, last, '|');
    const bool short_entry = kShortcuts && bar - p == 3 && is_short_edge_set(p);
    if (bar != p && !short_entry && !check_hit_sample(make_view(p, bar), 4)) return false;
    if (bar == last) return true;
    p = bar + 1;
  }
  return true;
}

// --- The same shortcuts on class masks (bit i for byte i of the field) -------------------------

// Edge sets of len bytes made only of "d:d" entries joined by "|" (digit, ":", digit, "|" in a
// fixed rhythm of four): every entry then passes check_edge_sets, however many are validated.
// False means the general reading must decide. len is below 64.
inline bool short_edge_sets_match(uint64_t digits, uint64_t colons, uint64_t bars, uint32_t len) {
  if ((len & 3) != 3) return false;
  const uint64_t in_sets = (uint64_t{1} << len) - 1;
  return (digits & in_sets) == (0x5555555555555555ull & in_sets) &&
         (colons & in_sets) == (0x2222222222222222ull & in_sets) &&
         (bars & in_sets) == (0x8888888888888888ull & in_sets);
}

// A slider hit sample of 4 or more bytes starting "d:d:": check_slider_hit_sample accepts it, as
// only the first two fields count. False means the general reading must decide.
inline bool slider_sample_head_matches(uint64_t digits, uint64_t colons) {
  return (digits & 0xF) == 0x5 && (colons & 0xF) == 0xA;
}

}  // namespace tarn
