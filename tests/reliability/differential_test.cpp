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
