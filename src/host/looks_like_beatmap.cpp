// Whether an input looks like a beatmap at all, decided as the sizing pass decides it (a preamble
// version line, or any section header) but walking lines only until the answer is known: a
// beatmap's first line (or first header) settles it, so the cost does not grow with the file.
#include "tarn/capacity.hpp"
#include "text/lines.h"

namespace tarn {

Preamble read_preamble(std::span<const unsigned char> input) noexcept {
  // The walk ends at the first header or the first version line before it (lines before the
  // first header are the preamble, where a version line counts).
  Preamble found;
  for_each_line(input, [&found](const Line& line) {
    if (line.header || is_version_line(line.text)) {
      found = {.version_line = !line.header, .looks_like_beatmap = true};
      return false;
    }
    return true;
  });
  return found;
}

}  // namespace tarn
