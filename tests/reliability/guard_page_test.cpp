// Every input is parsed with its first byte right after an unmapped page and again with its last
// byte right before one, into arrays that end (or start) at an unmapped page: any read outside
// the input or write outside an array faults. The records must equal those of an ordinary parse.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/driver.h"
#include "support/guard_pages.h"
#include "support/inputs.h"
#include "support/record_compare.h"

namespace tarn::test {
namespace {

constexpr ParseFlags kEverySection = ParseAllSections | ContinuePastUnknownSections;

// An ordinary parse (input and arrays on the heap): the record a guarded parse must equal.
struct Reference {
  std::string bytes;
  OwnedRecord record;
  Reference(std::string_view text, const ArrayCapacities& caps, ParseFlags flags)
      : bytes(text), record(caps, sentinel_preset()) {
    const InputSpan in = span();
    parse_beatmap(in.data, in.length, &record.map, flags, 0);
  }
  InputSpan span() const {
    return {bytes.empty() ? nullptr : reinterpret_cast<const unsigned char*>(bytes.data()),
            bytes.size()};
  }
};

// Parses the reference's text against guard pages at the given edge, with every array against
// one too, and compares with the ordinary parse.
void expect_guarded_parse_matches(const std::string& name, const Reference& reference, Edge edge,
                                  ParseFlags flags) {
  const std::string label =
      name + (edge == Edge::Front ? " (input after a guard page)" : " (input before a guard page)");
  FaultLabel fault_label(label);
  GuardedInput input(reference.bytes, edge);
  const ArrayCapacities& caps = reference.record.capacities;
  OwnedRecord record(caps, sentinel_preset(),
                     edge == Edge::Front ? ArrayMemory::GuardedFront : ArrayMemory::GuardedBack);
  parse_beatmap(input.span().data, input.span().length, &record.map, flags, 0);
  EXPECT_EQ(check_invariants(record.map, input.span(), caps, sentinel_preset()), "") << label;
  EXPECT_EQ(compare_records(reference.record.map, reference.span(), record.map, input.span()), "")
      << label;
}

// The harness itself: one byte past the input, or one element past an array, faults.
TEST(GuardPagesDeathTest, AStrayAccessFaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  GuardedInput input("osu", Edge::Back);
  const volatile unsigned char* end = input.span().data + input.span().length;
  EXPECT_DEATH(static_cast<void>(*end), "");
  GuardedInput front("osu", Edge::Front);
  const volatile unsigned char* before = front.span().data - 1;
  EXPECT_DEATH(static_cast<void>(*before), "");
  OwnedRecord record(ArrayCapacities{2, 2, 2, 2, 2, 2, 2, 2}, sentinel_preset(),
                     ArrayMemory::GuardedBack);
  volatile int32_t* past = &record.map.HitObjects.data[2].Type;
  EXPECT_DEATH(*past = 1, "");
}

// With room to spare, with every used array one element short, and with one array at a time one
// short (each writer's full-array rule on its own, while the other arrays have room).
TEST(GuardPages, EveryInputAtBothEdgesWithRoomyAndFullArrays) {
  for (const NamedInput* in : all_inputs()) {
    const InputSpan text{reinterpret_cast<const unsigned char*>(in->bytes.data()),
                         in->bytes.size()};
    const Reference roomy(in->bytes, capacities_for_input(text), kEverySection);
    const Reference full(in->bytes, capacities_one_short(roomy.record.map), ParseAllSections);
    for (Edge edge : {Edge::Front, Edge::Back}) {
      expect_guarded_parse_matches(in->name, roomy, edge, kEverySection);
      expect_guarded_parse_matches(in->name + " (arrays one short)", full, edge, ParseAllSections);
    }
    for (ArrayId array : kEveryArray) {
      if (capacity_of(capacities_of(roomy.record.map), array) == 0) continue;
      const Reference one_short(in->bytes, capacities_one_short(roomy.record.map, array),
                                kEverySection);
      expect_guarded_parse_matches(in->name + " (" + name_of(array) + " one short)", one_short,
                                   Edge::Back, kEverySection);
    }
  }
}

// Every prefix ends at a guard page and every suffix starts at one, so every line of these
// beatmaps is once cut at each of its bytes, at the very end (or start) of an input.
TEST(GuardPages, EveryPrefixAndSuffixOfDenseBeatmaps) {
  const std::vector<const NamedInput*> maps = dense_beatmaps();
  ASSERT_FALSE(maps.empty());
  for (const NamedInput* in : maps) {
    const std::string& bytes = in->bytes;
    GuardedRegion region(bytes.size());
    const ArrayCapacities caps =
        capacities_for_input({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    OwnedRecord record(caps, sentinel_preset(), ArrayMemory::GuardedBack);
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
      for (Edge edge : {Edge::Back, Edge::Front}) {
        const std::string_view part = edge == Edge::Back
                                          ? std::string_view(bytes).substr(0, n)
                                          : std::string_view(bytes).substr(bytes.size() - n);
        FaultLabel fault_label(in->name + (edge == Edge::Back ? " prefix of " : " suffix of ") +
                               std::to_string(n) + " bytes");
        unsigned char* p = region.place(n, edge);
        std::memcpy(p, part.data(), n);
        const InputSpan span{n != 0 ? p : nullptr, n};
        record.reset();
        parse_beatmap(span.data, span.length, &record.map, kEverySection, 0);
        const std::string broken = check_invariants(record.map, span, caps, sentinel_preset());
        ASSERT_EQ(broken, "") << in->name << ", " << n << " bytes";
      }
    }
  }
}

TEST(GuardPages, EmptyInputWithNullPointerWritesOnlyPresetsAndCounts) {
  for (uint64_t presets : {uint64_t{0}, uint64_t{2}, uint64_t{3}}) {
    ArrayCapacities caps{1, 1, 1, 1, 1, 1, 1, presets};
    OwnedRecord record(caps, sentinel_preset(), ArrayMemory::GuardedBack);
    const Beatmap before = record.map;
    parse_beatmap(nullptr, 0, &record.map, ParseAllSections, 0);
    EXPECT_EQ(check_invariants(record.map, {nullptr, 0}, caps, before), "");
    EXPECT_EQ(record.map.ApproachRate, before.ApproachRate);
    EXPECT_EQ(record.map.HitObjects.count, 0u);
    EXPECT_EQ(record.map.VelocityPresets.count, presets >= 3 ? 3u : 0u);
  }
}

}  // namespace
}  // namespace tarn::test
