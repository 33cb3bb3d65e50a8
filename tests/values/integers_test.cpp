/*
 * Checks the two integer readers against tables of texts. parse_int_prefix takes a number from the
 * front of a range, skips the ASCII space after it and returns where it stopped, or the start of
 * the range on rejection. parse_int_field demands that the whole value be one number and answers
 * with an optional. Both accept -2147483647 to 2147483647, so the lowest 32-bit value is refused.
 */
#include "values/integers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "number_text.h"

namespace tarn {
namespace {

using test::NumberText;

// The offset counts the skipped space as well as the number: "12 ,3" ends at 3, on the comma.
struct PrefixCase {
  std::string text;
  std::ptrdiff_t end;  // 0: rejected
  int64_t value;
};

TEST(ParseIntPrefix, ConsumesNumberAndFollowingSpace) {
  const PrefixCase cases[] = {
      {"0", 1, 0},
      {"12 ,3", 3, 12},
      {"12,3", 2, 12},
      {"  \t-45\t ,", 8, -45},
      {"\n\v\f\r7\r\n", 7, 7},
      {"+5", 2, 5},
      {"007", 3, 7},
      {"-0", 2, 0},
      {"2147483647", 10, 2147483647},
      {"-2147483647", 11, -2147483647},
      {"0000000000000000000000000000002147483647", 40, 2147483647},
      {"5x", 1, 5},
      {"5.0", 1, 5},
      {"1e3", 1, 1},
      {"0x1F", 1, 0},
      {"5 5", 2, 5},
      {"9\xC2\xA0", 1, 9},  // a no-break space is not ASCII space
  };
  for (const auto& c : cases) {
    const NumberText text(c.text);
    // No row expects -99, so a reader that moves on without storing is noticed.
    int64_t value = -99;
    const unsigned char* end = parse_int_prefix(text.first(), text.last(), &value);
    EXPECT_EQ(text.offset(end), c.end) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// Returning the start is unambiguous, because an accepted number consumes at least one digit. The
// 20-digit rows guard the accumulator: 18446744073709551616 is 2^64 and would wrap to an
// acceptable 0 if overflow went unnoticed.
TEST(ParseIntPrefix, RejectsByReturningFirst) {
  const std::string cases[] = {
      "",
      "   ",
      "\t\r\n",
      "+",
      "-",
      " - 5",
      "+ 5",
      "++5",
      "-+5",
      "x5",
      ".5",
      "2147483648",
      "-2147483648",
      "-3000000000",
      "18446744073709551615",
      "18446744073709551616",
      "99999999999999999999,",
      "1844674407370955161",   // under the 64-bit limit but out of range
      "18446744073709551610",  // accumulator at the limit, digit 0: no overflow, out of range
  };
  for (const auto& c : cases) {
    const NumberText text(c);
    int64_t value = 0;
    EXPECT_EQ(parse_int_prefix(text.first(), text.last(), &value), text.first()) << c;
  }
}

// More digits follow the range, so reading beyond it would give 123456 and not 123. An empty range
// counts as a rejection.
TEST(ParseIntPrefix, StopsAtTheEndOfItsRange) {
  const NumberText text("123456");
  int64_t value = 0;
  EXPECT_EQ(parse_int_prefix(text.first(), text.first() + 3, &value), text.first() + 3);
  EXPECT_EQ(value, 123);
  EXPECT_EQ(parse_int_prefix(text.first(), text.first(), &value), text.first());
}

// Texts whose prefix parse_int_prefix would accept, such as "5x", "5.0" or "5 5", are rejected
// here because something is left over.
TEST(ParseIntField, WholeValueIsOneNumber) {
  const std::pair<std::string, std::optional<int32_t>> cases[] = {
      {"5", 5},
      {"\t 5\t ", 5},
      {"\r\n5\r\n", 5},
      {"+5", 5},
      {"007", 7},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"- 5", std::nullopt},
      {"5 5", std::nullopt},
      {"5x", std::nullopt},
      {"5.0", std::nullopt},
      {"0x1F", std::nullopt},
      {"1_000", std::nullopt},
      {"1e3", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483648", std::nullopt},
      {"18446744073709551616", std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    const NumberText text(input);
    EXPECT_EQ(parse_int_field(text.view()), expected) << input;
  }
  // Differs from the "" row, where NumberText supplies a real buffer: here the pointer itself is
  // null.
  EXPECT_EQ(parse_int_field(StrView{0, nullptr}), std::nullopt);
}

}  // namespace
}  // namespace tarn
