// Integer, flag, real and text handlers, called directly with the value the key/value loop
// would hand them. Each case runs against two different records: a rejected value must leave the
// whole record byte for byte as it was, an accepted one must store exactly the expected value.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyvalue/field_handlers.h"
#include "keyvalue/key_tables.h"

namespace tarn {
namespace {

// Tries the General, Editor, Metadata and Difficulty tables in that order and returns the handler
// of the first hit. An unknown key records a non-fatal failure and yields nullptr, so a misspelt
// key in a test row is reported and not silently skipped.
FieldHandler handler_for(std::string_view key) {
  // The tables compare unsigned bytes, while string_view holds char; the key's length goes along
  // separately, so no terminator is relied on.
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  if (const auto* e = table_lookup(GeneralKeyTable, k, key.size())) return e->handler;
  if (const auto* e = table_lookup(EditorKeyTable, k, key.size())) return e->handler;
  if (const auto* e = table_lookup(MetadataKeyTable, k, key.size())) return e->handler;
  if (const auto* e = table_lookup(DifficultyKeyTable, k, key.size())) return e->handler;
  ADD_FAILURE() << "no handler for " << key;
  return nullptr;
}

// Two records with every scalar set, differing in every scalar.
Beatmap preset_record(bool variant) {
  Beatmap b;
  // Zeroes what the assignments below don't set, the text views among them. The text test depends
  // on this: it expects a null pointer and length 0 in the views a handler did not write.
  std::memset(&b, 0, sizeof b);
  // 77 and -77 appear as no expected value in the integer rows, and both lie outside the ranges
  // for Mode (0 to 3) and BeatDivisor (1 to 64). A handler that reports success without storing is
  // therefore caught.
  const int32_t i = variant ? -77 : 77;
  // 77.5 lies above the upper clamps tested here (3.6, 8 and 10) and -77.5 below the lower ones,
  // so a leftover preset can't pass for a clamped result.
  const double d = variant ? -77.5 : 77.5;
  // Version 14 keeps PreviewTime unshifted; the test of the old-format shift overrides it for each
  // case.
  b.FormatVersion = 14;
  b.AudioLeadIn = b.PreviewTime = b.Countdown = b.SampleSet = b.SampleVolume = i;
  b.Mode = i;
  b.CountdownOffset = b.BeatDivisor = b.GridSize = i;
  b.BeatmapID = b.BeatmapSetID = i;
  // A flag has just two values, so a single preset could already hold the expected one. With "1"
  // the preset true would hide a missing store, but the preset false exposes it; with "0" it is
  // the other way round.
  b.LetterboxInBreaks = b.WidescreenStoryboard = b.EpilepsyWarning = b.SpecialStyle = variant;
  b.UseSkinSprites = b.SamplesMatchPlaybackRate = variant;
  b.StackLeniency = b.DistanceSpacing = b.TimelineZoom = d;
  b.HPDrainRate = b.CircleSize = b.OverallDifficulty = b.ApproachRate = d;
  b.SliderMultiplier = b.SliderTickRate = d;
  return b;
}

// Maps a key to its field so that table rows can name fields by text. Flags widen to 0 or 1, which
// lets them share the integer rows. The final return of 0 could match an expected 0, so the
// recorded failure is what makes an unknown key fail.
int64_t read_integer(const Beatmap& b, std::string_view key) {
  if (key == "AudioLeadIn") return b.AudioLeadIn;
  if (key == "PreviewTime") return b.PreviewTime;
  if (key == "CountdownOffset") return b.CountdownOffset;
  if (key == "SampleVolume") return b.SampleVolume;
  if (key == "Mode") return b.Mode;
  if (key == "LetterboxInBreaks") return b.LetterboxInBreaks;
  if (key == "WidescreenStoryboard") return b.WidescreenStoryboard;
  if (key == "EpilepsyWarning") return b.EpilepsyWarning;
  if (key == "SpecialStyle") return b.SpecialStyle;
  if (key == "SamplesMatchPlaybackRate") return b.SamplesMatchPlaybackRate;
  if (key == "UseSkinSprites") return b.UseSkinSprites;
  if (key == "GridSize") return b.GridSize;
  if (key == "BeatDivisor") return b.BeatDivisor;
  if (key == "BeatmapID") return b.BeatmapID;
  if (key == "BeatmapSetID") return b.BeatmapSetID;
  ADD_FAILURE() << "no integer field " << key;
  return 0;
}

// Counterpart of read_integer for the real fields. A key added to the real rows needs a line here
// too, or the lookup records a failure.
double read_real(const Beatmap& b, std::string_view key) {
  if (key == "StackLeniency") return b.StackLeniency;
  if (key == "DistanceSpacing") return b.DistanceSpacing;
  if (key == "TimelineZoom") return b.TimelineZoom;
  if (key == "HPDrainRate") return b.HPDrainRate;
  if (key == "CircleSize") return b.CircleSize;
  if (key == "OverallDifficulty") return b.OverallDifficulty;
  if (key == "SliderMultiplier") return b.SliderMultiplier;
  if (key == "SliderTickRate") return b.SliderTickRate;
  ADD_FAILURE() << "no real field " << key;
  return 0;
}

// Runs the key's handler on a copy of the preset; on rejection checks the record is untouched.
template <typename Check>
void run_case(std::string_view key, const std::string& text, bool expect_ok, Beatmap preset,
              Check check) {
  // Set before the lookup, so that a missing handler, a wrong result and a failure inside check
  // are all reported with the key and the text.
  SCOPED_TRACE(std::string(key) + ": \"" + text + "\"");
  const FieldHandler handler = handler_for(key);
  // A fatal assertion leaves just this function; the calling loop goes on with its next row.
  ASSERT_NE(handler, nullptr);
  Beatmap before;
  // Copies raw bytes, padding included. Plain assignment need not copy padding, and the memcmp
  // below could then differ although no field had changed.
  std::memcpy(&before, &preset, sizeof preset);
  // Exactly the text's size, so a read past the value shows under AddressSanitizer.
  const std::vector<unsigned char> bytes(text.begin(), text.end());
  // The handler takes the length before the pointer. For an empty text the vector's data() may be
  // null, so a handler must look at the length before it reads a byte.
  const bool ok = handler(&preset, bytes.size(), bytes.data());
  EXPECT_EQ(ok, expect_ok);
  // Branches on the expected outcome, not on the actual one. Callers rely on this: their check
  // dereferences the row's optional, which is empty exactly when a rejection is expected.
  if (!expect_ok) {
    EXPECT_EQ(std::memcmp(&before, &preset, sizeof preset), 0)
        << "a rejected value changed the record";
  } else {
    check(preset);
  }
}

// One row of the integer and flag tables. The 64-bit type holds the value of either kind of field
// without narrowing, and a flag is written as 0 or 1.
struct IntCase {
  const char* key;
  std::string text;
  std::optional<int64_t> stored;  // nothing: rejected
};

// Out-of-range values are treated differently by key: Mode rejects 4 and -1, while BeatDivisor
// accepts and clamps, 0 becoming 1 and 500 becoming 64. The flags here parse a whole integer and
// are set just when it equals 1, so "01" gives 1, "10" and "-1" give 0, and "true" is rejected.
TEST(IntegerFields, StoreOrRejectPerKey) {
  // The integer grammar itself is tested once, in integers_test (ParseIntField); these rows show
  // that each key reads through it, and each key's own range rule.
  const IntCase cases[] = {
      {"AudioLeadIn", "2147483647", 2147483647},
      {"AudioLeadIn", "\t -5 \t", -5},
      {"AudioLeadIn", "2147483648", std::nullopt},
      {"AudioLeadIn", "5x", std::nullopt},
      {"CountdownOffset", "-3", -3},
      {"SampleVolume", "500", 500},  // no range check
      {"SampleVolume", "-20", -20},
      {"GridSize", "32", 32},
      {"Mode", "3", 3},
      {"Mode", "0", 0},
      {"Mode", "4", std::nullopt},
      {"Mode", "-1", std::nullopt},
      {"BeatDivisor", "0", 1},
      {"BeatDivisor", "-7", 1},
      {"BeatDivisor", "1", 1},
      {"BeatDivisor", "12", 12},
      {"BeatDivisor", "64", 64},
      {"BeatDivisor", "65", 64},
      {"BeatDivisor", "500", 64},
      {"BeatDivisor", "x", std::nullopt},
      {"BeatmapID", "-5", -5},
      {"BeatmapID", "2147483647", 2147483647},
      {"BeatmapSetID", "123456", 123456},
      {"BeatmapSetID", "1.5", std::nullopt},
      {"SamplesMatchPlaybackRate", "1", 1},
      {"SamplesMatchPlaybackRate", "2", 0},
      {"SamplesMatchPlaybackRate", "0", 0},
      {"SamplesMatchPlaybackRate", "yes", std::nullopt},
      {"LetterboxInBreaks", " 1 ", 1},
      {"LetterboxInBreaks", "-1", 0},
      {"WidescreenStoryboard", "10", 0},
      {"WidescreenStoryboard", "1", 1},
      {"EpilepsyWarning", "1", 1},
      {"EpilepsyWarning", "true", std::nullopt},
      {"SpecialStyle", "01", 1},
      {"SpecialStyle", "", std::nullopt},
  };
  for (const IntCase& c : cases) {
    for (bool variant : {false, true}) {
      run_case(c.key, c.text, c.stored.has_value(), preset_record(variant),
               [&](const Beatmap& b) { EXPECT_EQ(read_integer(b, c.key), *c.stored); });
    }
  }
}

// Formats 3 and 4 add 24 to the time, formats 5 and 14 add nothing, and -1 is exempt in both. So
// -2 becomes 22, and 2147483647 + 24 = 2147483671 wraps by 2^32 to -2147483625.
TEST(IntegerFields, PreviewTimeShiftsOldFormatsExceptMinusOne) {
  struct Case {
    int32_t format_version;
    std::string text;
    int32_t stored;
  };
  const Case cases[] = {
      {4, "1000", 1024},  {3, "1000", 1024},
      {14, "1000", 1000}, {5, "1000", 1000},
      {4, "-1", -1},      {14, "-1", -1},
      {4, "-2", 22},      {4, "2147483647", -2147483625},  // 32-bit wrap
  };
  for (const Case& c : cases) {
    Beatmap b = preset_record(false);
    // Must be set before the handler runs, because the handler reads the version from the record
    // it is filling.
    b.FormatVersion = c.format_version;
    run_case("PreviewTime", c.text, true, b,
             [&](const Beatmap& r) { EXPECT_EQ(r.PreviewTime, c.stored); });
  }
  run_case("PreviewTime", "soon", false, preset_record(false), [](const Beatmap&) {});
}

// One row of the real-number table; an empty optional again means that the handler must refuse the
// text.
struct RealCase {
  const char* key;
  std::string text;
  std::optional<double> stored;  // compared bit for bit, so +0 and -0 differ
};

// The clamps seen here are 0 from below for DistanceSpacing and TimelineZoom, 0.4 to 3.6 for
// SliderMultiplier, 0.5 to 8 for SliderTickRate and 0 to 10 for HPDrainRate and OverallDifficulty.
// The difficulty values and StackLeniency go through float first, so "5.1" is stored as
// 5.099999904632568, while DistanceSpacing keeps 0.1 as a double.
TEST(RealFields, PrecisionAndClampsPerKey) {
  const RealCase cases[] = {
      {"DistanceSpacing", "2.5", 2.5},
      {"DistanceSpacing", "1e3", 1000.0},
      {"DistanceSpacing", "-3", 0.0},
      {"DistanceSpacing", "0", 0.0},
      {"DistanceSpacing", "-0", 0.0},  // +0, never -0
      {"DistanceSpacing", "3000000000", std::nullopt},
      {"DistanceSpacing", "0.1", 0.1},  // full double precision
      {"TimelineZoom", "-0.5", 0.0},
      {"TimelineZoom", "1.75", 1.75},
      {"TimelineZoom", "2\t", 2.0},
      {"TimelineZoom", "2\r", std::nullopt},  // only blanks may follow a double
      {"SliderMultiplier", "10", 3.6},
      {"SliderMultiplier", "0.1", 0.4},
      {"SliderMultiplier", "1.4", 1.4},
      {"SliderMultiplier", "-5", 0.4},
      {"SliderMultiplier", "3.6", 3.6},
      {"SliderTickRate", "0", 0.5},
      {"SliderTickRate", "16", 8.0},
      {"SliderTickRate", "2", 2.0},
      {"HPDrainRate", "5.1", 5.099999904632568},
      {"HPDrainRate", "11", 10.0},
      {"HPDrainRate", "-1", 0.0},
      {"HPDrainRate", "-0", -0.0},  // the float clamp lets -0 through
      {"HPDrainRate", "5\r", 5.0},
      {"HPDrainRate", "10.0000001", 10.0},
      {"OverallDifficulty", "7.3", static_cast<double>(7.3f)},
      {"OverallDifficulty", "1e10", std::nullopt},
      {"OverallDifficulty", "inf", std::nullopt},
      {"OverallDifficulty", "nan", std::nullopt},
      {"OverallDifficulty", "12", 10.0},
      {"CircleSize", "25", 25.0},  // clamped only at the end of the parse
      {"CircleSize", "-3", -3.0},
      {"CircleSize", "4.2", static_cast<double>(4.2f)},
      {"StackLeniency", "0.7", 0.699999988079071},
      {"StackLeniency", "-2", -2.0},
  };
  for (const RealCase& c : cases) {
    for (bool variant : {false, true}) {
      run_case(c.key, c.text, c.stored.has_value(), preset_record(variant), [&](const Beatmap& b) {
        // Comparing bit patterns is needed because 0.0 == -0.0 is true: "-0" must give +0 for
        // DistanceSpacing but -0 for HPDrainRate.
        EXPECT_EQ(std::bit_cast<uint64_t>(read_real(b, c.key)), std::bit_cast<uint64_t>(*c.stored))
            << read_real(b, c.key) << " != " << *c.stored;
      });
    }
  }
}

// These texts fail on grammar and not on range, so no clamp may rescue them: nothing to read, a
// second number, trailing letters, two signs, or a point without digits.
TEST(RealFields, EveryKeyRejectsEmptyTwoNumbersAndTrailingLetters) {
  for (const char* key : {"DistanceSpacing", "TimelineZoom", "SliderMultiplier", "SliderTickRate",
                          "HPDrainRate", "CircleSize", "OverallDifficulty", "StackLeniency"}) {
    for (const char* text : {"", " ", "5 5", "5x", "x", "+-5", "."}) {
      // The empty check is never called, since run_case compares the record's bytes when a
      // rejection is expected.
      run_case(key, text, false, preset_record(false), [](const Beatmap&) {});
    }
  }
}

// The order must match the keys array in the test below, which uses one index for both.
std::array<StrView, 12> text_fields(const Beatmap& b) {
  return {b.AudioFilename, b.OverlayPosition, b.SkinPreference, b.Bookmarks,
          b.Title,         b.TitleUnicode,    b.Artist,         b.ArtistUnicode,
          b.Creator,       b.Version,         b.Source,         b.Tags};
}

// Sets one text key per fresh record, then looks at all twelve views, so a handler wired to the
// wrong field fails twice: its own view is still null and another one is not.
TEST(TextFields, StoreTheValueViewUnchangedInTheirOwnField) {
  const char* keys[] = {"AudioFilename", "OverlayPosition", "SkinPreference", "Bookmarks",
                        "Title",         "TitleUnicode",    "Artist",         "ArtistUnicode",
                        "Creator",       "Version",         "Source",         "Tags"};
  // Declared outside the loop because the record holds views into these bytes and not copies; the
  // string has to outlive them.
  const std::string value = " a, \"b\" c ";  // kept as given: not trimmed, unquoted or split
  const auto* text = reinterpret_cast<const unsigned char*>(value.data());
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    SCOPED_TRACE(keys[i]);
    Beatmap b = preset_record(false);
    EXPECT_TRUE(handler_for(keys[i])(&b, value.size(), text));
    const auto views = text_fields(b);
    for (std::size_t j = 0; j < views.size(); ++j) {
      // Compares addresses and not characters, so a handler that stored a copy of the text would
      // fail.
      EXPECT_EQ(views[j].data, j == i ? text : nullptr);
      EXPECT_EQ(views[j].length, j == i ? value.size() : 0u);
    }
    // An empty value is stored as an empty view.
    EXPECT_TRUE(handler_for(keys[i])(&b, 0, text + 3));
    // The pointer must be kept even at length 0. This also shows that a second call on the same
    // record replaces the earlier view.
    EXPECT_EQ(text_fields(b)[i].data, text + 3);
    EXPECT_EQ(text_fields(b)[i].length, 0u);
  }
}

// Unlike the other flags, this one doesn't parse an integer: "10" and "1abc" give 1 because they
// start with '1', and " 1" gives 0 because it starts with a blank. No text is rejected, not even
// an empty one, which stores 0.
TEST(FlagFields, UseSkinSpritesLooksOnlyAtTheFirstByte) {
  const IntCase cases[] = {
      {"UseSkinSprites", "1", 1},    {"UseSkinSprites", "1abc", 1}, {"UseSkinSprites", "10", 1},
      {"UseSkinSprites", "0", 0},    {"UseSkinSprites", "", 0},     {"UseSkinSprites", "2", 0},
      {"UseSkinSprites", "true", 0}, {"UseSkinSprites", " 1", 0},
  };
  for (const IntCase& c : cases) {
    for (bool variant : {false, true}) {
      run_case(c.key, c.text, true, preset_record(variant),
               [&](const Beatmap& b) { EXPECT_EQ(read_integer(b, c.key), *c.stored); });
    }
  }
}

}  // namespace
}  // namespace tarn
