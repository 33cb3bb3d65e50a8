// The vector and the scalar build, each loaded from its shared object, give identical records
// for every input: with room to spare, and with every used array one element short.
#include <gtest/gtest.h>

#include "reliability/engines.h"
#include "reliability/inputs.h"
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

// Returns the vector record's capacities one short, for the next round.
ArrayCapacities expect_same_records(const Engines& engines, const NamedInput& in,
                                    const ArrayCapacities& caps, ParseFlags flags) {
  const InputSpan input{
      in.bytes.empty() ? nullptr : reinterpret_cast<const unsigned char*>(in.bytes.data()),
      in.bytes.size()};
  OwnedRecord vector(caps, sentinel_preset());
  OwnedRecord scalar(caps, sentinel_preset());
  engines.vector(input.data, input.length, &vector.map, flags, 0);
  engines.scalar(input.data, input.length, &scalar.map, flags, 0);
  EXPECT_EQ(compare_records(vector.map, input, scalar.map, input), "") << in.name;
  EXPECT_EQ(check_invariants(vector.map, input, caps, sentinel_preset()), "") << in.name;
  EXPECT_EQ(check_invariants(scalar.map, input, caps, sentinel_preset()), "") << in.name;
  return capacities_one_short(vector.map);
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
    r->hit_objects[0] = HitObject{};
  }
  a.map.Title = {3, a_in.data + 2};
  b.map.Title = {3, b_in.data + 2};
  a.hit_objects[0].HitSample = {2, a_in.data + 5};
  b.hit_objects[0].HitSample = {2, b_in.data + 5};
  a.map.HitObjectFastPathCount = 1;  // the path counters are not compared
  EXPECT_EQ(compare_records(a.map, a_in, b.map, b_in), "");

  b.map.Title.data += 1;
  b.hit_objects[0].Time = -0.0;
  b.map.Breaks.count = 0;
  const std::string d = compare_records(a.map, a_in, b.map, b_in);
  EXPECT_NE(d.find("Title"), std::string::npos) << d;
  EXPECT_NE(d.find("HitObjects[0].Time"), std::string::npos) << d;
  EXPECT_NE(d.find("Breaks.count"), std::string::npos) << d;
}

TEST(Differential, VectorAndScalarBuildsGiveIdenticalRecords) {
  const Engines engines;
  ASSERT_NE(engines.scalar, nullptr) << engines.error;
  for (const NamedInput* in : all_inputs()) {
    const InputSpan text{reinterpret_cast<const unsigned char*>(in->bytes.data()),
                         in->bytes.size()};
    const ArrayCapacities full = expect_same_records(
        engines, *in, capacities_for_input(text), ParseAllSections | ContinuePastUnknownSections);
    expect_same_records(engines, *in, full, ParseAllSections);
  }
}

}  // namespace
}  // namespace tarn::test
