#include "engines.h"

#include <cstring>
#include <type_traits>

namespace tarn::test {

const std::vector<Engine>& runnable_engines() {
  static const std::vector<Engine> engines = [] {
    std::vector<Engine> list{Engine::load(with_backend(Backend::Scalar))};
    if (cpu_supports_avx2()) list.push_back(Engine::load(with_backend(Backend::Avx2)));
    return list;
  }();
  return engines;
}

ReferenceParse parse_with_room(const Engine& engine, std::string_view text, ParseFlags flags) {
  std::string input(text);
  const InputSpan span{
      input.empty() ? nullptr : reinterpret_cast<const unsigned char*>(input.data()), input.size()};
  ReferenceParse r{std::move(input), OwnedRecord(capacities_for_input(span), default_record())};
  const InputSpan in = r.span();
  engine.descriptor().parse(in.data, in.length, &r.record.map, flags, 0);
  return r;
}

// RecordFields shows every field of Beatmap but the arrays; it adds no member and derives from
// Beatmap alone, so its Beatmap is its first byte.
static_assert(std::is_standard_layout_v<RecordFields> && sizeof(RecordFields) == sizeof(Beatmap));

Beatmap engine_record_of(const BeatmapView& map) {
  Beatmap b;
  std::memcpy(&b, &map.record(), sizeof b);
  const auto array = [](auto span) {
    using T = typename decltype(span)::element_type;
    return OutArray<std::remove_const_t<T>>{const_cast<std::remove_const_t<T>*>(span.data()),
                                            span.size()};
  };
  b.Breaks = array(map.breaks());
  b.ComboColours = array(map.combo_colours());
  b.TimingPoints = array(map.timing_points());
  b.HitObjects = array(map.hit_objects());
  b.Sliders = array(map.sliders());
  b.PathSegments = array(map.path_segments());
  b.ControlPoints = array(map.control_points());
  b.VelocityPresets = array(map.velocity_presets());
  return b;
}

}  // namespace tarn::test
