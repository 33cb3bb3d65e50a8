// The out-of-range rules around fast_float, for the release installed here and, through the
// verdict function, for releases that report out-of-range results with an error code.
#include "values/general_conversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "number_text.h"

namespace tarn {
namespace {

using test::NumberText;

template <typename T>
struct Verdict {
  std::errc ec;
  T value;
  bool infinity_word;
  bool accepted;
};

template <typename T>
void ExpectVerdicts() {
  constexpr T inf = std::numeric_limits<T>::infinity();
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  const Verdict<T> cases[] = {
      {std::errc(), T(1.5), false, true},
      {std::errc(), T(0), false, true},   // underflow, not reported
      {std::errc(), -T(0), false, true},  // underflow, not reported
      {std::errc(), inf, false, false},   // overflow, not reported
      {std::errc(), -inf, false, false},
      {std::errc(), inf, true, true},  // the word inf
      {std::errc(), -inf, true, true},
      {std::errc(), nan, false, true},                      // the word nan
      {std::errc::result_out_of_range, T(0), false, true},  // reported underflow
      {std::errc::result_out_of_range, -T(0), false, true},
      {std::errc::result_out_of_range, inf, false, false},  // reported overflow
      {std::errc::result_out_of_range, -inf, false, false},
      {std::errc::result_out_of_range, nan, false, false},  // value left unwritten
      {std::errc::invalid_argument, T(0), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conversion_accepted(c.ec, c.value, c.infinity_word), c.accepted)
        << static_cast<int>(c.ec) << " " << c.value << " " << c.infinity_word;
  }
}

TEST(ConversionVerdict, DoubleAndFloat) {
  ExpectVerdicts<double>();
  ExpectVerdicts<float>();
}

struct ConvertCase {
  std::string text;
  std::ptrdiff_t end;  // 0: refused
  double value;
};

TEST(ConvertGeneral, DoubleRangeEdges) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const ConvertCase cases[] = {
      {"1e308", 5, 1e308},
      {"1e309", 0, 0},
      {"-1e309", 0, 0},
      {"179769313486231580793728971405303415079934132710037826936173778980444968292764750946649"
       "017977587207096330286416692887910946555547851940402630657488671505820681908902000708383"
       "676273854845817711531764475730270069855571366959622842914819860834936475292719074168444"
       "365510704342711559699508093042880177904174497792",
       0, 0},  // exactly halfway between the largest double and 2^1024: rounds up, overflows
      {"179769313486231580793728971405303415079934132710037826936173778980444968292764750946649"
       "017977587207096330286416692887910946555547851940402630657488671505820681908902000708383"
       "676273854845817711531764475730270069855571366959622842914819860834936475292719074168444"
       "365510704342711559699508093042880177904174497791",
       309, 1.7976931348623157e308},  // just below halfway: the largest double
      {"1e-320", 6, 1e-320},
      {"1e-400", 6, 0.0},
      {"-1e-400", 7, -0.0},
      {"0e999999", 8, 0.0},
      {"1e-99999999999", 14, 0.0},
      {"1e99999999999", 0, 0},
      {"inf", 3, inf},
      {"-infinity", 9, -inf},
      {"Inf+", 3, inf},
      {"+1", 0, 0},  // the plus sign is the wrappers' business
      {" 1", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    const NumberText text(c.text);
    double value = 12345;
    const unsigned char* end = convert_general(text.first(), text.last(), &value);
    EXPECT_EQ(end ? text.offset(end) : 0, c.end) << c.text;
    if (c.end != 0) {
      EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(c.value)) << c.text;
    }
  }
}

TEST(ConvertGeneral, FloatRangeEdges) {
  struct FloatCase {
    std::string text;
    std::ptrdiff_t end;
    float value;
  };
  const FloatCase cases[] = {
      {"3.4028234e38", 12, 3.4028234e38f},
      {"3.4028236e38", 0, 0},  // past the rounding boundary of the largest float
      {"1e39", 0, 0},
      {"1e-45", 5, 1e-45f},
      {"1e-46", 5, 0.0f},
      {"-1e-50", 6, -0.0f},
  };
  for (const auto& c : cases) {
    const NumberText text(c.text);
    float value = 12345;
    const unsigned char* end = convert_general(text.first(), text.last(), &value);
    EXPECT_EQ(end ? text.offset(end) : 0, c.end) << c.text;
    if (c.end != 0) {
      EXPECT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(c.value)) << c.text;
    }
  }
}

}  // namespace
}  // namespace tarn
