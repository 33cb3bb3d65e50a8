/*
 * Checks the floating-point readers from the loosest to the strictest. The prefix readers return
 * where the number ended, or the start of the range on rejection; the limited ones also skip
 * surrounding whitespace and refuse magnitudes above a limit; the field readers require the whole
 * value to be one number; parse_rating clamps on top of that. Results are compared bit for bit,
 * which pins both the rounding and the sign of zero.
 */
#include "values/reals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "number_text.h"

namespace tarn {
namespace {

using test::NumberText;

// Serves as an expected value and also as a limit: with an infinite limit the word "inf" is
// accepted, while a number that overflows is still refused.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kInfF = std::numeric_limits<float>::infinity();

using test::SameBits;

// The end offset decides whether the value counts; in rejected rows the value is a mere
// placeholder.
struct PrefixCase {
  std::string text;
  std::ptrdiff_t end;  // 0: rejected
  double value;        // compared when accepted
};

// Leading spaces and tabs are skipped, but no other whitespace, and one sign may follow. The
// longest valid number is taken and the rest left alone: "1e+" stops after the 1 since the
// exponent has no digits, "infinit" stops after "inf", and "0x10" reads the 0. Overflow is a
// rejection, whereas underflow gives a zero that keeps its sign.
TEST(ParseDoublePrefix, Table) {
  const PrefixCase cases[] = {
      {"1.5", 3, 1.5},
      {" \t1.5", 5, 1.5},
      {"+1.5", 4, 1.5},
      {"-1.5", 4, -1.5},
      {"-0", 2, -0.0},
      {"1e5x", 3, 1e5},
      {"1e", 1, 1.0},
      {"1e+", 1, 1.0},
      {"1E-2", 4, 0.01},
      {"5.", 2, 5.0},
      {".5", 2, 0.5},
      {"0.1", 3, 0.1},
      {"1e400", 0, 0},
      {"-1e400", 0, 0},
      {"1.7976931348623157e308", 22, 1.7976931348623157e308},
      {"1.7976931348623159e308", 0, 0},  // rounds to infinity
      {"1e-400", 6, 0.0},
      {"-1e-400", 7, -0.0},
      {"4.9e-324", 8, 4.9e-324},
      {"2e-324", 6, 0.0},  // below half the smallest subnormal
      {"inf", 3, kInf},
      {"-inf", 4, -kInf},
      {"+Infinity,", 9, kInf},
      {"INFINITYx", 8, kInf},
      {"infinit", 3, kInf},
      {"+-1", 0, 0},
      {"++1", 0, 0},
      {"-+1", 0, 0},
      {"+", 0, 0},
      {"-", 0, 0},
      {".", 0, 0},
      {"", 0, 0},
      {" \t", 0, 0},
      {"\n1", 0, 0},
      {"\v1", 0, 0},
      {"\f1", 0, 0},
      {"\r1", 0, 0},
      {"\xC2\xA0"
       "1",
       0, 0},  // a no-break space is never skipped
      {"- 1", 0, 0},
      {"+ 1", 0, 0},
      {"0x10", 1, 0.0},
      {"in", 0, 0},
      {"e5", 0, 0},
  };
  for (const auto& c : cases) {
    const NumberText text(c.text);
    // A starting value that no accepted row expects, so a reader that returns a position without
    // storing fails the comparison.
    double value = 12345;
    const unsigned char* end = parse_double_prefix(text.first(), text.last(), &value);
    EXPECT_EQ(text.offset(end), c.end) << c.text;
    if (c.end != 0) {
      EXPECT_TRUE(SameBits(c.value, value)) << c.text;
    }
  }
}

// A parenthesised suffix is consumed just when it is closed and made of letters, digits and
// underscores: "NaN(abc)z" ends at 8, but "nan(a-b)" and "nan(ab" end at 3, right after the word.
TEST(ParseDoublePrefix, NotANumberWords) {
  const std::pair<std::string, std::ptrdiff_t> cases[] = {
      {"nan", 3}, {"NaN(abc)z", 8}, {"-nan", 4}, {"+nan(_1A)", 9}, {"nan(a-b)", 3}, {"nan(ab", 3},
  };
  for (const auto& [input, end_offset] : cases) {
    const NumberText text(input);
    double value = 0;
    const unsigned char* end = parse_double_prefix(text.first(), text.last(), &value);
    EXPECT_EQ(text.offset(end), end_offset) << input;
    // NaN compares unequal even to itself, so these rows need isnan, with the sign checked
    // separately below.
    EXPECT_TRUE(std::isnan(value)) << input;
    EXPECT_EQ(std::signbit(value), input[0] == '-') << input;
  }
}

// The rows straddle the point where a double stops holding every integer, 2^53 = 9007199254740992.
// Above it the neighbours are 2 apart: 9007199254740995 lies halfway between ...994 and ...996 and
// goes to the even one, ...996. The test sees results and not the route taken, so either route may
// serve a text as long as the answer is the same.
TEST(ParseRealPrefix, FastAndGeneralRoutesAgree) {
  const PrefixCase cases[] = {
      {"1.5,", 3, 1.5},
      {"-.5", 3, -0.5},
      {"+.5", 3, 0.5},
      {"-0", 2, -0.0},
      {"1.5e3,", 5, 1500.0},
      {"12:", 2, 12.0},
      {"0.1234567890123456789", 21, 0.1234567890123456789},
      {"9007199254740992", 16, 9007199254740992.0},
      {"9007199254740993", 16, 9007199254740992.0},  // over 2^53: ties to even
      {"9007199254740995", 16, 9007199254740996.0},
      {"900719925474099.25", 18, 900719925474099.25},
      {"1234567890123456789", 19, 1234567890123456789.0},
      {"123456789012345678.9", 20, 123456789012345678.9},
      {" 7", 2, 7.0},  // blanks only reach the general route
      {"+-5", 0, 0},
      {"inf", 3, kInf},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    const NumberText text(c.text);
    double value = 12345;
    const unsigned char* end = parse_real_prefix(text.first(), text.last(), &value);
    EXPECT_EQ(text.offset(end), c.end) << c.text;
    if (c.end != 0) {
      EXPECT_TRUE(SameBits(c.value, value)) << c.text;
    }
  }
}

// The limit applies to the magnitude and is inclusive: with 131072, "131072" passes, and both
// "131072.01" and "-131072.01" are refused.
struct LimitedCase {
  std::string text;
  double limit;
  std::ptrdiff_t end;  // 0: rejected
  double value;
};

// Here newlines, carriage returns, vertical tabs and form feeds are skipped on both sides, and the
// returned offset includes them: "\r\n 3\t\n" ends at 6. A blank between sign and digits is still
// an error.
TEST(ParseDoubleLimited, Table) {
  // A double holds 2147483647 exactly, so 2147483647.5 can be told apart from it and refused.
  const double big = 2147483647;
  const LimitedCase cases[] = {
      {"3  ,", big, 3, 3.0},
      {"\r\n 3\t\n", big, 6, 3.0},
      {"\v\f3\v\f,", big, 5, 3.0},
      {"- 5", big, 0, 0},
      {"+-5", big, 0, 0},
      {"1e-5", big, 4, 1e-5},
      {"-2.5e3", big, 6, -2500.0},
      {"+4", big, 2, 4.0},
      {"2147483647", big, 10, 2147483647.0},
      {"-2147483647", big, 11, -2147483647.0},
      {"2147483647.5", big, 0, 0},
      {"3000000000", big, 0, 0},
      {"131072", 131072, 6, 131072.0},
      {"131072.01", 131072, 0, 0},
      {"-131072.01", 131072, 0, 0},
      {"inf", big, 0, 0},
      {"-infinity", big, 0, 0},
      {"nan", big, 0, 0},
      {"1e400", kInf, 0, 0},  // overflow is refused even without a finite limit
      {"inf", kInf, 3, kInf},
      {"-1e-400 ", big, 8, -0.0},
      {"", big, 0, 0},
      {"  ", big, 0, 0},
      {"+", big, 0, 0},
      {"x", big, 0, 0},
  };
  for (const auto& c : cases) {
    const NumberText text(c.text);
    double value = 12345;
    const unsigned char* end = parse_double_limited(text.first(), text.last(), &value, c.limit);
    EXPECT_EQ(text.offset(end), c.end) << c.text;
    if (c.end != 0) {
      EXPECT_TRUE(SameBits(c.value, value)) << c.text;
    }
  }
}

// Stricter about whitespace than parse_double_limited: spaces and tabs may surround the number,
// but "1.5\r" and "\n1.5" are rejected. 9007199254740993 fails because it exceeds the limit of
// 2147483647, not because a double can't hold it.
TEST(ParseRealField, Table) {
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"1.5", 1.5},
      {"1.5e3", 1500.0},
      {"0.1", 0.1},
      {"0.1234567890123456789", 0.1234567890123456789},
      {"5.", 5.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+.5", 0.5},
      {"-0", -0.0},
      {" \t1.5", 1.5},
      {"1.5 \t", 1.5},
      {"2147483647", 2147483647.0},
      {"-2147483647", -2147483647.0},
      {"1e-400", 0.0},
      {".", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"+-5", std::nullopt},
      {"-+5", std::nullopt},
      {"- 5", std::nullopt},
      {"5 5", std::nullopt},
      {"\n1.5", std::nullopt},
      {"1.5\n", std::nullopt},
      {"1.5\r", std::nullopt},
      {"1.5\v", std::nullopt},
      {"\f1.5", std::nullopt},
      {"1.5\xC2\xA0", std::nullopt},
      {"9007199254740993", std::nullopt},
      {"5x", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483647.5", std::nullopt},
      {"inf", std::nullopt},
      {"-inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e400", std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    const NumberText text(input);
    const RealField field = parse_real_field(text.view());
    EXPECT_EQ(field.ok, expected.has_value()) << input;
    // Rejected rows are compared too: the value must then be +0.0, so a caller never finds a
    // half-parsed number in the result.
    EXPECT_TRUE(SameBits(expected.value_or(0.0), field.value)) << input;
  }
}

// Like LimitedCase, but both the limit and the value are floats, which matters because the
// comparison uses the rounded number.
struct FloatCase {
  std::string text;
  float limit;
  std::ptrdiff_t end;  // 0: rejected
  float value;
};

// The limit is tested after rounding to float. Floats just above 2^31 are 256 apart, so 2147483700
// rounds down to 2147483648 and passes, while 2147484000 rounds to 2147483904 and is refused. The
// rows near 65536, where the spacing is 0.0078125, check ties: 65536.01171875 is one and a half
// steps up and goes to the even second step, 65536.015625.
TEST(ParseFloatLimited, Table) {
  // 2^31 and not 2147483647, which a float can't represent.
  const float field = 2147483648.0f;
  const FloatCase cases[] = {
      {"5", field, 1, 5.0f},
      {" \r\n-5\t\n,", field, 7, -5.0f},
      {"+5", field, 2, 5.0f},
      {"-0", field, 2, -0.0f},
      {"16777217", field, 8, 16777216.0f},  // float rounding, ties to even
      {"16777219", field, 8, 16777220.0f},
      {"16777216.5", field, 10, 16777216.0f},
      {"0.1", field, 3, 0.1f},
      {"\v\f1\v\f", field, 5, 1.0f},
      {"3.4028235e38", kInfF, 12, 3.4028235e38f},
      {"99999999", field, 8, 100000000.0f},
      {"5.1", field, 3, 5.1f},
      {"0.7", field, 3, 0.7f},
      {"5e1", field, 3, 50.0f},
      {"5.", field, 2, 5.0f},
      {".5", field, 2, 0.5f},
      {"1e", field, 1, 1.0f},
      {"2147483700", field, 10, 2147483648.0f},
      {"2147483648", field, 10, 2147483648.0f},
      {"2147484000", field, 0, 0},
      {"1e10", field, 0, 0},
      {"131072", 131072.0f, 6, 131072.0f},
      {"131073", 131072.0f, 0, 0},
      {"-1e-50", field, 6, -0.0f},
      {"1e-50", field, 5, 0.0f},
      {"3.5e38", kInfF, 0, 0},  // overflows float
      {"1e400", kInfF, 0, 0},
      {"inf", kInfF, 3, kInfF},
      {"inf", field, 0, 0},
      {"-Infinity", field, 0, 0},
      {"nan", field, 0, 0},
      {"nan", kInfF, 0, 0},
      {"", field, 0, 0},
      {"  ", field, 0, 0},
      {"+", field, 0, 0},
      {"-", field, 0, 0},
      {"+-5", field, 0, 0},
      {"-+5", field, 0, 0},
      {"++5", field, 0, 0},
      {"- 5", field, 0, 0},
      {"123456789", field, 9, 123456792.0f},  // nine digits: the general route
      {"12345678x", field, 8, 12345678.0f},
      {"0.1234567890123456789", field, 21, 0.1234567890123456789f},
      {"65536.00390625", field, 14, 65536.0f},       // halfway: ties to even
      {"65536.01171875", field, 14, 65536.015625f},  // halfway: ties to even
      {"158.995358", field, 10, 158.995358f},
      {"-92.699|", field, 7, -92.699f},
      {"0.00000001", field, 10, 1e-8f},
      {"1.5e1", field, 5, 15.0f},
      {"1.5.5", field, 3, 1.5f},
  };
  for (const auto& c : cases) {
    const NumberText text(c.text);
    float value = 12345;
    const unsigned char* end = parse_float_limited(text.first(), text.last(), &value, c.limit);
    EXPECT_EQ(text.offset(end), c.end) << c.text;
    if (c.end != 0) {
      EXPECT_TRUE(SameBits(c.value, value)) << c.text;
    }
  }
}

// Guards against a shortcut through double, which would give the right answer for nearly all texts
// and miss by one float step here.
TEST(ParseFloatLimited, ConvertsWithoutDoubleRounding) {
  // 1.00000005960464477539062500001 lies just above the midpoint between 1 and the next float;
  // rounded to double first it lands on the midpoint and then rounds down to 1.
  const NumberText text("1.00000005960464477539062500001");
  float value = 0;
  // Fatal, because the value means nothing unless the whole text was consumed; the limit of 10 is
  // merely wide enough not to interfere.
  ASSERT_EQ(parse_float_limited(text.first(), text.last(), &value, 10.0f), text.last());
  EXPECT_TRUE(SameBits(std::nextafter(1.0f, 2.0f), value));
}

// More lenient than parse_real_field in two ways: "5\r" and "\v5\f" pass, as whitespace of any
// ASCII kind may surround the number, and 2147483648 itself is still in range.
TEST(ParseFloatField, Table) {
  const std::pair<std::string, std::optional<float>> cases[] = {
      {"5.1", 5.1f},         {"0.7", 0.7f},
      {"5\r", 5.0f},         {"\r\n 5 \t\r", 5.0f},
      {"-0", -0.0f},         {"1e10", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt},
      {"", std::nullopt},    {"5 5", std::nullopt},
      {"5x", std::nullopt},  {"2147483648", 2147483648.0f},
      {"\v5\f", 5.0f},       {"5\xC2\xA0", std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    const NumberText text(input);
    const std::optional<float> value = parse_float_field(text.view());
    // Must be fatal: if just one side held a value, the comparison below would dereference an
    // empty optional.
    ASSERT_EQ(value.has_value(), expected.has_value()) << input;
    if (expected) {
      EXPECT_TRUE(SameBits(*expected, *value)) << input;
    }
  }
}

// Rounding to float comes before the clamp, and the result is widened to double. So 10.0000001 is
// already 10 as a float, and "-0" stays -0 because it is not less than 0. The clamp doesn't save
// everything: "11" becomes 10, but "1e10" is rejected as out of range for a float field.
TEST(ParseRating, ClampsTheFloatToZeroToTen) {
  const std::pair<std::string, RealField> cases[] = {
      {"9.5", {true, 9.5}},   {"5.1", {true, 5.099999904632568}},
      {"11", {true, 10.0}},   {"10.0000001", {true, 10.0}},
      {"-1", {true, 0.0}},    {"-0", {true, -0.0}},
      {"abc", {false, 0.0}},  {"", {false, 0.0}},
      {"1e10", {false, 0.0}},
  };
  for (const auto& [input, expected] : cases) {
    const NumberText text(input);
    // Takes length and pointer separately, in the order the field handlers receive them.
    const RealField rating = parse_rating(text.view().length, text.first());
    EXPECT_EQ(rating.ok, expected.ok) << input;
    // Also holds for rejected texts, whose value must be +0.0.
    EXPECT_TRUE(SameBits(expected.value, rating.value)) << input;
  }
}

}  // namespace
}  // namespace tarn
