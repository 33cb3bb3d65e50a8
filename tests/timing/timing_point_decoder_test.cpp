// The decoder of common timing-point lines against the general reader: same accept/reject and the
// same fields, bit for bit, on generated lines of every shape near the decoder's limits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "timing/timing_point_decoder.h"
#include "timing/timing_point_line.h"

namespace tarn {
namespace {

class LineGenerator {
 public:
  explicit LineGenerator(uint64_t seed) : rng_(seed) {}

  std::string line() {
    // Half the lines stay close to the common shape, so the decoder's own limits are crossed
    // often; the rest mix in every odd column.
    common_ = percent(50);
    const int columns = common_ || percent(90) ? 8 : 1 + below(10);
    text_.clear();
    time_column();
    if (columns >= 2) {
      text_ += ',';
      beat_length_column();
    }
    for (int k = 3; k <= columns; ++k) {
      text_ += ',';
      small_column(k);
    }
    if (common_) return text_;
    if (percent(3)) text_ += ',';
    if (percent(2)) text_.insert(below(static_cast<int>(text_.size()) + 1), 1, pick(" \t-.,+e"));
    return text_;
  }

 private:
  int below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool percent(int p) { return below(100) < p; }
  char pick(const char* chars) {
    return chars[below(static_cast<int>(std::char_traits<char>::length(chars)))];
  }
  void digits(int n) {
    for (int i = 0; i < n; ++i) text_ += static_cast<char>('0' + below(10));
  }
  template <std::size_t N>
  void one_of(const char* const (&words)[N]) {
    text_ += words[below(static_cast<int>(N))];
  }

  void time_column() {
    const int r = common_ ? below(80) : below(100);
    if (r < 75) return digits(1 + below(8));
    if (r < 80) return digits(9 + below(3));
    if (r < 85) {
      text_ += '-';
      return digits(1 + below(6));
    }
    if (r < 88) {
      digits(1 + below(8));
      text_ += '.';
      return digits(below(9));
    }
    if (r < 90) {
      digits(1 + below(3));
      text_ += 'e';
      return digits(1);
    }
    if (r < 93) {
      text_ += ' ';
      digits(1 + below(5));
      text_ += ' ';
      return;
    }
    if (r < 95) {
      text_ += '+';
      return digits(1 + below(5));
    }
    one_of({"", "nan", "inf", "-", "x1", "2147483648", "0x10", "1,"});
  }

  void beat_length_column() {
    const int r = common_ ? below(85) : below(100);
    if (r < 70) {
      if (percent(20)) text_ += '-';
      digits(percent(90) ? 1 + below(8) : 9 + below(2));
      if (percent(70)) {
        text_ += '.';
        digits(percent(90) ? below(14) : 14 + below(7));
      }
      return;
    }
    if (r < 80) {
      // Mantissas around and above 2^53: 16 to 19 digits with a large integer part.
      if (percent(20)) text_ += '-';
      text_ += percent(50) ? '9' : static_cast<char>('1' + below(9));
      digits(7);
      text_ += '.';
      return digits(8 + below(4));
    }
    if (r < 85) {
      return one_of({"90071992.54740992", "90071992.54740993", "9007199.254740993",
                     "90071992.547409921", "-90071992.54740993", "0.9007199254740993",
                     "00000000.0000000000", "99999999.9999999999"});
    }
    one_of({"nan", "-NaN", "inf", "1e5", " 500", "500 ", "+500", "", ".5", "5.", "-.5", "-", "--5",
            "5..5", "-0", "-0.0", "1e400", "NAN "});
  }

  void small_column(int k) {
    const int r = common_ ? below(82) : below(100);
    if (r < 80) {
      // SampleSet mostly in range, so the decoder takes the line.
      if (k == 4 && percent(75)) {
        text_ += static_cast<char>('0' + below(4));
        return;
      }
      if (k == 3 && percent(20)) {
        text_ += '0';
        return digits(below(3));
      }
      return digits(1 + below(4));
    }
    if (r < 85) return digits(5 + below(2));
    one_of({"", " 1", "-1", "+1", "1 ", "x", "0.5", "1e2", "0x", "2147483648"});
  }

  std::mt19937_64 rng_;
  bool common_ = false;
  std::string text_;
};

::testing::AssertionResult SamePoint(const TimingPoint& a, const TimingPoint& b) {
  if (std::bit_cast<uint64_t>(a.Time) == std::bit_cast<uint64_t>(b.Time) &&
      std::bit_cast<uint64_t>(a.BeatLength) == std::bit_cast<uint64_t>(b.BeatLength) &&
      a.Meter == b.Meter && a.SampleSet == b.SampleSet && a.SampleIndex == b.SampleIndex &&
      a.Volume == b.Volume && a.Uninherited == b.Uninherited && a.Effects == b.Effects) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "(" << a.Time << "," << a.BeatLength << "," << a.Meter << "," << a.SampleSet << ","
         << a.SampleIndex << "," << a.Volume << "," << a.Uninherited << "," << a.Effects << ") vs ("
         << b.Time << "," << b.BeatLength << "," << b.Meter << "," << b.SampleSet << ","
         << b.SampleIndex << "," << b.Volume << "," << b.Uninherited << "," << b.Effects << ")";
}

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Reads one line through every path; buffer_end decides whether the decoder loads in place.
// Returns whether the decoder took the line.
bool check_line(const unsigned char* first, const unsigned char* end,
                const unsigned char* buffer_end, const std::string& line) {
  TimingPoint general{};
  const bool accepted = read_timing_point_general(first, end, &general);
  TimingPoint chosen{};
  EXPECT_EQ(read_timing_point(first, end, buffer_end, &chosen), accepted) << line;
  if (accepted) {
    EXPECT_TRUE(SamePoint(general, chosen)) << line;
  }
#if TARN_AVX2
  TimingPoint decoded{};
  if (decode_timing_point_line(first, end, buffer_end, &decoded)) {
    EXPECT_TRUE(accepted) << line;
    EXPECT_TRUE(SamePoint(general, decoded)) << line;
    return true;
  }
#endif
  return false;
}

TEST(TimingPointDecoder, MatchesGeneralReaderOnGeneratedLines) {
  LineGenerator generator(0x7A524E);
  constexpr int kLines = 40000;
  std::vector<std::string> lines;
  std::string joined;
  for (int i = 0; i < kLines; ++i) {
    lines.push_back(generator.line());
    joined += lines.back();
    joined += '\n';
  }
  int decoded = 0;
  // In place inside a larger buffer, then each line alone in a buffer of exactly its size.
  const unsigned char* p = bytes(joined);
  const unsigned char* const joined_end = p + joined.size();
  for (const std::string& line : lines) {
    decoded += check_line(p, p + line.size(), joined_end, line);
    p += line.size() + 1;
  }
  for (const std::string& line : lines) {
    const std::vector<unsigned char> alone(line.begin(), line.end());
    check_line(alone.data(), alone.data() + alone.size(), alone.data() + alone.size(), line);
  }
  if (simd::kVectorBuild) {
    EXPECT_GT(decoded, kLines / 4);
  }
}

TEST(TimingPointDecoder, TakesTheCommonShapes) {
  const char* lines[] = {
      "12345,333.333333333333,4,2,1,60,1,0",
      "1,1,1,1,1,1,1,1",
      "99999999,-99999999.9999999999,9999,3,9999,9999,9999,9999",
      "0,90071992.54740993,4,0,0,100,1,0",  // mantissa above 2^53
      "0,-0,0,0,0,0,0,0",
      "86535.3705,-70.5882352941176,4,1,0,62,0,0",  // a fractional time
      "12345678.1234567,500,4,1,0,62,0,0",
  };
  for (const std::string line : lines) {
    TimingPoint general{};
    ASSERT_TRUE(read_timing_point_general(bytes(line), bytes(line) + line.size(), &general))
        << line;
    const std::vector<unsigned char> alone(line.begin(), line.end());
    EXPECT_EQ(
        check_line(alone.data(), alone.data() + alone.size(), alone.data() + alone.size(), line),
        simd::kVectorBuild)
        << line;
  }
}

TEST(TimingPointDecoder, LeavesOtherShapesToTheGeneralReader) {
  const char* lines[] = {
      "1,1,1,1,1,1,1",             // six commas
      "1,1,1,1,1,1,1,1,",          // eight commas
      "1,1,1,4,1,1,1,1",           // SampleSet above 3: rejected by the general reader
      "123456789,1,1,1,1,1,1,1",   // nine digits in column 1
      "1.12345678,1,1,1,1,1,1,1",  // eight fraction digits in column 1
      "1.,1,1,1,1,1,1,1",          // a "." that ends column 1
      ".5,1,1,1,1,1,1,1",          // a "." that starts it
      "1.2.3,1,1,1,1,1,1,1",
      "1,1.12345678901234,1,1,1,1,1,1",    // fourteen fraction digits
      "1,12345678.1234567890123,1,1,1,1",  // nineteen digits
      "1,1,12345,1,1,1,1,1",               // five digits in a small column
      "1,nan,1,1,1,1,0,1",
      " 1,1,1,1,1,1,1,1",
      "1,1,1,1,1,1,1,1 ",
      "1,+1,1,1,1,1,1,1",
      "1,1,1,1,1,1,1,0000000000000000000000000000000000000000000000000000000001",
  };
  for (const std::string line : lines) {
    const std::vector<unsigned char> alone(line.begin(), line.end());
    EXPECT_FALSE(
        check_line(alone.data(), alone.data() + alone.size(), alone.data() + alone.size(), line))
        << line;
  }
}

}  // namespace
}  // namespace tarn
