// The summary row and the kind rule every face shares (tarn/summary.hpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines.h"

namespace tarn::test {
namespace {

// The kind rule read directly: the first of the circle, slider, spinner and hold bits.
ObjectKind first_kind_bit(int32_t type) {
  if (type & 1) return ObjectKind::Circle;
  if (type & 2) return ObjectKind::Slider;
  if (type & 8) return ObjectKind::Spinner;
  if (type & 128) return ObjectKind::Hold;
  return ObjectKind::None;
}

// Every combination of the low byte, with and without bits above it: the table lookups of
// count_kinds and object_kinds against the rule and against kind_of.
TEST(Summary, KindsFollowTheFirstKindBitForEveryType) {
  std::vector<HitObject> objects;
  for (const int32_t high : {0, 0x100, 0x7FFFFF00, -0x100})
    for (int32_t low = 0; low < 256; ++low) {
      HitObject o{};
      o.Type = high | low;
      objects.push_back(o);
    }
  std::vector<ObjectKind> column(objects.size(), ObjectKind::None);
  object_kinds(objects, column.data());
  KindCounts want;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ObjectKind kind = first_kind_bit(objects[i].Type);
    EXPECT_EQ(column[i], kind) << objects[i].Type;
    EXPECT_EQ(kind_of(objects[i]), kind) << objects[i].Type;
    const KindCounts one = count_kinds(std::span(&objects[i], 1));
    EXPECT_EQ(one.circles + one.sliders + one.spinners + one.holds,
              kind == ObjectKind::None ? 0u : 1u)
        << objects[i].Type;
    want.circles += kind == ObjectKind::Circle;
    want.sliders += kind == ObjectKind::Slider;
    want.spinners += kind == ObjectKind::Spinner;
    want.holds += kind == ObjectKind::Hold;
  }
  const KindCounts got = count_kinds(objects);
  EXPECT_EQ(got.circles, want.circles);
  EXPECT_EQ(got.sliders, want.sliders);
  EXPECT_EQ(got.spinners, want.spinners);
  EXPECT_EQ(got.holds, want.holds);
  EXPECT_EQ(to_string(ObjectKind::Spinner), "spinner");
}

// Each field of the row against the record it comes from, and the names in the order the tool
// writes them.
TEST(Summary, RowHoldsTheRecordsFieldsInOrder) {
  const ParsedBeatmap map = runnable_engines().front().parse_file(TARN_EXAMPLE_BEATMAP);
  const Summary s = summarize(map);
  EXPECT_EQ(s.bytes, map.input().size());
  EXPECT_TRUE(s.beatmap);
  EXPECT_EQ(s.format_version, map->FormatVersion);
  EXPECT_EQ(s.title, map.title());
  EXPECT_EQ(s.version, map.version());
  EXPECT_EQ(s.beatmap_set_id, map->BeatmapSetID);
  EXPECT_EQ(s.hit_objects, map.hit_objects().size());
  EXPECT_EQ(s.kinds.circles + s.kinds.sliders + s.kinds.spinners + s.kinds.holds, s.hit_objects);
  EXPECT_EQ(s.control_points, map.control_points().size());
  EXPECT_EQ(s.error_count, map->ErrorCount);

  std::string names;
  visit_summary(s, [&](const char* name, const auto&) { (names += name) += ' '; });
  EXPECT_EQ(names,
            "bytes beatmap FormatVersion Title Artist Creator Version BeatmapID BeatmapSetID Mode "
            "HitObjects Circles Sliders Spinners Holds TimingPoints Breaks ComboColours "
            "ControlPoints PathSegments ErrorCount UnhandledEventCount ");
}

}  // namespace
}  // namespace tarn::test
