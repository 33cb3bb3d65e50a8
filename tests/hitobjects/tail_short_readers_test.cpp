// The word tests for digit patterns and the short number readers against the readings they stand
// for: wherever a short reader answers, its value (bit for bit) and end position are those of the
// general reader; the common forms are answered by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hit_objects_fixture.h"
#include "hit_sample_reading.h"
#include "hitobjects/hit_sample.h"
#include "hitobjects/short_numbers.h"
#include "support/guard_pages.h"
#include "values/integers.h"
#include "values/reals.h"

namespace tarn::test {
namespace {

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// pattern: 'd' for a digit, any other byte for itself.
bool matches_bytewise(const unsigned char* p, std::string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == 'd' ? !digit(p[i]) : p[i] != static_cast<unsigned char>(pattern[i])) {
      return false;
    }
  }
  return true;
}

// Every byte value at every position of a few base texts, so each byte lane meets every value
// (carries out of 0xFA-0xFF included) next to both matching and failing neighbours.
TEST(DigitPattern, AgreesWithTheByteTestForEveryByteAtEveryPosition) {
  GuardedText guard;
  const std::string bases[] = {"0:0:0:0:", "9:9:9:9:", "1:2|3:4x", "5:6x:::;",
                               "\xff\xff\xff\xff"
                               "\xff\xff\xff\xff"};
  for (const std::string& base : bases) {
    for (size_t position = 0; position < 8; ++position) {
      for (int value = 0; value < 256; ++value) {
        std::string text = base;
        text[position] = static_cast<char>(value);
        const unsigned char* p = guard.place(text);
        ASSERT_EQ(is_four_digit_colon_pairs_word(p), matches_bytewise(p, "d:d:d:d:")) << text;
        const unsigned char* p7 = guard.place(text.substr(0, 7));
        ASSERT_EQ(is_two_short_edge_sets(p7), matches_bytewise(p7, "d:d|d:d")) << text;
        const unsigned char* p3 = guard.place(text.substr(0, 3));
        ASSERT_EQ(is_short_edge_set(p3), matches_bytewise(p3, "d:d")) << text;
      }
    }
  }
}

std::string random_text(std::mt19937& rng, std::string_view alphabet, size_t max_length) {
  std::string text(rng() % (max_length + 1), ' ');
  for (char& c : text) c = alphabet[rng() % alphabet.size()];
  return text;
}

// The hit-sample shortcuts on class masks and the readers that take them, against the byte-by-byte
// reading (hit_sample_reading.h): wherever a shortcut accepts, that reading accepts the same text
// (and for the object tails cuts it at the same place); the common forms are accepted by the
// shortcut.
TEST(HitSampleShortcuts, AgreeWithTheGeneralReading) {
  GuardedText guard;
  std::mt19937 rng(13);
  constexpr std::string_view kAlphabet = "0123456789:::|||,+- x";
  const auto mask_of = [](std::string_view text, auto is_class) {
    uint64_t mask = 0;
    for (size_t i = 0; i < text.size(); ++i) mask |= uint64_t{is_class(text[i])} << i;
    return mask;
  };
  int accepted_sets = 0;
  int accepted_samples = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string text = round == 0   ? "0:0|1:2|3:4"
                       : round == 1 ? "1:2:0:0:"
                                    : random_text(rng, kAlphabet, 24);
    if (round % 3 == 0 && round > 1) {
      // Mostly the shortcut shapes, one byte spoiled now and then.
      text.clear();
      for (int e = 0, n = 1 + static_cast<int>(rng() % 5); e < n; ++e) {
        text += e ? "|" : "";
        text += {static_cast<char>('0' + rng() % 10), ':', static_cast<char>('0' + rng() % 10)};
      }
      if (rng() % 2) text[rng() % text.size()] = kAlphabet[rng() % kAlphabet.size()];
    }
    const unsigned char* p = guard.place(text);
    const StrView view{text.size(), p};
    const uint64_t digits = mask_of(text, [](char c) { return c >= '0' && c <= '9'; });
    const uint64_t colons = mask_of(text, [](char c) { return c == ':'; });
    const uint64_t bars = mask_of(text, [](char c) { return c == '|'; });
    if (!text.empty() &&
        short_edge_sets_match(digits, colons, bars, static_cast<uint32_t>(text.size()))) {
      ++accepted_sets;
      for (uint64_t entries : {2, 3, 7}) {
        ASSERT_TRUE(check_edge_sets<false>(view, entries)) << text;
        ASSERT_TRUE(reference_edge_sets(text, entries)) << text;
      }
    }
    // Exactly the "d:d" entries joined by "|" are settled from the masks.
    bool short_sets = text.size() % 4 == 3;
    for (size_t i = 0; i < text.size() && short_sets; ++i)
      short_sets = i % 4 == 1 ? text[i] == ':' : i % 4 == 3 ? text[i] == '|' : digit(text[i]);
    ASSERT_EQ(!text.empty() &&
                  short_edge_sets_match(digits, colons, bars, static_cast<uint32_t>(text.size())),
              short_sets)
        << text;
    for (uint64_t entries : {2, 3, 7}) {
      ASSERT_EQ(check_edge_sets<true>(view, entries), reference_edge_sets(text, entries)) << text;
      ASSERT_EQ(check_edge_sets<false>(view, entries), reference_edge_sets(text, entries)) << text;
    }
    const bool sample_head = text.size() >= 4 && matches_bytewise(p, "d:d:");
    ASSERT_EQ(text.size() >= 4 && slider_sample_head_matches(digits, colons), sample_head) << text;
    if (sample_head) {
      ++accepted_samples;
      ASSERT_TRUE(check_slider_hit_sample(view)) << text;
      ASSERT_TRUE(reference_hit_sample(text, 2)) << text;
    }
    StrView read{0, nullptr};
    const ReferenceCut cut = reference_cut(text);
    ASSERT_EQ(read_object_hit_sample(p, p + text.size(), &read), cut.ok) << text;
    if (cut.ok) {
      ASSERT_EQ(read.data, p) << text;
      ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(read.data), read.length), cut.text)
          << text;
    }
  }
  EXPECT_GT(accepted_sets, 1000);
  EXPECT_GT(accepted_samples, 500);
}

// Mostly digits, with the bytes that end, split or spoil a number.
constexpr std::string_view kNumberAlphabet = "0123456789012345678901234567890.,:|- +e";

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

TEST(ShortNumbers, SlidesAgreeWithTheIntegerReader) {
  GuardedText guard;
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random_text(rng, kNumberAlphabet, 6);
    const unsigned char* p = guard.place(text);
    int64_t fast = -1;
    const unsigned char* fast_end = read_short_slides(p, guard.last(), &fast);
    if (fast_end == nullptr) continue;
    int64_t general = -1;
    ASSERT_EQ(parse_int_prefix(p, guard.last(), &general), fast_end) << text;
    ASSERT_EQ(general, fast) << text;
  }
  for (std::string_view text : {"1,", "0,", "42,100", "99,"}) {
    int64_t v = 0;
    EXPECT_NE(read_short_slides(guard.place(text), guard.last(), &v), nullptr) << text;
  }
  for (std::string_view text : {"1", "100,", " 1,", "-1,", "1 ,", "12"}) {
    int64_t v = 0;
    EXPECT_EQ(read_short_slides(guard.place(text), guard.last(), &v), nullptr) << text;
  }
}

TEST(ShortNumbers, LengthAgreesWithTheRealReaderBitForBit) {
  GuardedText guard;
  std::mt19937 rng(11);
  constexpr double kLimit = 131072.0;
  int answered = 0;
  for (int i = 0; i < 60000; ++i) {
    const std::string text = random_text(rng, kNumberAlphabet, 22);
    const unsigned char* p = guard.place(text);
    double fast = -1;
    const unsigned char* fast_end = read_short_length(p, guard.last(), &fast, kLimit);
    if (fast_end == nullptr) continue;
    ++answered;
    double general = -1;
    ASSERT_EQ(parse_double_limited(p, guard.last(), &general, kLimit), fast_end) << text;
    ASSERT_EQ(bits(general), bits(fast)) << text;
  }
  EXPECT_GT(answered, 1000);
  // Fractions whose quotient needs correct rounding, at every fraction width the reader takes.
  for (std::string_view text : {"0.1,", "140,", "70.0000000000001,", "131071.12345678,", "131072,",
                                "0.30000001", "99999999.9999999", "100.,", "1.5"}) {
    const unsigned char* p = guard.place(text);
    double fast = -1, general = -1;
    const unsigned char* fast_end = read_short_length(p, guard.last(), &fast, kLimit);
    if (text.starts_with("70.") || text.starts_with("9999")) {
      // Beyond the short forms (nine-digit fraction, or over the limit): left to the general
      // reader.
      EXPECT_EQ(fast_end, nullptr) << text;
      continue;
    }
    ASSERT_NE(fast_end, nullptr) << text;
    EXPECT_EQ(parse_double_limited(p, guard.last(), &general, kLimit), fast_end) << text;
    EXPECT_EQ(bits(general), bits(fast)) << text;
  }
  for (std::string_view text : {"131072.0001,", "123456789,", "1e3,", "-1,", ".5,", " 1,", "1 ,"}) {
    double v = 0;
    EXPECT_EQ(read_short_length(guard.place(text), guard.last(), &v, kLimit), nullptr) << text;
  }
}

TEST(ShortNumbers, EndTimeAgreesWithTheRealReader) {
  GuardedText guard;
  std::mt19937 rng(13);
  for (int i = 0; i < 40000; ++i) {
    const std::string text = random_text(rng, kNumberAlphabet, 12);
    const unsigned char* p = guard.place(text);
    double fast = -1;
    const unsigned char* fast_end = read_short_end_time(p, guard.last(), &fast);
    if (fast_end == nullptr) continue;
    double general = -1;
    ASSERT_EQ(parse_double_limited(p, guard.last(), &general, 2147483647.0), fast_end) << text;
    ASSERT_EQ(bits(general), bits(fast)) << text;
  }
  for (std::string_view text : {"2000", "2000:0:0:0:0:", "99999999,", "0:"}) {
    double v = 0;
    EXPECT_NE(read_short_end_time(guard.place(text), guard.last(), &v), nullptr) << text;
  }
  for (std::string_view text : {"123456789", "2000.5", "2000 :", "-1", ":0", "1e3"}) {
    double v = 0;
    EXPECT_EQ(read_short_end_time(guard.place(text), guard.last(), &v), nullptr) << text;
  }
}

// Hold lines whose end time the short reader takes, and the forms it leaves to the general reader,
// read at the end of the input where nothing may be read past the last byte.
TEST(ShortNumbers, HoldEndTimesOnWholeLines) {
  struct Row {
    const char* line;
    bool accepted;
    double end_time;
    const char* hit_sample;
  };
  const Row rows[] = {
      {"64,192,1000,128,0,2000:0:0:0:0:", true, 2000, "0:0:0:0:"},
      {"64,192,1000,128,0,99999999:0:0:0:0:", true, 99999999, "0:0:0:0:"},
      {"64,192,1000,128,0,123456789:0:0:0:0:", true, 123456789, "0:0:0:0:"},
      {"64,192,1000,128,0,2000.5:0:0:0:0:", true, 2000.5, "0:0:0:0:"},
      {"64,192,1000,128,0,2000 :0:0:0:0:", true, 2000, "0:0:0:0:"},
      {"64,192,1000,128,0,2000,0:0:0:0:", true, 2000, ""},
      {"64,192,1000,128,0,2000", true, 2000, ""},
      {"64,192,1000,128,0,3000000000:0:0:0:0:", false, 0, ""},
      {"64,192,1000,128,0,2000;", false, 0, ""},
  };
  for (const Row& row : rows) {
    for (const char* ending : {"", "\r", "\r\n"}) {
      SCOPED_TRACE(testing::PrintToString(row.line + std::string(ending)));
      const Parsed r = parse_at_page_end(hit_objects_file(row.line + std::string(ending)));
      ASSERT_EQ(r.HitObjects().size(), row.accepted ? 1u : 0u);
      if (!row.accepted) continue;
      const HitObject& o = r.HitObjects()[0];
      EXPECT_EQ(o.EndTime, row.end_time);
      EXPECT_EQ(str(o.HitSample), row.hit_sample);
    }
  }
}

// Generated hold tails (end times of 0 to 9 digits, often spoilt, then ":" or "," and a sample
// near "d:d:d:d:") against the reading written out here with the general readers, all in one
// file whose last line ends the input.
TEST(ShortNumbers, HoldTailsAgreeWithTheGeneralReading) {
  struct Expected {
    double end_time;
    std::string hit_sample;
  };
  std::mt19937 rng(17);
  const auto pick = [&rng](std::string_view alphabet) { return alphabet[rng() % alphabet.size()]; };
  std::string lines;
  std::vector<Expected> expected;
  for (int i = 0; i < 4000; ++i) {
    std::string tail = ",";
    const size_t digits = rng() % 10;
    for (size_t k = 0; k < digits; ++k) tail += pick(rng() % 16 == 0 ? "0.: ,x" : "0123456789");
    tail += pick(rng() % 8 == 0 ? ",:;" : ":");
    const size_t sample_length = 6 + rng() % 4;
    for (size_t k = 0; k < sample_length; ++k) {
      tail += rng() % 20 == 0 ? pick(":,x/ 5") : (k % 2 == 0 ? pick("0123456789") : ':');
    }
    tail.resize(rng() % 4 == 0 ? rng() % (tail.size() + 1) : tail.size());  // lines cut short
    const std::string time = std::to_string(i);
    lines += "64,192," + time + ",128,2" + tail + (i + 1 < 4000 ? "\n" : "");

    // The general reading of the tail.
    const auto* first = reinterpret_cast<const unsigned char*>(tail.data());
    const unsigned char* last = first + tail.size();
    if (tail.empty() || tail == ",") {
      expected.push_back({static_cast<double>(i), ""});
      continue;
    }
    double end_time = 0.0;
    const unsigned char* after = parse_double_limited(first + 1, last, &end_time, 2147483647.0);
    if (after == first + 1) continue;
    if (after == last || *after == ',') {
      expected.push_back({end_time, ""});
      continue;
    }
    if (*after != ':') continue;
    const unsigned char* sample_end = std::find(after + 1, last, ',');
    const std::string sample(after + 1, sample_end);
    if (!check_hit_sample(StrView{sample.size(), after + 1}, 4)) continue;
    expected.push_back({end_time, sample});
  }
  Capacities capacities;
  capacities.hit_objects = 4000;
  const Parsed r = parse_at_page_end(hit_objects_file(lines), capacities);
  ASSERT_EQ(r.HitObjects().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const HitObject& o = r.HitObjects()[i];
    // A hold never ends before it starts.
    ASSERT_EQ(bits(o.EndTime), bits(std::max(expected[i].end_time, o.Time))) << o.Time;
    ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(o.HitSample.data), o.HitSample.length),
              expected[i].hit_sample)
        << o.Time;
  }
}

}  // namespace
}  // namespace tarn::test
