// src/text/: the shared text floor under the driver and every section reader: the line rules
// shared with the host and the tool (lines.h), line scanning and section walking, the
// perfect-hash table template, the section words and the rules that change with the format
// version. It may use values/ and simd/, never a section's folder nor engine/.
//
// The engine's line scanner: the line rules of text/lines.h applied at speed, and the section
// walk every section loop shares. A lone CR or LF at a line start is an empty line.
#pragma once

#include <bit>

#include "simd/block.h"
#include "simd/scan.h"
#include "text/lines.h"
#include "values/whitespace.h"

namespace tarn {

// Reads the line at p (p < last, *p not CR or LF) and classifies it.
inline ScannedLine scan_line(const unsigned char* p, const unsigned char* last) {
#if TARN_AVX2
  // Most lines end within 32 bytes: one load then gives the line end and, for a line that starts
  // with white space, its first other byte (CR and LF are white space too, so a blank line shows
  // no such byte before its end).
  if (last - p >= simd::kBlock) {
    const __m256i block = simd::load_block(p);
    if (const uint32_t ends = simd::line_end_mask(block); ends != 0) {
      return classify_line(p, p + std::countr_zero(ends), last,
                           [&] { return p + std::countr_zero(~simd::ascii_space_mask(block)); });
    }
  }
#endif
  const unsigned char* end = simd::find_line_end(p, last);
  return classify_line(p, end, last, [&] { return skip_ascii_space(p, end); });
}

// Walks lines from p, calling on_content(const ScannedLine&) for every content line, until a
// header line (whose start is returned, unconsumed) or last.
template <typename OnContent>
inline const unsigned char* walk_section_lines(const unsigned char* p, const unsigned char* last,
                                               OnContent&& on_content) {
  while (p < last) {
    if (is_line_end(*p)) {
      ++p;
      continue;
    }
    const ScannedLine line = scan_line(p, last);
    if (line.kind == LineKind::Header) return p;
    if (line.kind == LineKind::Content) on_content(line);
    p = line.next;
  }
  return last;
}

// Start of the next header line at or after p (p is a line start), or last. Only "[" bytes at a
// line start are looked at, so the lines of a skipped section cost one search each.
const unsigned char* find_next_section(const unsigned char* p, const unsigned char* last);

}  // namespace tarn
