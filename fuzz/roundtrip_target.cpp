// Fuzz target: the writer's round trip. Any bytes are parsed (every section, the host defaults),
// a random edit script chosen by the first bytes is applied to an editable copy, and the text
// written must read back as the edited copy (support/edit_scripts.h); an edit the writer refuses
// must be refused with a WriteError, never with a crash or a wrong text. With no edit the text
// must be the input itself.
//
// Input layout: byte 0 the number of edits (0 to 3), bytes 1-8 the script's seed, the rest the
// beatmap text. Shorter inputs are parsed whole with no edit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/edit_scripts.h"
#include "support/owned_record.h"
#include "tarn/editable.hpp"
#include "tarn/parsed_beatmap.hpp"
#include "tarn/writer.hpp"

namespace {

using namespace tarn;
using namespace tarn::test;

constexpr std::size_t kHeaderLength = 9;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int edits = 0;
  uint64_t seed = 0;
  if (size >= kHeaderLength) {
    edits = data[0] % 4;
    std::memcpy(&seed, data + 1, sizeof seed);
    data += kHeaderLength;
    size -= kHeaderLength;
  }
  const EngineDescriptor& reader = *tarn_engine_v2();
  const InputSpan span{data, size};
  OwnedRecord parsed(capacities_for_input(span), default_record());
  reader.parse(data, size, &parsed.map, ParseAllSections | ContinuePastUnknownSections, 0);

  EditableBeatmap map = EditableBeatmap::from(parsed.map, {data, size});
  EditRandom random(seed);
  for (int k = 0; k < edits; ++k) random_edit(map, random);
  std::string text;
  try {
    text = write(map, reader);
  } catch (const WriteError& e) {
    if (edits == 0) fail("an unedited map was refused:", e.what());
    return 0;  // an edit the format cannot hold
  }
  if (edits == 0 && text != std::string(reinterpret_cast<const char*>(data), size))
    fail("an unedited map was not written back as it was", "");
  const std::string differences = round_trip_differences(reader, text, map);
  if (!differences.empty()) fail("the written text reads back differently:", differences);
  return 0;
}
