#include "engines.h"

namespace tarn::test {

const std::vector<Engine>& runnable_engines() {
  static const std::vector<Engine> engines = [] {
    std::vector<Engine> list{Engine::load(with_backend(Backend::Scalar))};
    if (cpu_supports_avx2()) list.push_back(Engine::load(with_backend(Backend::Avx2)));
    return list;
  }();
  return engines;
}

HugeParse parse_huge(const Engine& engine, std::string_view text, ParseFlags flags) {
  HugeParse h;
  h.input.assign(text.begin(), text.end());
  // Every element needs at least one input byte, so input size + 16 is never reached.
  const std::size_t n = text.size() + 16;
  h.breaks.resize(n);
  h.colours.resize(n);
  h.timing.resize(n);
  h.objects.resize(n);
  h.sliders.resize(n);
  h.segments.resize(n);
  h.points.resize(n);
  h.presets.resize(n);
  h.record = default_record();
  h.record.Breaks = {h.breaks.data(), n};
  h.record.ComboColours = {h.colours.data(), n};
  h.record.TimingPoints = {h.timing.data(), n};
  h.record.HitObjects = {h.objects.data(), n};
  h.record.Sliders = {h.sliders.data(), n};
  h.record.PathSegments = {h.segments.data(), n};
  h.record.ControlPoints = {h.points.data(), n};
  h.record.VelocityPresets = {h.presets.data(), n};
  engine.descriptor().parse(h.input.empty() ? nullptr : h.input.data(), h.input.size(), &h.record,
                            flags, 0);
  return h;
}

}  // namespace tarn::test
