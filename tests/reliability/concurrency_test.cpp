// The engine keeps no state: calls on several threads sharing one input agree with a lone call,
// and no call is affected by the calls before it, by flag bits without meaning or by the
// reserved argument. (Run under ThreadSanitizer by scripts/test.sh.)
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/driver.h"
#include "support/inputs.h"
#include "support/record_compare.h"

namespace tarn::test {
namespace {

constexpr ParseFlags kEverySection = ParseAllSections | ContinuePastUnknownSections;

InputSpan span_of(const NamedInput& in) {
  return {in.bytes.empty() ? nullptr : reinterpret_cast<const unsigned char*>(in.bytes.data()),
          in.bytes.size()};
}

std::unique_ptr<OwnedRecord> parse_owned(const NamedInput& in, ParseFlags flags = kEverySection,
                                         int32_t reserved = 0) {
  const InputSpan input = span_of(in);
  auto record = std::make_unique<OwnedRecord>(capacities_for_input(input), sentinel_preset());
  parse_beatmap(input.data, input.length, &record->map, flags, reserved);
  return record;
}

std::string compare_with_path_counters(const OwnedRecord& a, const OwnedRecord& b,
                                       InputSpan input) {
  std::string d = compare_records(a.map, input, b.map, input);
  if (a.map.HitObjectFastPathCount != b.map.HitObjectFastPathCount ||
      a.map.HitObjectGeneralPathCount != b.map.HitObjectGeneralPathCount) {
    d += "path counters differ\n";
  }
  return d;
}

TEST(Concurrency, ThreadsParsingOneSharedInputAgreeWithALoneCall) {
  const std::vector<const NamedInput*> inputs = all_inputs();
  std::vector<std::unique_ptr<OwnedRecord>> expected;
  for (const NamedInput* in : inputs) expected.push_back(parse_owned(*in));

  constexpr int kThreads = 4;
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread walks the inputs from a different start, so different inputs overlap too.
      for (std::size_t k = 0; k < inputs.size(); ++k) {
        const std::size_t i = (k + t * inputs.size() / kThreads) % inputs.size();
        const auto record = parse_owned(*inputs[i]);
        const std::string d =
            compare_with_path_counters(*expected[i], *record, span_of(*inputs[i]));
        if (!d.empty()) failures[t] += inputs[i]->name + ":\n" + d;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

TEST(Statelessness, EarlierCallsFlagBitsWithoutMeaningAndReservedChangeNothing) {
  const std::vector<const NamedInput*> inputs = all_inputs();
  std::vector<std::unique_ptr<OwnedRecord>> first;
  for (const NamedInput* in : inputs) first.push_back(parse_owned(*in));
  // Again in reverse order, so every input follows a different one than before.
  const ParseFlags meaningless = ~ParseFlags{0x3FE};
  for (std::size_t k = inputs.size(); k-- > 0;) {
    const auto again = parse_owned(*inputs[k], kEverySection | meaningless, -12345);
    EXPECT_EQ(compare_with_path_counters(*first[k], *again, span_of(*inputs[k])), "")
        << inputs[k]->name;
  }
}

}  // namespace
}  // namespace tarn::test
