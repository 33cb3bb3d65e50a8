#include "tarn/summary.hpp"

#include <cstddef>

namespace tarn {

namespace {
// kind_of without a branch per object (circles and sliders alternate with no pattern a branch
// predictor could learn, and the mispredictions cost several times the rest): the four kind bits
// of Type packed into four bits, then a table of the kind of their first bit set.
static_assert(HitObjectCircle == 1 && HitObjectSlider == 2 && HitObjectSpinner == 8 &&
              HitObjectHold == 128);
inline ObjectKind packed_kind(const HitObject& o) noexcept {
  using enum ObjectKind;
  static constexpr ObjectKind first_kind[16] = {None,    Circle, Slider, Circle, Spinner, Circle,
                                                Slider,  Circle, Hold,   Circle, Slider,  Circle,
                                                Spinner, Circle, Slider, Circle};
  const auto type = static_cast<uint32_t>(o.Type);
  return first_kind[(type & 3) | ((type >> 1) & 4) | ((type >> 4) & 8)];
}
}  // namespace

KindCounts count_kinds(std::span<const HitObject> objects) noexcept {
  uint64_t counts[5] = {};
  for (const HitObject& o : objects) ++counts[static_cast<std::size_t>(packed_kind(o))];
  const auto count = [&](ObjectKind kind) { return counts[static_cast<std::size_t>(kind)]; };
  return {count(ObjectKind::Circle), count(ObjectKind::Slider), count(ObjectKind::Spinner),
          count(ObjectKind::Hold)};
}

void object_kinds(std::span<const HitObject> objects, ObjectKind* out) noexcept {
  for (const HitObject& o : objects) *out++ = packed_kind(o);
}

Summary summarize(const BeatmapView& map) noexcept {
  Summary s;
  s.bytes = map.input().size();
  s.beatmap = map.looks_like_beatmap();
  s.format_version = map->FormatVersion;
  s.title = map.title();
  s.artist = map.artist();
  s.creator = map.creator();
  s.version = map.version();
  s.beatmap_id = map->BeatmapID;
  s.beatmap_set_id = map->BeatmapSetID;
  s.mode = map->Mode;
  s.hit_objects = map.hit_objects().size();
  s.kinds = count_kinds(map.hit_objects());
  s.timing_points = map.timing_points().size();
  s.breaks = map.breaks().size();
  s.combo_colours = map.combo_colours().size();
  s.control_points = map.control_points().size();
  s.path_segments = map.path_segments().size();
  s.error_count = map->ErrorCount;
  s.unhandled_event_count = map->UnhandledEventCount;
  return s;
}

}  // namespace tarn
