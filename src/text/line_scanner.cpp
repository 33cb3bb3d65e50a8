/*
 * Skips to the next section header by searching for '[' rather than splitting lines.
 */
#include "text/line_scanner.h"

namespace tarn {

const unsigned char* find_next_section(const unsigned char* p, const unsigned char* last) {
  const unsigned char* const line_start = p;
  while (p < last) {
    const unsigned char* bracket = simd::find_byte(p, last, '[');
    if (bracket == last) return last;
    // The first test keeps bracket[-1] from reading before line_start, which may begin the input.
    const bool at_line_start =
        bracket == line_start || bracket[-1] == '\r' || bracket[-1] == '\n';
    if (at_line_start && is_header_line(bracket, simd::find_line_end(bracket, last))) {
      return bracket;
    }
    p = bracket + 1;
  }
  return last;
}

}  // namespace tarn
