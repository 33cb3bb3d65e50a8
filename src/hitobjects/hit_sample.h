// Hit-sample texts: up to four integer fields separated by ":", optionally followed after the
// fourth ":" by any text (a sample file name). They are validated here, never interpreted; the
// caller stores the text as a view.
#pragma once

#include <bit>
#include <cstdint>

#include "hitobjects/digit_pattern.h"
#include "tarn/engine.h"
#include "values/digit_chunk.h"

namespace tarn {

// Validates the first field_limit fields (2 or 4) of text; text after the field_limit-th ":" is
// not looked at. An empty text is valid; otherwise at least two fields are needed.
bool check_hit_sample(StrView text, int field_limit);

struct CutHitSample {
  bool ok;
  StrView text;  // [first, first ",") of the range; meaningful only when ok
};

// Shortens [first, last) to its first "," and validates what remains with the limit 4.
CutHitSample cut_hit_sample(const unsigned char* first, const unsigned char* last);

// True when the 8 bytes at p are four pairs of a digit and ":" ("0:0:0:0:"), tested as one word.
// p + 8 must lie inside the range being read.
inline bool is_four_digit_colon_pairs(const unsigned char* p) {
  return is_four_digit_colon_pairs_word(p);
}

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

}  // namespace tarn
