// Fuzz target: arbitrary bytes parsed with arbitrary flags and small arbitrary capacities.
//
// Input layout: the first kHeaderLength bytes choose the call, the rest is the beatmap text.
//   byte 0-1   flag word bits 0-15 (little-endian), so the sections, the continue bit and a few
//              bits without meaning are all reached
//   byte 2-9   capacities of Breaks, ComboColours, TimingPoints, HitObjects, Sliders,
//              PathSegments, ControlPoints, VelocityPresets (0 to 255 elements each)
//   byte 10    the host's FormatVersion (0 to 255: covers the 4/5 and 127/128 boundaries)
// Shorter inputs are parsed whole with every section requested and capacities of 8.
//
// Each input is parsed twice into fresh records whose arrays are exactly their capacity (so
// AddressSanitizer sees any write past it) and poisoned (so any write past the count shows).
// The first record must satisfy every invariant; the second call sets every flag bit that has no
// meaning and a nonzero reserved argument, and must give the same record, which also shows that
// nothing survives from one call to the next.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/driver.h"
#include "support/record_compare.h"

namespace {

using namespace tarn;
using namespace tarn::test;

constexpr std::size_t kHeaderLength = 11;
constexpr ParseFlags kBitsWithoutMeaning = ~ParseFlags{0x3FE};

struct Call {
  ParseFlags flags = ParseAllSections;
  ArrayCapacities capacities{8, 8, 8, 8, 8, 8, 8, 8};
  int32_t format_version = 14;
};

Call read_call(const uint8_t* h) {
  Call c;
  c.flags = ParseFlags{h[0]} | ParseFlags{h[1]} << 8;
  c.capacities = {h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9]};
  c.format_version = h[10];
  return c;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Call call;
  if (size >= kHeaderLength) {
    call = read_call(data);
    data += kHeaderLength;
    size -= kHeaderLength;
  }
  // An empty text is passed as a null pointer, as a host may.
  const unsigned char* text = size != 0 ? data : nullptr;
  const InputSpan input{text, size};
  const Beatmap preset = sentinel_preset(call.format_version);

  OwnedRecord first(call.capacities, preset);
  parse_beatmap(text, size, &first.map, call.flags, 0);
  if (std::string broken = check_invariants(first.map, input, call.capacities, preset);
      !broken.empty()) {
    fail("invariant broken:", broken);
  }

  OwnedRecord second(call.capacities, preset);
  parse_beatmap(text, size, &second.map, call.flags | kBitsWithoutMeaning, -1);
  std::string differences = compare_records(first.map, input, second.map, input);
  if (first.map.HitObjectFastPathCount != second.map.HitObjectFastPathCount ||
      first.map.HitObjectGeneralPathCount != second.map.HitObjectGeneralPathCount) {
    differences += "path counters differ\n";
  }
  if (!differences.empty()) {
    fail("a second call with meaningless flag bits and reserved -1 gave another record:",
         differences);
  }
  return 0;
}
