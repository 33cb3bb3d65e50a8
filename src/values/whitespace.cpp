#include "values/whitespace.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "simd/block.h"

namespace tarn {
namespace {

// Distance from p up to the next 32-byte boundary (0 when aligned).
[[maybe_unused]] inline std::ptrdiff_t gap_to_alignment(const unsigned char* p) {
  return static_cast<std::ptrdiff_t>((-reinterpret_cast<uintptr_t>(p)) & (simd::kBlock - 1));
}

// Distance from the last 32-byte boundary at or below p up to p.
[[maybe_unused]] inline std::ptrdiff_t gap_from_alignment(const unsigned char* p) {
  return static_cast<std::ptrdiff_t>(reinterpret_cast<uintptr_t>(p) & (simd::kBlock - 1));
}

template <bool (*InClass)(unsigned char), uint32_t (*BlockMask)(const unsigned char*)>
const unsigned char* skip_forward(const unsigned char* first, const unsigned char* last) {
  const unsigned char* p = first;
  if constexpr (simd::kBlockBuild) {
    // Long runs only: short ones are cheaper byte by byte. Blocks are aligned, so every load
    // stays inside the caller's buffer as long as the block ends at or before last.
    const std::ptrdiff_t remaining = last - p;
    std::ptrdiff_t gap = gap_to_alignment(p);
    if (remaining - 1 >= std::max<std::ptrdiff_t>(gap + simd::kBlock, 47)) {
      for (; gap != 0; --gap, ++p) {
        if (!InClass(*p)) return p;
      }
      for (; last - p >= simd::kBlock; p += simd::kBlock) {
        if (const uint32_t outside = ~BlockMask(p)) return p + std::countr_zero(outside);
      }
    }
  }
  while (p != last && InClass(*p)) ++p;
  return p;
}

template <bool (*InClass)(unsigned char), uint32_t (*BlockMask)(const unsigned char*)>
const unsigned char* skip_backward(const unsigned char* first, const unsigned char* last) {
  const unsigned char* p = last;
  if constexpr (simd::kBlockBuild) {
    const std::ptrdiff_t remaining = last - first;
    std::ptrdiff_t gap = gap_from_alignment(p);
    if (remaining - 2 >= std::max<std::ptrdiff_t>(gap + simd::kBlock, 47)) {
      for (; gap != 0; --gap, --p) {
        if (!InClass(p[-1])) return p;
      }
      for (; p - first >= simd::kBlock; p -= simd::kBlock) {
        if (const uint32_t outside = ~BlockMask(p - simd::kBlock)) {
          return p - simd::kBlock + (31 - std::countl_zero(outside)) + 1;
        }
      }
    }
  }
  while (p != first && InClass(p[-1])) --p;
  return p;
}

bool ascii_space_class(unsigned char c) { return is_ascii_space(c); }
bool blank_class(unsigned char c) { return is_blank(c); }
bool continuation_class(unsigned char c) { return is_continuation_byte(c); }

#if TARN_VECTOR_BLOCKS
constexpr auto kAsciiSpaceMask = &simd::mask_ascii_space;
constexpr auto kBlankMask = &simd::mask_blank;
constexpr auto kContinuationMask = &simd::mask_continuation;
#else
// Never called: the byte-loop build has no block path.
uint32_t no_block_mask(const unsigned char*) { return 0; }
constexpr auto kAsciiSpaceMask = &no_block_mask;
constexpr auto kBlankMask = &no_block_mask;
constexpr auto kContinuationMask = &no_block_mask;
#endif

// Length of the Unicode space sequence starting at p with n >= 1 bytes available, 0 if none.
// ASCII space is handled by the caller.
std::ptrdiff_t leading_multibyte_space(const unsigned char* p, std::ptrdiff_t n) {
  const unsigned char b = p[0];
  if (n < 2) return 0;
  if (b == 0xC2) return (p[1] == 0x85 || p[1] == 0xA0) ? 2 : 0;
  if (n < 3) return 0;
  const unsigned char b1 = p[1];
  const unsigned char b2 = p[2];
  switch (b) {
    case 0xE1:
      return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;
    case 0xE2:
      if (b1 == 0x80) {
        // U+2000..U+200A, U+2028, U+2029, U+202F as bits of the third byte minus 0x80.
        return (b2 >= 0x80 && b2 <= 0xAF && ((0x8300000007FFull >> (b2 - 0x80)) & 1)) ? 3 : 0;
      }
      return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;
    case 0xE3:
      return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;
    default:
      return 0;
  }
}

// True when [p, p + k) is exactly one Unicode space character.
bool is_unicode_space_char(const unsigned char* p, std::ptrdiff_t k) {
  if (k == 1) return is_ascii_space(p[0]);
  return k >= 2 && k <= 3 && leading_multibyte_space(p, k) == k;
}

}  // namespace

const unsigned char* skip_ascii_space_run(const unsigned char* first, const unsigned char* last) {
  return skip_forward<ascii_space_class, kAsciiSpaceMask>(first, last);
}

const unsigned char* skip_blanks_run(const unsigned char* first, const unsigned char* last) {
  return skip_forward<blank_class, kBlankMask>(first, last);
}

const unsigned char* skip_ascii_space_backward_run(const unsigned char* first,
                                                   const unsigned char* last) {
  return skip_backward<ascii_space_class, kAsciiSpaceMask>(first, last);
}

const unsigned char* skip_blanks_backward_run(const unsigned char* first,
                                              const unsigned char* last) {
  return skip_backward<blank_class, kBlankMask>(first, last);
}

const unsigned char* skip_continuation_backward(const unsigned char* first,
                                                const unsigned char* last) {
  return skip_backward<continuation_class, kContinuationMask>(first, last);
}

StrView trim_ascii_space(StrView view) {
  const unsigned char* first = skip_ascii_space(view.data, view_end(view));
  return make_view(first, skip_ascii_space_backward(first, view_end(view)));
}

StrView trim_blanks(StrView view) {
  const unsigned char* first = skip_blanks(view.data, view_end(view));
  return make_view(first, skip_blanks_backward(first, view_end(view)));
}

StrView trim_blanks_end(StrView view) {
  return make_view(view.data, skip_blanks_backward(view.data, view_end(view)));
}

StrView trim_unicode_space(StrView view) {
  if (view.length == 0) return view;
  const unsigned char* first = view.data;
  const unsigned char* last = view_end(view);
  // Most texts begin (after at most the one space that follows a key's ":") and end with an
  // ASCII character that is not a space: every Unicode space is a multi-byte sequence, so there
  // is nothing more to trim at either end.
  const unsigned char* start = first + (first[0] == ' ' && view.length >= 2);
  const unsigned char head = *start;
  const unsigned char tail = last[-1];
  if ((head | tail) < 0x80 && !is_ascii_space(head) && !is_ascii_space(tail)) {
    return make_view(start, last);
  }

  while (first != last) {
    if (is_ascii_space(*first)) {
      first = skip_ascii_space(first, last);
      continue;
    }
    const std::ptrdiff_t k = leading_multibyte_space(first, last - first);
    if (k == 0) break;
    first += k;
  }

  while (first != last) {
    if (is_ascii_space(last[-1])) {
      last = skip_ascii_space_backward(first, last);
      continue;
    }
    // The last character starts at the nearest byte that is not a continuation byte; when every
    // byte after the first is one, the first byte is taken whatever it is.
    const unsigned char* start = skip_continuation_backward(first + 1, last) - 1;
    if (!is_unicode_space_char(start, last - start)) break;
    last = start;
  }
  return make_view(first, last);
}

}  // namespace tarn
