// src/text/: the shared text floor under the driver and every section reader: the line rules
// shared with the host and the tool (lines.h), line scanning and section walking, the
// perfect-hash table template, the section words and the rules that change with the format
// version. It may use values/ and simd/, never a section's folder nor engine/.
//
// The engine's line scanner: the line rules of text/lines.h applied at speed, and the section
// walk every section loop shares. A lone CR or LF at a line start is an empty line.
#pragma once

#include <bit>
#include <type_traits>

#include "simd/block.h"
#include "simd/scan.h"
#include "text/lines.h"
#include "values/whitespace.h"

namespace tarn {

// Reads the line at p (p < last, *p not CR or LF) and classifies it.
inline ScannedLine scan_line(const unsigned char* p, const unsigned char* last) {
#if TARN_VECTOR_BLOCKS
  // Most lines end within 32 bytes: one load then gives the line end and, for a line that starts
  // with white space, its first other byte (CR and LF are white space too, so a blank line shows
  // no such byte before its end).
  if (last - p >= simd::kBlock) {
    const simd::Block block = simd::load_block(p);
    if (const uint32_t ends = simd::line_end_mask(block); ends != 0) {
      return classify_line(p, p + std::countr_zero(ends), last,
                           [&] { return p + std::countr_zero(~simd::ascii_space_mask(block)); });
    }
  }
#endif
  const unsigned char* end = simd::find_line_end(p, last);
  return classify_line(p, end, last, [&] { return skip_ascii_space(p, end); });
}

// No reader of its own for lines that start with a digit (see walk_section_lines).
struct NoDigitLineReader {};

// Walks lines from p, calling on_content(const ScannedLine&) for every content line, until a
// header line (whose start is returned, unconsumed) or last. A section may pass
// on_digit_line(const unsigned char* line) -> next line start, which then reads every line that
// starts with a digit by itself: such a line is never a header, blank or comment line, so it
// needs no classification.
template <typename OnContent, typename OnDigitLine = NoDigitLineReader>
inline const unsigned char* walk_section_lines(const unsigned char* p, const unsigned char* last,
                                               OnContent&& on_content,
                                               OnDigitLine&& on_digit_line = {}) {
  while (p < last) {
    const unsigned char c = *p;
    // Digits first: in the sections that read them, most lines start with one.
    if constexpr (!std::is_same_v<std::remove_cvref_t<OnDigitLine>, NoDigitLineReader>) {
      if (static_cast<unsigned char>(c - '0') < 10) {
        p = on_digit_line(p);
        continue;
      }
    }
    if (is_line_end(c)) {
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
