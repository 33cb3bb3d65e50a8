#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "engine/driver.h"
#include "hit_objects_fixture.h"

namespace tarn::test {

Parsed parse_at_page_end(std::string_view text, const Capacities& capacities) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t pages = (text.size() + page - 1) / page + 1;
  void* mapping =
      mmap(nullptr, (pages + 1) * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return {};
  auto* base = static_cast<unsigned char*>(mapping);
  mprotect(base + pages * page, page, PROT_NONE);
  unsigned char* data = base + pages * page - text.size();
  std::memcpy(data, text.data(), text.size());
  mprotect(base, pages * page, PROT_READ);  // the engine only reads its input

  // The arrays come from the ordinary helper; only the input is swapped for the guarded copy.
  Parsed r = parse("", 0, capacities);
  r.map = Beatmap{};
  r.map.Breaks = {r.breaks.data(), capacities.breaks};
  r.map.ComboColours = {r.combo_colours.data(), capacities.combo_colours};
  r.map.TimingPoints = {r.timing_points.data(), capacities.timing_points};
  r.map.HitObjects = {r.hit_objects.data(), capacities.hit_objects};
  r.map.Sliders = {r.sliders.data(), capacities.sliders};
  r.map.PathSegments = {r.path_segments.data(), capacities.path_segments};
  r.map.ControlPoints = {r.control_points.data(), capacities.control_points};
  r.map.VelocityPresets = {r.velocity_presets.data(), capacities.velocity_presets};
  parse_beatmap(data, text.size(), &r.map, ParseHitObjects, 0);
  return r;
}

}  // namespace tarn::test
