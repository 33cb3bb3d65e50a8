/*
 * Checks the line scanner in two ways: against plain byte loops on random buffers, and against
 * fixed texts with known answers. The reference functions spell out the line rules one byte at a
 * time, and both the section search and the line reading build on reference_line_end, so they
 * share one idea of where a line stops. Each search returns the end pointer when it finds nothing,
 * and the tests compare pointers, not text. The random generators have fixed seeds, so a failing
 * round can be repeated.
 */
#include "text/line_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tarn {
namespace {

const unsigned char* reference_line_end(const unsigned char* p, const unsigned char* last) {
  while (p != last && *p != '\r' && *p != '\n') ++p;
  return p;
}

const unsigned char* reference_find_byte(const unsigned char* p, const unsigned char* last,
                                         unsigned char b) {
  while (p != last && *p != b) ++p;
  return p;
}

// Header line starts at line starts, by the plain byte loop.
const unsigned char* reference_next_section(const unsigned char* p, const unsigned char* last) {
  // The starting point counts as a line start whatever precedes it. The test on q == line_start
  // also comes first so that q[-1] is never read before p.
  const unsigned char* line_start = p;
  for (const unsigned char* q = p; q != last; ++q) {
    const bool at_start = q == line_start || q[-1] == '\r' || q[-1] == '\n';
    if (at_start && *q == '[') {
      const unsigned char* e = reference_line_end(q, last);
      const unsigned char* t = e;
      while (t != q && (t[-1] == ' ' || t[-1] == '\t')) --t;
      // Trailing spaces and tabs are already cut off. The length check stops a lone "[" from
      // passing, while "[]" is long enough.
      if (t - q >= 2 && t[-1] == ']') return q;
    }
  }
  return last;
}

TEST(LineScanner, SearchesEqualByteLoopsOnRandomBuffers) {
  std::mt19937 rng(1234);
  const unsigned char alphabet[] = {'a', ' ', '\t', '\r', '\n', '[', ']', '0', 0, 0xC2};
  for (int round = 0; round < 3000; ++round) {
    const std::size_t length = rng() % 200;
    // Exactly sized: a read past the end shows under AddressSanitizer.
    std::vector<unsigned char> buffer(length);
    // A special byte turns up about once in "sparsity" bytes: 1 makes the buffer all special
    // bytes, and 60 leaves long runs of x between them.
    const int sparsity = 1 + static_cast<int>(rng() % 60);
    for (auto& b : buffer) {
      b = (static_cast<int>(rng() % sparsity) == 0) ? alphabet[rng() % sizeof alphabet] : 'x';
    }
    const unsigned char* first = buffer.data();
    const unsigned char* last = first + length;
    // The start may equal length, which gives an empty range. The uneven steps of 1 to 9 vary the
    // alignment and the distance to the end.
    for (std::size_t start = 0; start <= length; start += 1 + rng() % 9) {
      EXPECT_EQ(simd::find_line_end(first + start, last), reference_line_end(first + start, last));
      EXPECT_EQ(simd::find_byte(first + start, last, '['),
                reference_find_byte(first + start, last, '['));
      EXPECT_EQ(find_next_section(first + start, last),
                reference_next_section(first + start, last));
    }
  }
}

// The line rules read byte by byte: kind, content start, end and next line start.
ScannedLine reference_scan_line(const unsigned char* p, const unsigned char* last) {
  const unsigned char* end = reference_line_end(p, last);
  const unsigned char* next = end;
  // CRLF is one terminator, so next moves two bytes. The check of end + 1 against last keeps a CR
  // at the very end from reading past the buffer.
  if (end != last) next = (*end == '\r' && end + 1 != last && end[1] == '\n') ? end + 2 : end + 1;
  ScannedLine line{LineKind::Content, p, p, end, next};
  // Reads *p at once, so the line must not be empty input. An unclosed "[" also returns here, as
  // Content that starts at the bracket.
  if (*p == '[') {
    const unsigned char* t = end;
    while (t != p && (t[-1] == ' ' || t[-1] == '\t')) --t;
    if (t - p >= 2 && t[-1] == ']') line.kind = LineKind::Header;
    return line;
  }
  const unsigned char* c = p;
  while (c != end && ((*c >= 9 && *c <= 13) || *c == ' ')) ++c;
  // Leading white space covers bytes 9 to 13 and the space, while the end of a header is trimmed
  // of spaces and tabs only.
  line.content = c;
  if (c == end || (end - c >= 2 && c[0] == '/' && c[1] == '/')) line.kind = LineKind::Ignored;
  return line;
}

// Lines of every length around the 32-byte step, mostly white space, comments and headers.
TEST(LineScanner, ScanLineEqualsTheByteReading) {
  std::mt19937 rng(77);
  const unsigned char alphabet[] = {' ', ' ', '\t', '\v', '/', '[', ']', 'a', '\r', '\n', 0};
  for (int round = 0; round < 4000; ++round) {
    const std::size_t length = 1 + rng() % 90;
    std::vector<unsigned char> buffer(length);  // exactly sized
    const int sparsity = 1 + static_cast<int>(rng() % 40);
    for (auto& b : buffer) {
      // Mostly draws from the first four entries, which therefore have to be the white-space
      // bytes; the whole alphabet is used once in about "sparsity" bytes.
      b = alphabet[rng() % (static_cast<int>(rng() % sparsity) == 0 ? sizeof alphabet : 4)];
    }
    const unsigned char* first = buffer.data();
    const unsigned char* last = first + length;
    for (const unsigned char* p = first; p < last; ++p) {
      // scan_line is called only on a byte that is not a line end, here as in the classification
      // test below. Other positions all serve as starts, also those in the middle of a line.
      if (*p == '\r' || *p == '\n') continue;
      const ScannedLine got = scan_line(p, last);
      const ScannedLine want = reference_scan_line(p, last);
      ASSERT_EQ(got.kind, want.kind) << round << " at " << (p - first);
      ASSERT_EQ(got.content, want.content) << round << " at " << (p - first);
      ASSERT_EQ(got.end, want.end) << round << " at " << (p - first);
      ASSERT_EQ(got.next, want.next) << round << " at " << (p - first);
    }
  }
}

TEST(LineScanner, HeaderLines) {
  struct Case {
    std::string line;
    bool header;
  };
  // "[x] \v" is no header because a vertical tab is not trimmed, and "[]]" is one because only the
  // first and last bytes count.
  const Case cases[] = {
      {"[General]", true}, {"[]", true},          {"[x] ", true}, {"[x]\t \t", true},
      {"[General", false}, {" [General]", false}, {"[", false},   {"]", false},
      {"[x]y", false},     {"[x] \v", false},     {"", false},    {"[]]", true},
  };
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const unsigned char*>(c.line.data());
    EXPECT_EQ(is_header_line(p, p + c.line.size()), c.header) << c.line;
  }
}

TEST(LineScanner, ClassifiesLinesAndTerminators) {
  const std::string text = "a\r\n  \t\r// c\r\n  //x\n[S]\nlast";
  const auto* first = reinterpret_cast<const unsigned char*>(text.data());
  const auto* last = first + text.size();
  std::vector<std::pair<LineKind, std::string>> seen;
  const unsigned char* p = first;
  while (p < last) {
    if (*p == '\r' || *p == '\n') {
      ++p;
      continue;
    }
    const ScannedLine line = scan_line(p, last);
    seen.emplace_back(line.kind, std::string(line.first, line.end));
    // next already lies behind the terminator, so the branch above is left for empty lines.
    p = line.next;
  }
  const std::vector<std::pair<LineKind, std::string>> expected = {
      {LineKind::Content, "a"},     {LineKind::Ignored, "  \t"}, {LineKind::Ignored, "// c"},
      {LineKind::Ignored, "  //x"}, {LineKind::Header, "[S]"},   {LineKind::Content, "last"},
  };
  EXPECT_EQ(seen, expected);
}

TEST(LineScanner, FindNextSectionOnlyAtLineStarts) {
  const std::string text = "x [General]\n  [Events]\n[Colours\n[HitObjects]  \nrest";
  const auto* first = reinterpret_cast<const unsigned char*>(text.data());
  const auto* found = find_next_section(first, first + text.size());
  // The search passes over a bracket in mid-line, an indented header and the unclosed "[Colours".
  // The length 12 covers just the name with its brackets.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(found), 12), "[HitObjects]");
  // A "[" at the last byte.
  const std::string tail = "abc\n[";
  const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
  EXPECT_EQ(find_next_section(t, t + tail.size()), t + tail.size());
}

}  // namespace
}  // namespace tarn
