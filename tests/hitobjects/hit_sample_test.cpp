// Hit-sample validation on its own: the field limit, the short shapes and the cut at ",".
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "hitobjects/hit_sample.h"
#include "support/guard_pages.h"

namespace tarn {
namespace {

StrView view(std::string_view s) {
  return StrView{s.size(), reinterpret_cast<const unsigned char*>(s.data())};
}

struct SampleCase {
  std::string_view text;
  bool limit4;
  bool limit2;
};

TEST(HitSample, CheckWithBothLimits) {
  const SampleCase cases[] = {
      {"", true, true},
      {"0:0:0:0:", true, true},
      {"1:2", true, true},
      {"1:2:3", true, true},
      {"1:2:3:4", true, true},
      {"1:2:3:4:", true, true},
      {"1:2:3:4:hit.wav", true, true},
      {"1:2:3:4:hit:wav,x", true, true},  // nothing after the fourth ":" is read
      {" 1 : 2 ", true, true},
      {"\t+1:\v-2\f", true, true},
      {"0:0:anything", false, true},
      {"1:2:", false, true},
      {"0:0:0:0", true, true},
      {"9:9:9:9:9:9:9:9", true, true},
      {"1", false, false},
      {"1:", false, false},
      {":1", false, false},
      {"x:0:0:0:", false, false},
      {"1:2:3:4x", false, true},
      {"1:x", false, false},
      {"1 2:3", false, false},
      {"+:1", false, false},
      {"++1:1", false, false},
      {"2147483647:-2147483647", true, true},
      {"2147483648:0", false, false},
      {"0:-2147483648", false, false},
      {"99999999999999999999999:0", false, false},
      {"000000000000000000000000001:0", true, true},
      {std::string_view("1:\0", 3), false, false},
      {std::string_view("1\0:2", 4), false, false},
  };
  for (const SampleCase& c : cases) {
    EXPECT_EQ(check_hit_sample(view(c.text), 4), c.limit4) << c.text;
    EXPECT_EQ(check_hit_sample(view(c.text), 2), c.limit2) << c.text;
  }
}

TEST(HitSample, CutAtTheFirstComma) {
  struct Case {
    std::string_view range;
    bool ok;
    std::string_view text;
  };
  const Case cases[] = {
      {"", true, ""},
      {",", true, ""},
      {"0:0:0:0:", true, "0:0:0:0:"},
      {"0:0:0:0:,junk", true, "0:0:0:0:"},
      {"1:2,x", true, "1:2"},
      {"1,2:3", false, "1"},
      {"1:2:,", false, "1:2:"},
      {"0:0:0:0:file name.wav", true, "0:0:0:0:file name.wav"},
  };
  for (const Case& c : cases) {
    const auto* first = reinterpret_cast<const unsigned char*>(c.range.data());
    const CutHitSample cut = cut_hit_sample(first, first + c.range.size());
    EXPECT_EQ(cut.ok, c.ok) << c.range;
    if (cut.ok) {
      EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(cut.text.data), cut.text.length),
                c.text)
          << c.range;
      EXPECT_EQ(cut.text.data, first);
    }
  }
}

// The range placed against a guard page: cut_hit_sample cuts at the first "," and accepts exactly
// what the field-by-field check accepts.
void expect_cut_as_the_field_reading(test::GuardedText& guard, const std::string& range) {
  const auto* first = guard.place(range);
  const CutHitSample cut = cut_hit_sample(first, guard.last());
  const std::string_view text(range.data(), std::min(range.find(','), range.size()));
  SCOPED_TRACE(range);
  ASSERT_EQ(cut.ok, check_hit_sample(view(text), 4));
  if (cut.ok) {
    EXPECT_EQ(cut.text.data, first);
    EXPECT_EQ(cut.text.length, text.size());
  }
}

// Generated ranges, mostly digit fields with the usual near misses, each ending at a guard page:
// the cut and its validity are those of the field reading over the text up to the first ",".
TEST(HitSample, CutAgreesWithTheFieldReading) {
  test::GuardedText guard;
  std::mt19937 rng(5);
  static const char* kPieces[] = {"0", "1", "12", "70", "123456789", "1234567890", ":",
                                  ":", ":", ":",  ",",  " ",         "-",          "x.wav"};
  for (int i = 0; i < 20000; ++i) {
    std::string range;
    const int pieces = static_cast<int>(rng() % 14);
    for (int k = 0; k < pieces; ++k) {
      // Mostly "field:" pairs; now and then any piece.
      if (rng() % 4) {
        range += kPieces[rng() % 5];
        range += ':';
      } else {
        range += kPieces[rng() % 14];
      }
    }
    if (rng() % 3 == 0 && !range.empty()) range.pop_back();
    expect_cut_as_the_field_reading(guard, range);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Generated ranges near the common "d:d:d:" + volume + ":" + file name shape: volumes of zero to
// nine digits, spoilt bytes anywhere, commas in the name, lengths around the word sizes.
TEST(HitSample, CutAgreesWithTheFieldReadingNearTheVolumeShape) {
  test::GuardedText guard;
  std::mt19937 rng(9);
  const auto pick = [&rng](std::string_view alphabet) { return alphabet[rng() % alphabet.size()]; };
  for (int i = 0; i < 30000; ++i) {
    std::string range;
    for (int k = 0; k < 3; ++k) range += {pick("0123456789"), ':'};
    const size_t volume = rng() % 10;
    for (size_t k = 0; k < volume; ++k) range += pick("0123456789");
    range += ':';
    const size_t name = rng() % 14;
    for (size_t k = 0; k < name; ++k) range += pick("ab.,:0 ");
    if (rng() % 3 == 0) range[rng() % range.size()] = pick(",: x-+0\xff");
    expect_cut_as_the_field_reading(guard, range);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tarn
