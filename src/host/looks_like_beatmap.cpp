// Whether an input looks like a beatmap at all, decided as the sizing pass decides it (a preamble
// version line, or any section header) but walking lines only until the answer is known: a
// beatmap's first line (or first header) settles it, so the cost does not grow with the file.
#include <cstring>

#include "tarn/capacity.hpp"
#include "text/lines.h"

namespace tarn {

Preamble read_preamble(std::span<const unsigned char> input) noexcept {
  if (input.empty()) return {};
  const unsigned char* const last = input.data() + input.size();
  const unsigned char* p = skip_byte_order_mark(input.data(), last);
  // The next CR and LF are kept, so that text without one of them costs one search, not one per
  // line.
  const auto find = [last](const unsigned char* from, unsigned char byte) {
    const void* hit = std::memchr(from, byte, static_cast<std::size_t>(last - from));
    return hit ? static_cast<const unsigned char*>(hit) : last;
  };
  const unsigned char* next_cr = find(p, '\r');
  const unsigned char* next_lf = find(p, '\n');
  while (p < last) {
    if (next_cr < p) next_cr = find(p, '\r');
    if (next_lf < p) next_lf = find(p, '\n');
    const unsigned char* end = next_cr < next_lf ? next_cr : next_lf;
    // Every line before the first header is in the preamble, where a version line counts.
    if (end > p) {
      if (*p == '[' && is_header_line(p, end))
        return {.version_line = false, .looks_like_beatmap = true};
      if (is_version_line({reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)}))
        return {.version_line = true, .looks_like_beatmap = true};
    }
    p = next_line_start(end, last);
  }
  return {};
}

}  // namespace tarn
