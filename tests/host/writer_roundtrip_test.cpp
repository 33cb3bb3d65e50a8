// The writer's defining property, on every input the reliability suites walk, on generated maps of
// the benchmark corpus recipes, and under random edit scripts: reading the written text back gives
// the edited record (after normalize(), which recomputes what the reader derives), field by field
// and element by element, reals bit for bit, counters included; with no edit the text is the input.
//
// The comparison is the reliability suites' record comparison (support/record_compare.h), not the
// writer's own check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "beatmap_writer.h"
#include "engines.h"
#include "support/edit_scripts.h"
#include "support/inputs.h"
#include "tarn/editable.hpp"
#include "tarn/record_shape.hpp"
#include "tarn/writer.hpp"

namespace tarn::test {
namespace {

std::vector<NamedInput> corpus_maps() {
  std::vector<NamedInput> maps;
  bench::Random random(2025);
  for (int k = 0; k < (kSanitizedBuild ? 4 : 24); ++k) {
    bench::MapShape shape = bench::random_shape(random);
    if (k % 3 == 1) {  // the shape-mix recipe: odd numbers, segments, old versions
      shape.odd_slider_share = 0.2;
      shape.segment_share = 0.2;
      shape.format_version = k % 2 ? 0 : static_cast<int>(3 + random.between(0, 6));
    }
    maps.push_back({"corpus-" + std::to_string(k),
                    bench::write_beatmap(random, shape, 2000 + random.between(0, 40000))});
  }
  return maps;
}

std::vector<const NamedInput*> every_input() {
  static const std::vector<NamedInput> corpus = corpus_maps();
  std::vector<const NamedInput*> inputs = all_inputs();
  for (const NamedInput& m : corpus) inputs.push_back(&m);
  return inputs;
}

TEST(WriterRoundTrip, UneditedIsTheInputAndCanonicalReadsBackTheSame) {
  for (const Engine& engine : runnable_engines()) {
    for (const NamedInput* input : every_input()) {
      SCOPED_TRACE(input->name + " " + std::string(to_string(engine.backend())));
      const ParsedBeatmap parsed = engine.parse_borrowed(input->bytes);
      const EditableBeatmap map = EditableBeatmap::from(parsed);
      EXPECT_EQ(write(map, engine.descriptor()), input->bytes);
      WriteOptions canonical;
      canonical.canonical = true;
      try {
        const std::string text = write(map, engine.descriptor(), canonical);
        EXPECT_EQ(round_trip_differences(engine.descriptor(), text, map), "");
      } catch (const WriteError& e) {
        ADD_FAILURE() << "canonical form refused: " << e.what();
      }
    }
  }
}

TEST(WriterRoundTrip, RandomEditScriptsReadBackAsEdited) {
  EditRandom r(77);
  for (const Engine& engine : runnable_engines()) {
    for (const NamedInput* input : every_input()) {
      for (int script = 0; script < 3; ++script) {
        SCOPED_TRACE(input->name + " script " + std::to_string(script) + " " +
                     std::string(to_string(engine.backend())));
        const ParsedBeatmap parsed = engine.parse_borrowed(input->bytes);
        EditableBeatmap map = EditableBeatmap::from(parsed);
        const int edits = static_cast<int>(r.between(1, 4));
        for (int k = 0; k < edits; ++k) random_edit(map, r);
        std::string text;
        try {
          text = write(map, engine.descriptor());
        } catch (const WriteError& e) {
          ADD_FAILURE() << "edit refused: " << e.what();
          continue;
        }
        EXPECT_EQ(round_trip_differences(engine.descriptor(), text, map), "");
      }
    }
  }
}

}  // namespace
}  // namespace tarn::test
