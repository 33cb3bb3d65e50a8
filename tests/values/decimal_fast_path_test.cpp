// The eight-digit word reader against a byte loop, and the decimal fast path and the short-decimal
// path of the single-precision reader against fast_float itself over generated numbers.
#include <fast_float/fast_float.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "number_text.h"
#include "values/digit_chunk.h"
#include "values/reals.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

using test::NumberText;

// Reference for read_digit_chunk, one byte at a time: it stops at the first non-digit, at last or
// after eight digits, so "12x" gives length 2 and value 12. Eight digits reach at most 99999999,
// which fits in 32 bits.
DigitChunk ByteLoopChunk(const unsigned char* first, const unsigned char* last) {
  DigitChunk chunk{0, 0};
  for (const unsigned char* p = first; p != last && chunk.length < 8 && is_digit(*p); ++p) {
    chunk.value = chunk.value * 10 + (*p - '0');
    ++chunk.length;
  }
  return chunk;
}

// Only the first size bytes go into the text, so digits further on in the vector must not
// influence the result. The size may not exceed the vector's. A failed ASSERT leaves just this
// helper, and the caller's loop goes on with the next input.
void ExpectChunkMatchesByteLoop(const std::vector<unsigned char>& bytes, std::size_t size) {
  const NumberText text(std::string(bytes.begin(), bytes.begin() + size));
  const DigitChunk expected = ByteLoopChunk(text.first(), text.last());
  const DigitChunk actual = read_digit_chunk(text.first(), text.last());
  ASSERT_EQ(actual.length, expected.length) << std::string(bytes.begin(), bytes.begin() + size);
  ASSERT_EQ(actual.value, expected.value) << std::string(bytes.begin(), bytes.begin() + size);
}

// Ten bytes reach two past an eight-byte word, so the changed byte also lands behind the word, and
// the range ends before, at and after its edge.
TEST(DigitChunk, EveryByteAtEveryPositionAndEveryRangeLength) {
  std::vector<unsigned char> bytes(10);
  for (int position = 0; position < 10; ++position) {
    for (int byte = 0; byte < 256; ++byte) {
      // Refilled every round so that the byte from the previous round is gone. The digits run from
      // 9 down to 0, all different, so a reader that mixed up their order would get another value.
      for (int i = 0; i < 10; ++i) bytes[i] = static_cast<unsigned char>('9' - i);
      bytes[position] = static_cast<unsigned char>(byte);
      for (std::size_t size = 0; size <= bytes.size(); ++size) {
        ExpectChunkMatchesByteLoop(bytes, size);
      }
    }
  }
}

TEST(DigitChunk, RandomWords) {
  // Digits mixed with the bytes next to them and bytes whose +6 carries into the next byte.
  const unsigned char specials[] = {'/', ':', '.', 'e', 'E', ' ', 0, 0x7F, 0x80, 0xF9, 0xFA, 0xFF};
  // A fixed seed gives the same words on each run, so a failure can be repeated.
  std::mt19937 random(20261215);
  std::vector<unsigned char> bytes(9);
  for (int round = 0; round < 20000; ++round) {
    for (auto& b : bytes) {
      const unsigned pick = random() % 16;
      // Ten picks in sixteen are digits, so longer runs of digits turn up often. 0xF9 + 6 is 0xFF
      // and just fits in its byte, while 0xFA + 6 is 0x100 and carries. The modulus 12 must match
      // the size of specials.
      b = pick < 10 ? static_cast<unsigned char>('0' + random() % 10) : specials[random() % 12];
    }
    ExpectChunkMatchesByteLoop(bytes, random() % 10);
  }
}

TEST(DigitChunk, ValuesOfFullWords) {
  const std::pair<std::string, uint32_t> cases[] = {
      {"00000000", 0}, {"99999999", 99999999}, {"12345678", 12345678},
      {"00000001", 1}, {"10000000", 10000000}, {"1234567", 1234567},
  };
  for (const auto& [digits, value] : cases) {
    const NumberText text(digits);
    const DigitChunk chunk = read_digit_chunk(text.first(), text.last());
    // Leading zeros count in the length though they add nothing to the value: "00000001" has
    // length 8 and value 1.
    EXPECT_EQ(chunk.length, digits.size());
    EXPECT_EQ(chunk.value, value);
  }
}

struct FastCase {
  std::string text;    // after the sign
  std::ptrdiff_t end;  // -1: the general route
  double value;
};

// The cases pin down three limits: at most 18 digits with leading zeros counted, a mantissa of at
// most 2^53, and no exponent. "900719925474099.2" has the mantissa 9007199254740992, exactly 2^53,
// and is taken; ending in .3 it is one more and is left to the general route. A second point
// merely ends the number, so "1.2.3" stops at 3.
TEST(DecimalFastPath, TakesShortPlainDecimalsAndLeavesTheRest) {
  const FastCase cases[] = {
      {"1.5", 3, 1.5},
      {"5.", 2, 5.0},
      {".5", 2, 0.5},
      {"0.1,", 3, 0.1},
      {"12x", 2, 12.0},
      {"1.2.3", 3, 1.2},
      {"123456789012345678", -1, 0},                   // 18 digits, mantissa over 2^53
      {"00123456789012345.6", 19, 123456789012345.6},  // 18 digits within 2^53
      {"9007199254740992", 16, 9007199254740992.0},    // 2^53: still exact
      {"9007199254740993", -1, 0},                     // over 2^53
      {"900719925474099.2", 17, 900719925474099.2},
      {"900719925474099.3", -1, 0},
      {"0.00000000000000001", 19, 1e-17},  // 18 digits, leading zeros counted
      {"0.000000000000000001", -1, 0},     // 19 digits
      {"1234567890123456789", -1, 0},
      {"12345678.12345678", 17, 12345678.12345678},
      {"1e5", -1, 0},
      {"1.5E5", -1, 0},
      {"5.e5", -1, 0},
      {"1.", 2, 1.0},
      {".", -1, 0},
      {"", -1, 0},
      {".e5", -1, 0},
      {"x", -1, 0},
      {"-5", -1, 0},
      {"inf", -1, 0},
      {" 5", -1, 0},
  };
  for (const auto& c : cases) {
    const NumberText text(c.text);
    // No case expects 12345, so a path that reports success without writing the value is caught.
    double value = 12345;
    // The text holds no sign; the third argument says whether the number is negative. A null
    // result means that the fast path declined, shown as -1 in the table.
    const unsigned char* end = DecimalFastPath::read(text.first(), text.last(), false, &value);
    EXPECT_EQ(end ? text.offset(end) : -1, c.end) << c.text;
    if (end && c.end >= 0) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  const NumberText zero("0.000");
  double value = 0;
  ASSERT_EQ(DecimalFastPath::read(zero.first(), zero.last(), true, &value), zero.last());
  // 0.0 and -0.0 compare equal, so only signbit shows that the sign survives a zero mantissa.
  EXPECT_TRUE(std::signbit(value));
}

// Random decimal texts shaped around the fast path's limits: digit counts at and around 8, 16,
// 18 and 19, mantissas near 2^53, leading zeros, every kind of ending.
class NumberGenerator {
 public:
  explicit NumberGenerator(uint32_t seed) : random_(seed) {}

  // Case 0 spreads widely with 0 to 20 digits a side, case 1 uses the lengths around the limits,
  // case 2 the values around 2^53, and the default stays short so that many texts fit the fast
  // path. All helpers draw from one random_, so an added or removed draw changes every later text.
  std::string Next() {
    std::string text = Sign();
    switch (random_() % 4) {
      case 0:
        text += Plain(random_() % 21, random_() % 21);
        break;
      case 1:
        text += Plain(Around(), random_() % 3 == 0 ? 0 : Around());
        break;
      case 2:
        text += NearTwoTo53();
        break;
      default:
        text += Plain(random_() % 10, random_() % 10);
        break;
    }
    return text + Ending();
  }

 private:
  std::string Sign() {
    const unsigned pick = random_() % 4;
    return pick == 0 ? "-" : pick == 1 ? "+" : "";
  }

  std::size_t Around() {
    static constexpr std::size_t kCounts[] = {7, 8, 9, 15, 16, 17, 18, 19};
    return kCounts[random_() % 8];
  }

  // One text in five gets zeros in its first half, for example four zeros and then four random
  // digits for a count of 8. This separates the number of digits from the size of the mantissa.
  std::string Digits(std::size_t count) {
    std::string digits;
    const bool leading_zeros = random_() % 5 == 0;
    for (std::size_t i = 0; i < count; ++i) {
      digits += leading_zeros && i < count / 2 ? '0' : static_cast<char>('0' + random_() % 10);
    }
    return digits;
  }

  // Integer digits, then a point and fraction digits when the coin says so.
  std::string Plain(std::size_t integer_digits, std::size_t fraction_digits) {
    std::string text = Digits(integer_digits);
    // The point can also come without fraction digits, giving "12.", or "." alone when there are
    // no integer digits either.
    if (fraction_digits > 0 || random_() % 4 == 0) {
      text += '.';
      text += Digits(fraction_digits);
    }
    return text;
  }

  // A mantissa within a few units of 2^53 with the point anywhere in it.
  std::string NearTwoTo53() {
    // Yields 2^53 - 3 to 2^53 + 3, so both sides of the exactness limit occur.
    const uint64_t mantissa = (uint64_t{1} << 53) - 3 + random_() % 7;
    // The factor 10 makes 17 digits out of 16, which is still under the digit limit but far over
    // 2^53.
    std::string digits = std::to_string(mantissa * (random_() % 2 ? 1 : 10) + random_() % 2);
    // Position 0 puts the point in front of all digits, and a position equal to the size leaves an
    // integer without a point.
    const std::size_t point = random_() % (digits.size() + 1);
    if (point == digits.size()) return digits;
    std::string text(digits, 0, point);
    text.push_back('.');
    text.append(digits, point);
    return text;
  }

  // Some endings continue the number ("E5", "e-3"), some only look as if they did ("e", "e+"), and
  // the others end it. The empty one is listed twice to be drawn more often. The modulus 14 must
  // match the size of the array.
  std::string Ending() {
    static const char* const kEndings[] = {"",  "",   ",",   ":",  "|", "x",  " ",
                                           "e", "E5", "e-3", "e+", ".", ".5", "\n"};
    return kEndings[random_() % 14];
  }

  std::mt19937 random_;
};

using test::SameBits;

TEST(DecimalFastPath, MatchesTheGeneralConversion) {
  NumberGenerator generator(1215);
  int fast = 0;
  constexpr int kRounds = 60000;
  for (int round = 0; round < kRounds; ++round) {
    const std::string input = generator.Next();
    const NumberText text(input);
    // The input can be empty when no part yields a character. Indexing a std::string at its size
    // gives a null character, so these comparisons still work and find no sign.
    const bool has_sign = input[0] == '+' || input[0] == '-';
    const unsigned char* digits = text.first() + (has_sign ? 1 : 0);
    // fast_float takes "-" but not "+", which the readers step over themselves.
    const unsigned char* reference_first = input[0] == '+' ? digits : text.first();
    double reference = 0;
    const auto result =
        fast_float::from_chars(reinterpret_cast<const char*>(reference_first),
                               reinterpret_cast<const char*>(text.last()), reference);
    const bool reference_ok = result.ec == std::errc();
    // Zero stands for failure here because parse_real_prefix is expected to return its first
    // argument when it cannot read a number.
    const std::ptrdiff_t reference_end =
        reference_ok ? text.offset(reinterpret_cast<const unsigned char*>(result.ptr)) : 0;

    double value = 12345;
    if (const unsigned char* end =
            DecimalFastPath::read(digits, text.last(), input[0] == '-', &value)) {
      ++fast;
      // The fast path may decline a good number, but it must not accept one that fast_float
      // rejects, nor end elsewhere or differ in a bit.
      ASSERT_TRUE(reference_ok) << input;
      ASSERT_EQ(text.offset(end), reference_end) << input;
      ASSERT_TRUE(SameBits(reference, value)) << input;
    }
    // The whole reader, fast or general, agrees with the conversion too.
    value = 12345;
    const unsigned char* end = parse_real_prefix(text.first(), text.last(), &value);
    ASSERT_EQ(text.offset(end), reference_end) << input;
    if (reference_ok) {
      ASSERT_TRUE(SameBits(reference, value)) << input;
    }
  }
  // Both routes must be exercised for the comparison to mean something.
  EXPECT_GT(fast, kRounds / 4);
  EXPECT_LT(fast, kRounds * 3 / 4);
}

// Integers of up to ten digits and decimals around the short reader's limits (eight digits a
// side, a mantissa of 2^24), with every kind of ending.
TEST(FloatShortDecimalPath, MatchesTheGeneralConversion) {
  std::mt19937 random(2026);
  static const char* const kEndings[] = {"",   ",", ":",  "x",  " ,", "\t", ".",
                                         ".5", "e", "e2", "E1", "0",  "5.5"};
  // An infinite limit keeps the range check of parse_float_limited out of the way, so only the
  // conversion is compared.
  constexpr float kNoLimit = std::numeric_limits<float>::infinity();
  const auto append_digits = [&](std::string& text, std::size_t count) {
    const bool leading_zeros = random() % 6 == 0;
    for (std::size_t i = 0; i < count; ++i) {
      text += leading_zeros && i < count / 2 ? '0' : static_cast<char>('0' + random() % 10);
    }
  };
  for (int round = 0; round < 60000; ++round) {
    // Minus, plus and no sign come up a third of the time each: one in three for "-", then half of
    // the remaining two thirds for "+".
    std::string input = random() % 3 == 0 ? "-" : random() % 2 ? "+" : "";
    if (random() % 2 == 0) {
      append_digits(input, 1 + random() % 10);
    } else {
      append_digits(input, 1 + random() % 5);
      input += '.';
      append_digits(input, 1 + random() % 9);
    }
    // Endings such as "0" and "5.5" lengthen the number itself: eight digits followed by "0"
    // become nine, one more than the short path's limit.
    input += kEndings[random() % 13];
    const NumberText text(input);
    const unsigned char* reference_first = text.first() + (input[0] == '+' ? 1 : 0);
    float reference = 0;
    const auto result =
        fast_float::from_chars(reinterpret_cast<const char*>(reference_first),
                               reinterpret_cast<const char*>(text.last()), reference);
    // Every text has at least one digit and a modest size, so the reference must succeed. No
    // rejected input is compared in this test.
    ASSERT_EQ(result.ec, std::errc()) << input;
    // parse_float_limited also steps over spaces behind the number, which fast_float does not.
    // With the ending " ," both positions must be on the comma.
    const unsigned char* reference_end =
        skip_ascii_space(reinterpret_cast<const unsigned char*>(result.ptr), text.last());

    float value = 12345;
    const unsigned char* end = parse_float_limited(text.first(), text.last(), &value, kNoLimit);
    ASSERT_EQ(end, reference_end) << input;
    ASSERT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(reference)) << input;
  }
}

}  // namespace
}  // namespace tarn
