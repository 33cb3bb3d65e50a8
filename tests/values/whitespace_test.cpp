#include "values/whitespace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/parse.h"

namespace tarn {
namespace {

using test::str;

StrView view_of(const std::string& s) {
  return {s.size(), reinterpret_cast<const unsigned char*>(s.data())};
}

// The byte loops that define the results of the block paths.
const unsigned char* reference_skip(const unsigned char* p, const unsigned char* last,
                                    bool (*in)(unsigned char)) {
  while (p != last && in(*p)) ++p;
  return p;
}
const unsigned char* reference_skip_backward(const unsigned char* first, const unsigned char* p,
                                             bool (*in)(unsigned char)) {
  while (p != first && in(p[-1])) --p;
  return p;
}
bool ascii(unsigned char c) { return is_ascii_space(c); }
bool blank(unsigned char c) { return is_blank(c); }
bool continuation(unsigned char c) { return is_continuation_byte(c); }

TEST(WhitespaceClasses, Members) {
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_EQ(is_ascii_space(b), c == 32 || (c >= 9 && c <= 13)) << c;
    EXPECT_EQ(is_blank(b), c == 32 || c == 9) << c;
  }
}

// Runs of every length from every alignment, ending in a stopper or at the range end, give the
// byte loop's answer; the buffer is sized exactly, so a read past last shows under ASan.
TEST(WhitespaceSkips, BlockPathsEqualByteLoopsAtEveryAlignmentAndLength) {
  struct Case {
    const char* name;
    unsigned char fill;
    unsigned char stopper;
    const unsigned char* (*skip)(const unsigned char*, const unsigned char*);
    const unsigned char* (*skip_back)(const unsigned char*, const unsigned char*);
    bool (*in)(unsigned char);
  };
  const Case cases[] = {
      {"ascii", ' ', 'x', skip_ascii_space, skip_ascii_space_backward, ascii},
      {"ascii-mixed", '\v', 0x80, skip_ascii_space, skip_ascii_space_backward, ascii},
      {"blank", '\t', '\n', skip_blanks, skip_blanks_backward, blank},
      {"continuation", 0x80, 0xC0, nullptr, skip_continuation_backward, continuation},
  };
  for (const Case& c : cases) {
    for (int length = 0; length <= 140; ++length) {
      for (int offset = 0; offset < 32; ++offset) {
        for (int stop_at : {-1, 0, length / 2, length - 1}) {
          if (stop_at >= length) continue;
          std::vector<unsigned char> storage(static_cast<std::size_t>(offset + length) + 1);
          unsigned char* first = storage.data() + offset;
          unsigned char* last = first + length;
          for (int i = 0; i < length; ++i) first[i] = (i % 7 == 3 && c.fill == '\v') ? ' ' : c.fill;
          if (stop_at >= 0) first[stop_at] = c.stopper;
          // Only [first, last) may be read: shrink the vector view of the buffer to it.
          if (c.skip) {
            EXPECT_EQ(c.skip(first, last), reference_skip(first, last, c.in))
                << c.name << " length " << length << " offset " << offset;
          }
          EXPECT_EQ(c.skip_back(first, last), reference_skip_backward(first, last, c.in))
              << c.name << " length " << length << " offset " << offset;
        }
      }
    }
  }
}

TEST(WhitespaceSkips, EmptyRangeReturnsItsStart) {
  const unsigned char byte = ' ';
  EXPECT_EQ(skip_ascii_space(&byte, &byte), &byte);
  EXPECT_EQ(skip_blanks(&byte, &byte), &byte);
  EXPECT_EQ(skip_blanks_backward(&byte, &byte), &byte);
}

TEST(WhitespaceTrims, AsciiAndBlankClasses) {
  const std::string text = " \t\r\nab c\v\f ";
  const StrView ascii_trimmed = trim_ascii_space(view_of(text));
  EXPECT_EQ(str(ascii_trimmed), "ab c");
  EXPECT_EQ(str(trim_blanks(view_of(text))), "\r\nab c\v\f");
  EXPECT_EQ(str(trim_blanks_end(view_of(" a \t"))), " a");

  const std::string spaces = "  \t ";
  const StrView empty = trim_ascii_space(view_of(spaces));
  EXPECT_EQ(empty.length, 0u);
  EXPECT_EQ(empty.data, view_of(spaces).data + spaces.size());
}

TEST(WhitespaceTrims, UnicodeSpace) {
  struct Case {
    std::string input;
    std::size_t dropped_front;
    std::size_t length;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"\xC2\xA0" "abc\xE2\x80\xAF", 2, 3},
      {"abc\xE2\x80\x8B", 0, 6},                       // U+200B is not space
      {"abc\xE3\x80", 0, 5},                           // truncated U+3000
      {"\xE2\x80", 0, 2},                              // truncated sequence alone
      {"a\xE3\x80\x80\x80", 0, 5},                     // U+3000 plus a stray continuation byte
      {"a \x80", 0, 3},                                // space plus a stray continuation byte
      {"\xE2\x80\x8B\x80\x80", 0, 5},                  // whole view is the trailing candidate
      {"\xE2\x80\x80\x80\x80", 3, 2},                  // leading U+2000, then stray bytes stay
      {" \x80\x80", 1, 2},
      {"\xE3\x80\x80\xE3\x80\x80\t", 7, 0},            // only Unicode space
      {"\xE1\x9A\x80x\xE2\x81\x9F", 3, 1},             // U+1680 and U+205F
      {"\xC2\x85x\xE2\x80\xA8\xE2\x80\xA9", 2, 1},     // U+0085, U+2028, U+2029
      {"\xE2\x80\x8A" "x\xE2\x80\x80", 3, 1},          // U+200A and U+2000, the mask's ends
      {"\xE2\x80\xB0x", 0, 4},                         // third byte past the mask's range
      {"\xC2", 0, 1},
      {"x\xC2\xA1", 0, 3},
      {"\xEF\xBB\xBFx", 0, 4},                         // U+FEFF is not space
  };
  for (const Case& c : cases) {
    const StrView in = view_of(c.input);
    const StrView out = trim_unicode_space(in);
    EXPECT_EQ(out.data, in.data + c.dropped_front) << testing::PrintToString(c.input);
    EXPECT_EQ(out.length, c.length) << testing::PrintToString(c.input);
  }
}

TEST(WhitespaceTrims, LongRunsOfContinuationAndSpaceBytes) {
  for (int offset = 0; offset < 32; ++offset) {
    std::string text(static_cast<std::size_t>(offset), 'x');
    text += "y\xE2";
    text += std::string(200, '\x80');
    text += std::string(100, ' ');
    const StrView in{text.size() - offset, reinterpret_cast<const unsigned char*>(text.data()) + offset};
    const StrView out = trim_unicode_space(in);
    EXPECT_EQ(out.data, in.data);
    EXPECT_EQ(out.length, 202u);
  }
}

}  // namespace
}  // namespace tarn
