// Forward searches shared by every parser. The block builds walk whole 32-byte blocks that lie
// inside [first, last) and finish with the byte loop; the byte-loop build is the byte loop alone.
// All return exactly the same position, and neither reads at or past last.
#pragma once

#include <bit>
#include <cstdint>

#include "simd/block.h"

namespace tarn::simd {

// First CR or LF in [first, last), or last.
inline const unsigned char* find_line_end(const unsigned char* first, const unsigned char* last) {
  const unsigned char* p = first;
#if TARN_VECTOR_BLOCKS
  // Two blocks a step: a line that ends in either costs one exit of the loop, not a guess at
  // which of them holds its end.
  for (; last - p >= 2 * kBlock; p += 2 * kBlock) {
    const uint64_t m = mask_line_end(p) | uint64_t{mask_line_end(p + kBlock)} << 32;
    if (m != 0) return p + std::countr_zero(m);
  }
  for (; last - p >= kBlock; p += kBlock) {
    if (const uint32_t m = mask_line_end(p)) return p + std::countr_zero(m);
  }
#endif
  for (; p != last; ++p) {
    if (*p == '\r' || *p == '\n') return p;
  }
  return last;
}

// First byte equal to b in [first, last), or last.
inline const unsigned char* find_byte(const unsigned char* first, const unsigned char* last,
                                      unsigned char b) {
  const unsigned char* p = first;
#if TARN_VECTOR_BLOCKS
  for (; last - p >= kBlock; p += kBlock) {
    if (const uint32_t m = mask_eq(p, b)) return p + std::countr_zero(m);
  }
#endif
  for (; p != last; ++p) {
    if (*p == b) return p;
  }
  return last;
}

}  // namespace tarn::simd
