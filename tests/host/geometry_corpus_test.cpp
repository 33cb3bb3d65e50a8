// The geometry's defining properties over many maps: the first maps of the realistic and
// shape-mix benchmark corpora (the same generator, seeds and recipes) and every reliability input,
// through both engine builds. Every path finite and as long as its Length, every event in time
// order within its slider's time, and a reason flag wherever something is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "beatmap_writer.h"
#include "engines.h"
#include "support/inputs.h"

namespace tarn::test {
namespace {

// The first maps of a corpus, drawn exactly as the corpus generator draws them.
std::vector<std::string> corpus_maps(uint64_t seed, bool vary, int count) {
  bench::Random random(seed);
  std::vector<std::string> maps;
  for (int i = 0; i < count; ++i) {
    const std::size_t size = bench::draw_map_size(random);
    bench::MapShape shape = bench::random_shape(random);
    if (vary) bench::vary_number_shapes(random, shape);
    maps.push_back(bench::write_beatmap(random, shape, size));
  }
  return maps;
}

struct Tally {
  std::size_t sliders = 0, fitted = 0, events = 0;
};

void expect_properties(const ParsedBeatmap& map, const std::string& name, Tally& tally) {
  const MapGeometry g = compute_geometry(map);
  const std::vector<DerivedObject> derived = derive_objects(map);
  const std::span<const HitObject> objects = map.hit_objects();
  ASSERT_EQ(g.objects.size(), objects.size()) << name;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ObjectGeometry& o = g.objects[i];
    const std::span<const PathPoint> path(g.path_points.data() + g.path_offsets[i],
                                          g.path_offsets[i + 1] - g.path_offsets[i]);
    const std::span<const ObjectEvent> events(g.events.data() + g.event_offsets[i],
                                              g.event_offsets[i + 1] - g.event_offsets[i]);
    const std::string where = name + ", object " + std::to_string(i);
    for (const PathPoint& p : path)
      ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Distance)) << where;
    ASSERT_TRUE(o.Flags != 0 || (std::isfinite(o.EndX) && std::isfinite(o.EndY))) << where;
    if (kind_of(objects[i]) != ObjectKind::Slider) {
      ASSERT_TRUE(path.empty() && events.empty()) << where;
      continue;
    }
    ++tally.sliders;
    const Slider& slider = *map.slider(objects[i]);
    ASSERT_FALSE(path.empty() && o.Flags == 0) << where;
    if (slider.Length > 0 && o.Flags == 0) {
      ASSERT_NEAR(path.back().Distance, slider.Length, 1e-6 * slider.Length) << where;
      ++tally.fitted;
    }
    if ((o.Flags & ObjectGeometry::UnusableTiming) == 0 && !path.empty()) {
      ASSERT_GE(events.size(), 3u) << where;  // head, last tick, tail at least
      ASSERT_EQ(events.front().Kind, ObjectEvent::Head) << where;
      ASSERT_EQ(events.back().Kind, ObjectEvent::Tail) << where;
    }
    for (std::size_t e = 0; e < events.size(); ++e) {
      ASSERT_GE(events[e].Time, objects[i].Time) << where << ", event " << e;
      ASSERT_LE(events[e].Time, derived[i].EndTime) << where << ", event " << e;
      ASSERT_TRUE(e == 0 || events[e - 1].Time <= events[e].Time) << where << ", event " << e;
      ASSERT_TRUE(std::isfinite(events[e].X) && std::isfinite(events[e].Y)) << where;
    }
    tally.events += events.size();
  }
}

TEST(GeometryProperties, HoldOverTheBenchmarkCorporaAndTheReliabilityInputs) {
  // A modest sample keeps the test quick (a few MB); it covers every recipe of both corpora.
  const int count = kSanitizedBuild ? 6 : 24;
  std::vector<std::pair<std::string, std::string>> inputs;
  int n = 0;
  for (std::string& map : corpus_maps(0x7A524E00, false, count))
    inputs.emplace_back("realistic/map_" + std::to_string(n++), std::move(map));
  n = 0;
  for (std::string& map : corpus_maps(0x7A524E40, true, count))
    inputs.emplace_back("shape-mix/map_" + std::to_string(n++), std::move(map));
  for (const NamedInput* input : all_inputs()) inputs.emplace_back(input->name, input->bytes);

  for (const Engine& engine : runnable_engines()) {
    Tally tally;
    for (const auto& [name, bytes] : inputs) {
      const ParsedBeatmap map = engine.parse_borrowed(std::string_view(bytes));
      expect_properties(map, name, tally);
      if (HasFatalFailure()) return;
    }
    // The sample really holds sliders fitted to their Length and their events.
    EXPECT_GT(tally.fitted, 1000u);
    EXPECT_GT(tally.events, 5000u);
  }
}

}  // namespace
}  // namespace tarn::test
