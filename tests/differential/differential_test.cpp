// The vector and the scalar build, each loaded from its shared object, give identical records
// for every input, with room to spare and with full arrays. One executable, run once: it does not
// depend on the engine build linked into the other suites.
#include <gtest/gtest.h>

#include "differential/engines.h"
#include "support/inputs.h"
#include "support/record_compare.h"

namespace tarn::test {
namespace {

struct Engines {
  ParseFunction vector = nullptr;
  ParseFunction scalar = nullptr;
  std::string error;
  Engines() {
    vector = load_engine(TARN_ENGINE_AVX2_PATH, &error);
    if (vector != nullptr) scalar = load_engine(TARN_ENGINE_SCALAR_PATH, &error);
  }
};

// Parses with both builds, expects the same records and every invariant; returns the counts the
// vector build stored.
ArrayCapacities expect_same_records(const Engines& engines, const NamedInput& in,
                                    const std::string& round, const ArrayCapacities& caps,
                                    ParseFlags flags) {
  const InputSpan input{
      in.bytes.empty() ? nullptr : reinterpret_cast<const unsigned char*>(in.bytes.data()),
      in.bytes.size()};
  OwnedRecord vector(caps, sentinel_preset());
  OwnedRecord scalar(caps, sentinel_preset());
  engines.vector(input.data, input.length, &vector.map, flags, 0);
  engines.scalar(input.data, input.length, &scalar.map, flags, 0);
  const std::string label = in.name + ", " + round;
  EXPECT_EQ(compare_records(vector.map, input, scalar.map, input), "") << label;
  EXPECT_EQ(check_invariants(vector.map, input, caps, sentinel_preset()), "") << label;
  EXPECT_EQ(check_invariants(scalar.map, input, caps, sentinel_preset()), "") << label;
  return capacities_of(vector.map);
}

// The comparison itself: equal records pass, and one changed bit of any kind of field shows.
TEST(RecordCompare, SeesAFieldAnElementAViewOffsetAndACount) {
  const std::string text = "0123456789";
  const std::string copy = text;
  const InputSpan a_in{reinterpret_cast<const unsigned char*>(text.data()), text.size()};
  const InputSpan b_in{reinterpret_cast<const unsigned char*>(copy.data()), copy.size()};
  OwnedRecord a(ArrayCapacities{1, 1, 1, 1, 1, 1, 1, 1}, sentinel_preset());
  OwnedRecord b(ArrayCapacities{1, 1, 1, 1, 1, 1, 1, 1}, sentinel_preset());
  for (OwnedRecord* r : {&a, &b}) {
    r->map.HitObjects.count = 1;
    r->map.HitObjects.data[0] = HitObject{};
  }
  a.map.Title = {3, a_in.data + 2};
  b.map.Title = {3, b_in.data + 2};
  a.map.HitObjects.data[0].HitSample = {2, a_in.data + 5};
  b.map.HitObjects.data[0].HitSample = {2, b_in.data + 5};
  a.map.HitObjectFastPathCount = 1;  // the path counters are not compared
  EXPECT_EQ(compare_records(a.map, a_in, b.map, b_in), "");

  b.map.Title.data += 1;
  b.map.HitObjects.data[0].Time = -0.0;
  b.map.Breaks.count = 0;
  const std::string d = compare_records(a.map, a_in, b.map, b_in);
  EXPECT_NE(d.find("Title"), std::string::npos) << d;
  EXPECT_NE(d.find("HitObjects[0].Time"), std::string::npos) << d;
  EXPECT_NE(d.find("Breaks.count"), std::string::npos) << d;
}

// With room to spare; with every used array one element short; and with one array at a time one
// short while the others have exactly the room they need, which shows a writer that fills one
// array without checking another's room (a slider stored without room for its hit object).
TEST(Differential, VectorAndScalarBuildsGiveIdenticalRecords) {
  const Engines engines;
  ASSERT_NE(engines.scalar, nullptr) << engines.error;
  constexpr ParseFlags kEverySection = ParseAllSections | ContinuePastUnknownSections;
  for (const NamedInput* in : all_inputs()) {
    const InputSpan text{reinterpret_cast<const unsigned char*>(in->bytes.data()),
                         in->bytes.size()};
    const ArrayCapacities counts = expect_same_records(engines, *in, "room to spare",
                                                       capacities_for_input(text), kEverySection);
    expect_same_records(engines, *in, "every array one short", capacities_one_short(counts),
                        ParseAllSections);
    for (ArrayId array : kEveryArray) {
      if (capacity_of(counts, array) == 0) continue;
      expect_same_records(engines, *in, std::string(name_of(array)) + " one short",
                          capacities_one_short(counts, array), kEverySection);
    }
  }
}

}  // namespace
}  // namespace tarn::test
