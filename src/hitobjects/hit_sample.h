// Hit-sample texts: up to four integer fields separated by ":", optionally followed after the
// fourth ":" by any text (a sample file name). They are validated here, never interpreted; the
// caller stores the text as a view.
#pragma once

#include "tarn/engine.h"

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

// True when the 8 bytes at p are four pairs of a digit and ":" ("0:0:0:0:"). p + 8 must lie
// inside the range being read.
bool is_four_digit_colon_pairs(const unsigned char* p);

}  // namespace tarn
