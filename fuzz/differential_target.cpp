// Fuzz target: the vector and the scalar build must give identical records for every input.
//
// Both builds export the same symbols, so they cannot be linked into one program; each is a
// shared object built from the instrumented engine objects and opened with dlopen (RTLD_LOCAL)
// before fuzzing starts. Their coverage counters register with libFuzzer when they are loaded,
// and their references to the sanitizer runtimes resolve against this executable, which exports
// them. (Copies renamed into two namespaces would not do: inline functions of shared headers
// such as fast_float would be merged across the two builds.)
//
// Every input is the whole beatmap text, parsed twice by each build: once with capacities no
// input of its length can fill and every section requested (continuing past unknown ones), then
// with every used array one element short, so both builds meet their full-array rules at the same
// line. Records are compared field by field, views by offset; the invariants hold for both.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "differential/engines.h"
#include "support/record_compare.h"

namespace {

using namespace tarn;
using namespace tarn::test;

ParseFunction vector_parse = nullptr;
ParseFunction scalar_parse = nullptr;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s", what, detail.c_str());
  std::abort();
}

// Parses with both builds and requires identical, valid records; returns the vector record's
// capacities for the next round.
ArrayCapacities check_both(InputSpan input, const ArrayCapacities& caps, ParseFlags flags) {
  const Beatmap preset = sentinel_preset();
  OwnedRecord vector(caps, preset);
  OwnedRecord scalar(caps, preset);
  vector_parse(input.data, input.length, &vector.map, flags, 0);
  scalar_parse(input.data, input.length, &scalar.map, flags, 0);
  if (std::string d = compare_records(vector.map, input, scalar.map, input); !d.empty()) {
    fail("vector build vs scalar build:", d);
  }
  if (std::string broken = check_invariants(scalar.map, input, caps, preset); !broken.empty()) {
    fail("invariant broken by the scalar build:", broken);
  }
  if (std::string broken = check_invariants(vector.map, input, caps, preset); !broken.empty()) {
    fail("invariant broken by the vector build:", broken);
  }
  return capacities_one_short(vector.map);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  vector_parse = load_engine(TARN_FUZZ_ENGINE_AVX2, &error);
  if (vector_parse != nullptr) scalar_parse = load_engine(TARN_FUZZ_ENGINE_SCALAR, &error);
  if (scalar_parse == nullptr) fail("cannot load the engines:", error + "\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const InputSpan input{size != 0 ? data : nullptr, size};
  const ArrayCapacities short_caps = check_both(input, capacities_for_input(input),
                                                ParseAllSections | ContinuePastUnknownSections);
  check_both(input, short_caps, ParseAllSections);
  return 0;
}
