// src/values/: white-space classes and trims, integer and real-number readers, the exact-decimal
// fast path. Used by text/ and every section reader; it may use only simd/.
//
// The three white-space classes of the format and the skips and trims built on them. Each parser
// uses exactly one class in each place, so the class is part of every grammar:
//   ASCII space: bytes 9 to 13 and 32;
//   blank:       bytes 9 and 32;
//   Unicode space: the White_Space code points in UTF-8 (only trim_unicode_space uses it).
// Ranges are [first, last); nothing at or past last is ever read.
#pragma once

#include "tarn/engine.h"

namespace tarn {

inline constexpr bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
inline constexpr bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }
inline constexpr bool is_continuation_byte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Out-of-line bodies of the skips below, for a run that starts with a byte of the class.
const unsigned char* skip_ascii_space_run(const unsigned char* first, const unsigned char* last);
const unsigned char* skip_blanks_run(const unsigned char* first, const unsigned char* last);

// First position whose byte is outside the class, or last. Most fields have no space at all, so
// the first byte is tested inline before any run is measured.
inline const unsigned char* skip_ascii_space(const unsigned char* first,
                                             const unsigned char* last) {
  if (first == last || !is_ascii_space(*first)) return first;
  return skip_ascii_space_run(first, last);
}
inline const unsigned char* skip_blanks(const unsigned char* first, const unsigned char* last) {
  if (first == last || !is_blank(*first)) return first;
  return skip_blanks_run(first, last);
}

// Backward twins: the smallest p in [first, last] such that every byte of [p, last) is in the
// class. Returns last when the byte before it is outside the class.
const unsigned char* skip_ascii_space_backward_run(const unsigned char* first,
                                                   const unsigned char* last);
const unsigned char* skip_blanks_backward_run(const unsigned char* first,
                                              const unsigned char* last);
const unsigned char* skip_continuation_backward(const unsigned char* first,
                                                const unsigned char* last);

inline const unsigned char* skip_ascii_space_backward(const unsigned char* first,
                                                      const unsigned char* last) {
  if (first == last || !is_ascii_space(last[-1])) return last;
  return skip_ascii_space_backward_run(first, last);
}
inline const unsigned char* skip_blanks_backward(const unsigned char* first,
                                                 const unsigned char* last) {
  if (first == last || !is_blank(last[-1])) return last;
  return skip_blanks_backward_run(first, last);
}

StrView trim_ascii_space(StrView view);
StrView trim_blanks(StrView view);
StrView trim_blanks_end(StrView view);
StrView trim_unicode_space(StrView view);

inline StrView make_view(const unsigned char* first, const unsigned char* last) {
  return StrView{static_cast<uint64_t>(last - first), first};
}
inline const unsigned char* view_end(StrView view) { return view.data + view.length; }

}  // namespace tarn
