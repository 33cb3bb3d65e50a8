// src/text/: the shared text floor under the driver and every section reader: line scanning and
// section walking, the perfect-hash table template and the section words. It may use values/ and
// simd/, never a section's folder nor engine/.
//
// The line rules every section loop shares. A line runs up to the first CR or LF (or the input
// end); CR LF counts as one terminator; a lone CR or LF at a line start is an empty line.
#pragma once

#include <bit>

#include "simd/block.h"
#include "simd/scan.h"
#include "values/whitespace.h"

namespace tarn {

enum class LineKind {
  Header,   // "[" first, and "]" last once trailing blanks are removed, at least 2 bytes
  Ignored,  // all ASCII space, or "//" after optional leading ASCII space
  Content,
};

struct ScannedLine {
  LineKind kind;
  const unsigned char* first;    // line start
  const unsigned char* content;  // first byte that is not ASCII space (== end for blank lines)
  const unsigned char* end;      // the CR or LF that ends the line, or the input end
  const unsigned char* next;     // start of the next line
};

inline bool is_header_line(const unsigned char* first, const unsigned char* end) {
  if (first == end || *first != '[') return false;
  const unsigned char* trimmed = skip_blanks_backward(first, end);
  return trimmed - first >= 2 && trimmed[-1] == ']';
}

inline const unsigned char* next_line_start(const unsigned char* end, const unsigned char* last) {
  if (end == last) return last;
  return (end[0] == '\r' && last - end >= 2 && end[1] == '\n') ? end + 2 : end + 1;
}

// Classifies the line [p, end). content_start() gives the first byte of the line that is not
// ASCII white space, or any position at or past end when there is none; it is asked only for a
// line whose first byte is 32 or lower.
template <typename ContentStart>
inline ScannedLine classify_line(const unsigned char* p, const unsigned char* end,
                                 const unsigned char* last, ContentStart content_start) {
  ScannedLine line{LineKind::Content, p, p, end, next_line_start(end, last)};
  const unsigned char c = *p;
  if (c == '[') {
    if (is_header_line(p, end)) line.kind = LineKind::Header;
    return line;
  }
  if (c <= 32) {
    line.content = content_start();
    if (line.content >= end) {
      line.content = end;
      line.kind = LineKind::Ignored;
      return line;
    }
  }
  if (end - line.content >= 2 && line.content[0] == '/' && line.content[1] == '/') {
    line.kind = LineKind::Ignored;
  }
  return line;
}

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
    if (*p == '\r' || *p == '\n') {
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
