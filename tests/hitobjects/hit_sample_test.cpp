// Hit-sample validation on its own: the field limit, the short shapes and the cut at ",". Every
// entry point and every shortcut of hitobjects/hit_sample.h is compared with the byte-by-byte
// reading of hit_sample_reading.h, which shares no code with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <string_view>

#include "hit_sample_reading.h"
#include "hitobjects/hit_sample.h"
#include "support/guard_pages.h"

namespace tarn {
namespace {

using test::reference_cut;
using test::reference_edge_sets;
using test::reference_hit_sample;
using test::reference_volume_fields_end;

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
    // The reading the shortcuts are compared with below, against the same expectations.
    EXPECT_EQ(reference_hit_sample(c.text, 4), c.limit4) << c.text;
    EXPECT_EQ(reference_hit_sample(c.text, 2), c.limit2) << c.text;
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
    EXPECT_EQ(reference_cut(c.range).ok, c.ok) << c.range;
    EXPECT_EQ(reference_cut(c.range).text, c.text) << c.range;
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

std::string_view text_of(StrView v) {
  return {reinterpret_cast<const char*>(v.data), static_cast<std::size_t>(v.length)};
}

// The range placed against a guard page, given to every entry point and shortcut that takes a
// range of its length: each gives the reference reading's answer, and a shortcut that may decline
// settles exactly the shapes it is written for.
void expect_cut_as_the_field_reading(test::GuardedText& guard, const std::string& range) {
  const auto* first = guard.place(range);
  const unsigned char* last = guard.last();
  const uint64_t n = range.size();
  const test::ReferenceCut want = test::reference_cut(range);
  SCOPED_TRACE(range);

  const CutHitSample cut = cut_hit_sample(first, last);
  ASSERT_EQ(cut.ok, want.ok);
  if (cut.ok) {
    EXPECT_EQ(cut.text.data, first);
    EXPECT_EQ(text_of(cut.text), want.text);
  }
  StrView read{0, nullptr};
  ASSERT_EQ(read_object_hit_sample(first, last, &read), want.ok);
  if (want.ok) {
    EXPECT_EQ(text_of(read), want.text);
  }

  const StrView whole{n, first};
  ASSERT_EQ(check_hit_sample(whole, 4), reference_hit_sample(range, 4));
  ASSERT_EQ(check_hit_sample(whole, 2), reference_hit_sample(range, 2));
  ASSERT_EQ(check_slider_hit_sample(whole), reference_hit_sample(range, 2));
  for (const uint64_t entries : {2, 5}) {
    ASSERT_EQ(check_edge_sets<true>(whole, entries), reference_edge_sets(range, entries));
    ASSERT_EQ(check_edge_sets<false>(whole, entries), reference_edge_sets(range, entries));
  }

  if (n >= 8) {
    // The lowest flagged byte of the last word is its first ",".
    const std::size_t comma = range.find(',', n - 8);
    const uint64_t commas = comma_bytes(load_pattern_word(last - 8, 8));
    ASSERT_EQ(commas == 0, comma == std::string::npos);
    if (commas != 0) {
      ASSERT_EQ(std::countr_zero(commas) / 8, comma - (n - 8));
    }
  }
  if (n >= 9) {
    const uint64_t fields_end = reference_volume_fields_end(range);
    ASSERT_EQ(volume_sample_fields_end(first, last), fields_end);
    StrView common{0, nullptr};
    const bool settled = cut_common_hit_sample(first, last, &common);
    ASSERT_EQ(settled, fields_end != 0 && n - fields_end <= 8);
    if (settled) {
      ASSERT_TRUE(want.ok);
      EXPECT_EQ(text_of(common), want.text);
    }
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

// comma_bytes on words holding every byte value at every position, beside a "," placed before,
// after or nowhere: its lowest flagged byte is the first ",".
TEST(HitSample, CommaBytesFlagTheFirstCommaForEveryByteAtEveryPosition) {
  const std::string_view bases[] = {"abcdefgh", "a,cdefgh", "abcdef,h",
                                    std::string_view("\xff\x00\x2d\x2b\x80\xac\x01.", 8)};
  for (const std::string_view base : bases) {
    for (std::size_t position = 0; position < 8; ++position) {
      for (int value = 0; value < 256; ++value) {
        std::string word(base);
        word[position] = static_cast<char>(value);
        const std::size_t comma = word.find(',');
        const uint64_t flagged =
            comma_bytes(load_pattern_word(reinterpret_cast<const unsigned char*>(word.data()), 8));
        ASSERT_EQ(flagged == 0, comma == std::string::npos) << position << " " << value;
        if (flagged != 0) {
          ASSERT_EQ(static_cast<std::size_t>(std::countr_zero(flagged)) / 8, comma)
              << position << " " << value;
        }
      }
    }
  }
}

// Every text of up to five bytes over the bytes the grammar reacts to: the short shapes ("d:d",
// "d:d|d:d") and every way of spoiling them.
TEST(HitSample, EveryShortTextAgreesWithTheFieldReading) {
  test::GuardedText guard;
  constexpr std::string_view kBytes = "09:|, -x";
  std::string range;
  for (std::size_t length = 0; length <= 5; ++length) {
    std::size_t count = 1;
    for (std::size_t k = 0; k < length; ++k) count *= kBytes.size();
    for (std::size_t code = 0; code < count; ++code) {
      range.assign(length, ' ');
      for (std::size_t k = 0, c = code; k < length; ++k, c /= kBytes.size())
        range[k] = kBytes[c % kBytes.size()];
      expect_cut_as_the_field_reading(guard, range);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// Four digit fields of every width from 1 to 11 digits (over the magnitude limit from 10), each
// followed by a name of 0 to 20 bytes with or without a ",": lengths across the 8- and 16-byte
// words the shortcuts load, with the cut anywhere in them.
TEST(HitSample, WideFieldsAndLongNamesAgreeWithTheFieldReading) {
  test::GuardedText guard;
  std::mt19937 rng(23);
  const auto digits = [&rng](std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) text += static_cast<char>('0' + rng() % 10);
    if (count >= 10 && rng() % 2) text[0] = '9';  // over 2147483647 more often than not
    return text;
  };
  for (int i = 0; i < 40000; ++i) {
    std::string range;
    const int fields = 2 + static_cast<int>(rng() % 3);
    for (int f = 0; f < fields; ++f) {
      const std::size_t width = rng() % 4 ? 1 + rng() % 3 : 1 + rng() % 11;
      range += digits(width);
      if (f + 1 < fields || rng() % 2) range += ':';
    }
    const std::size_t name = rng() % 21;
    for (std::size_t k = 0; k < name; ++k) range += "ab.0:"[rng() % 5];
    if (!range.empty() && rng() % 2) range[rng() % range.size()] = ',';
    expect_cut_as_the_field_reading(guard, range);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tarn
