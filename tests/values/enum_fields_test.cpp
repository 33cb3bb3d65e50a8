// SampleSet and Countdown: a number, or table words combined by OR.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "keyvalue/enum_fields.h"
#include "keyvalue/field_handlers.h"
#include "keyvalue/key_tables.h"

namespace tarn {
namespace {

struct Case {
  std::string text;
  std::optional<int32_t> stored;  // nothing: rejected, field unchanged
};

// field: the one the handler writes; other: the enumerated field it must leave alone.
void run_cases(FieldHandler handler, int32_t Beatmap::*field, int32_t Beatmap::*other,
               std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    Beatmap b{};
    // 99 is not an expected value in any case, so it shows both a rejected text that changed the
    // field and a handler that wrote to the other one.
    b.SampleSet = b.Countdown = 99;
    // A vector has no null character after its last byte, so the handler has to rely on the size
    // it is given.
    const std::vector<unsigned char> bytes(c.text.begin(), c.text.end());  // exact size
    const bool ok = handler(&b, bytes.size(), bytes.data());
    EXPECT_EQ(ok, c.stored.has_value());
    EXPECT_EQ(b.*field, c.stored.value_or(99));
    EXPECT_EQ(b.*other, 99);
  }
}

// Accepts one word or a number from 0 to 3, with spaces or tabs around it. Words must match in
// letter case. "Soft,Drum" is rejected for its comma, although 2 | 3 would give 3 and be in range.
TEST(EnumFields, SampleSet) {
  run_cases(&handle_sample_set, &Beatmap::SampleSet, &Beatmap::Countdown,
            {
                {"None", 0},
                {"Normal", 1},
                {"Soft", 2},
                {"Drum", 3},
                {"2", 2},
                {"+3", 3},
                {"0", 0},
                {"-0", 0},
                {"\tNormal ", 1},
                {"4", std::nullopt},
                {"-1", std::nullopt},
                {"2147483648", std::nullopt},
                {"soft", std::nullopt},
                {"Soft,Drum", std::nullopt},
                {"Soft,", std::nullopt},
                {",", std::nullopt},
                {"HalfSpeed", std::nullopt},  // a Countdown word
                {"Normal1", std::nullopt},    // longer than any name
                {"", std::nullopt},
                {" \t", std::nullopt},
                {"So ft", std::nullopt},
                {"+", std::nullopt},
            });
}

// Takes any int32 number, even one like 7 that no word stands for, or a list of words. The words
// are joined by OR: "Normal,HalfSpeed" is 1 | 2 = 3, and "HalfSpeed,HalfSpeed" stays 2 where
// adding would give 4. Space around a comma is dropped, but an entry left empty rejects the whole
// text.
TEST(EnumFields, Countdown) {
  run_cases(&handle_countdown, &Beatmap::Countdown, &Beatmap::SampleSet,
            {
                {"None", 0},
                {"Normal", 1},
                {"HalfSpeed", 2},
                {"DoubleSpeed", 3},
                {"7", 7},
                {"-2147483648", INT32_MIN},  // the full int32 range, unlike integer fields
                {"2147483647", INT32_MAX},
                {"-0", 0},
                {"Normal,HalfSpeed", 3},
                {"Normal , HalfSpeed", 3},
                {"Normal,\t HalfSpeed", 3},
                {"None,Normal", 1},
                {"HalfSpeed,HalfSpeed", 2},
                {" DoubleSpeed\t", 3},
                {"2147483648", std::nullopt},
                {"-2147483649", std::nullopt},
                {"99999999999999999999", std::nullopt},
                {"Normal,", std::nullopt},
                {"Normal, ", std::nullopt},
                {",Normal", std::nullopt},
                {"Normal,,HalfSpeed", std::nullopt},
                {"Normal, ,HalfSpeed", std::nullopt},
                {"Normal,Fast", std::nullopt},
                {"1,2", std::nullopt},  // numbers cannot be listed
                {"Normal,1", std::nullopt},
                {"DoubleSpeedX", std::nullopt},
                {"normal", std::nullopt},
                {"Soft", std::nullopt},  // a SampleSet word
                {"", std::nullopt},
                {"5x", std::nullopt},
                {"- 5", std::nullopt},
            });
}

// Calls the parser without a handler, so the handlers' own limits do not apply: -7 comes back with
// the SampleSet table, although handle_sample_set refuses negative numbers. The table decides
// which words exist, so "Drum" fails with the Countdown one.
TEST(EnumFields, ParseEnumFieldTakesAnyTable) {
  const auto read = [](const char* text, const EnumTable& table) {
    return parse_enum_field(
        StrView{std::char_traits<char>::length(text), reinterpret_cast<const unsigned char*>(text)},
        table);
  };
  // The grammar itself allows lists for either table; the SampleSet handler refuses commas.
  EXPECT_EQ(read("Soft,Normal", SampleSetTable), 3);
  // 2 | 3 is 3, because the bits of Soft are already part of Drum.
  EXPECT_EQ(read("Soft,Drum", SampleSetTable), 3);
  EXPECT_EQ(read("-7", SampleSetTable), -7);
  EXPECT_EQ(read("Drum", CountdownTable), std::nullopt);
}

}  // namespace
}  // namespace tarn
