// The record does not depend on the caller's floating-point rounding mode: the fast decimal
// readers divide by exact powers of ten, which rounds as the mode says, while the general
// conversion always rounds to nearest; the engine parses in round-to-nearest and gives the
// caller's mode back.
#include <gtest/gtest.h>

#include <cfenv>
#include <random>
#include <string>

#include "engines.h"
#include "support/record_compare.h"

namespace tarn::test {
namespace {

// A decimal of `digits` significant digits with a random number of them after the point.
std::string decimal(std::mt19937& rng, int digits, bool negative = false) {
  std::string text = negative ? "-" : "";
  std::string all;
  for (int i = 0; i < digits; ++i)
    all += static_cast<char>('0' + (i == 0 ? 1 + rng() % 9 : rng() % 10));
  const int whole = 1 + static_cast<int>(rng() % std::min(3, digits));
  text += all.substr(0, whole);
  if (digits > whole) text += "." + all.substr(whole);
  return text;
}

// Real numbers of every length the fast readers take (and longer ones they hand on) in every
// field that holds one: settings, timing points, control points, slider lengths.
std::string decimal_heavy_map(uint32_t seed, int version) {
  std::mt19937 rng(seed);
  auto digits = [&] { return 1 + static_cast<int>(rng() % 17); };
  std::string text = "osu file format v" + std::to_string(version) + "\n[General]\n";
  text += "StackLeniency: " + decimal(rng, digits()) +
          "\n[Editor]\nDistanceSpacing: " + decimal(rng, digits()) +
          "\nTimelineZoom: " + decimal(rng, digits()) + "\n";
  text += "[Difficulty]\nHPDrainRate:" + decimal(rng, digits()) +
          "\nCircleSize:" + decimal(rng, digits()) +
          "\nOverallDifficulty:" + decimal(rng, digits()) +
          "\nSliderMultiplier:" + decimal(rng, digits()) +
          "\nSliderTickRate:" + decimal(rng, digits()) + "\n[TimingPoints]\n";
  for (int i = 0; i < 200; ++i)
    text += decimal(rng, digits()) + "," + decimal(rng, digits(), rng() % 2 == 0) + ",4,2,1,60," +
            std::to_string(rng() % 2) + ",0\n";
  text += "[HitObjects]\n";
  for (int i = 0; i < 400; ++i) {
    text += decimal(rng, 1 + rng() % 7) + "," + decimal(rng, 1 + rng() % 7) + "," +
            decimal(rng, digits()) + ",2,0,B";
    for (unsigned p = 0; p < 1 + rng() % 4; ++p)
      text += "|" + decimal(rng, 1 + rng() % 9, rng() % 4 == 0) + ":" +
              decimal(rng, 1 + rng() % 9, rng() % 4 == 0);
    text += ",1," + decimal(rng, digits()) + "\n";
  }
  return text;
}

TEST(RoundingMode, EveryModeGivesTheRecordOfRoundToNearest) {
  constexpr int kModes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  for (const int version : {14, 128}) {
    const std::string text = decimal_heavy_map(20261216 + version, version);
    const InputSpan span{reinterpret_cast<const unsigned char*>(text.data()), text.size()};
    for (const Engine& engine : runnable_engines()) {
      SCOPED_TRACE(std::string(to_string(engine.backend())) + " v" + std::to_string(version));
      ASSERT_EQ(std::fegetround(), FE_TONEAREST);
      const ParsedBeatmap nearest = engine.parse_borrowed(text);
      ASSERT_EQ(nearest->ErrorCount, 0u);
      for (const int mode : kModes) {
        ASSERT_EQ(std::fesetround(mode), 0);
        const ParsedBeatmap map = engine.parse_borrowed(text);
        const int after = std::fegetround();
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(after, mode) << "the caller's rounding mode is given back";
        EXPECT_EQ(compare_records(engine_record_of(map), span, engine_record_of(nearest), span), "")
            << "rounding mode " << mode;
      }
    }
  }
}

}  // namespace
}  // namespace tarn::test
