// The public geometry entry points: one slider's path, and the whole map as flat arrays (owned, or
// written into caller memory after a sizing pass). Every form walks the objects with the same
// per-object step into reused scratch memory.
#include <limits>
#include <stdexcept>
#include <string>

#include "geometry_curves.hpp"
#include "geometry_events.hpp"
#include "tarn/geometry.hpp"

namespace tarn {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Throws length_error before any geometry is computed. A count of exactly 2147483647 still passes,
// one more does not.
void check_fits(const Beatmap& map) {
  constexpr uint64_t limit = std::numeric_limits<int32_t>::max();
  if (map.TimingPoints.count > limit || map.HitObjects.count > limit)
    throw std::length_error("compute_geometry: more than 2^31 - 1 timing points or hit objects");
}

// One object's geometry, its path and events left in the scratch vectors.
struct ObjectStep {
  geometry::PathScratch scratch;
  geometry::EventScratch event_scratch;
  // Both vectors hold the latest object's result only, and the next run overwrites them. Keeping
  // them and the scratch as members lets their capacity carry over from object to object.
  std::vector<PathPoint> path;
  std::vector<ObjectEvent> events;

  ObjectGeometry run(const Beatmap& map, const HitObject& object, const DerivedObject& timing) {
    // build_slider_path appends, so points of the previous slider would otherwise stay in front.
    // Clearing the events here covers the two early returns, which never reach
    // build_slider_events.
    path.clear();
    events.clear();
    ObjectGeometry g{};
    // Anything but a slider ends where it stands, with zero flags, zero length, no path and no
    // events.
    if (kind_of(object) != ObjectKind::Slider) {
      g.EndX = object.X;
      g.EndY = object.Y;
      return g;
    }
    g.Flags = geometry::build_slider_path(map, object, scratch, path);
    // Distance accumulates along the polyline, so the last point carries the whole length.
    g.PathLength = path.empty() ? 0.0 : path.back().Distance;
    // A slider without a path keeps the flags just set. Its end is NaN rather than a plausible
    // position, and its events stay empty.
    if (path.empty()) {
      g.EndX = g.EndY = kNaN;
      return g;
    }
    Point end{};
    // Or-ed in, because the path's bits are already in Flags and must survive.
    g.Flags |= geometry::build_slider_events(map, object, map.Sliders.data[object.SliderIndex],
                                             timing, path, event_scratch, events, end);
    g.EndX = end.X;
    g.EndY = end.Y;
    return g;
  }
};

// Walks every object, handing each one's geometry, path and events to `take`.
template <typename Take>
void walk(const Beatmap& map, Take&& take) {
  check_fits(map);
  // Entry i is the timing of hit object i, so the loop below indexes both arrays with the same i.
  const std::vector<DerivedObject> timing = derive_objects(map);
  ObjectStep step;
  for (std::size_t i = 0; i < timing.size(); ++i) {
    const ObjectGeometry g = step.run(map, map.HitObjects.data[i], timing[i]);
    // `take` must copy what it wants to keep: path and events are references into `step`, valid
    // only until the next object.
    take(i, g, step.path, step.events);
  }
}

std::string sizes_text(std::size_t given, uint64_t needed) {
  return std::to_string(given) + " given, " + std::to_string(needed) + " needed";
}

// The parts of a result's record the pass reads. It only reads, so handing it the result's const
// elements through the record's (non-const) array pointers is safe.
Beatmap arrays_of(const BeatmapView& map) {
  // Fields not set here stay zero, so a pass that starts to read another one must add it. The
  // arrays are borrowed, not copied: the view's storage must outlive the returned record.
  Beatmap b{};
  b.FormatVersion = map->FormatVersion;
  b.SliderMultiplier = map->SliderMultiplier;
  b.SliderTickRate = map->SliderTickRate;
  b.TimingPoints = {const_cast<TimingPoint*>(map.timing_points().data()),
                    map.timing_points().size()};
  b.HitObjects = {const_cast<HitObject*>(map.hit_objects().data()), map.hit_objects().size()};
  b.Sliders = {const_cast<Slider*>(map.sliders().data()), map.sliders().size()};
  b.PathSegments = {const_cast<PathSegment*>(map.path_segments().data()),
                    map.path_segments().size()};
  b.ControlPoints = {const_cast<ControlPoint*>(map.control_points().data()),
                     map.control_points().size()};
  b.ComboColours = {const_cast<ComboColour*>(map.combo_colours().data()),
                    map.combo_colours().size()};
  return b;
}

}  // namespace

SliderPath slider_path(const Beatmap& map, std::size_t object_index) {
  if (object_index >= map.HitObjects.count)
    throw std::out_of_range("slider_path: object " + std::to_string(object_index) + " of " +
                            std::to_string(map.HitObjects.count));
  const HitObject& object = map.HitObjects.data[object_index];
  if (kind_of(object) != ObjectKind::Slider)
    throw std::invalid_argument("slider_path: object " + std::to_string(object_index) +
                                " is not a slider");
  // Drawing the path needs no derived timing, so the rest of the map is not walked. The points
  // start empty, so what gets appended is this slider alone.
  SliderPath result;
  geometry::PathScratch scratch;
  result.flags = geometry::build_slider_path(map, object, scratch, result.points);
  return result;
}

SliderPath slider_path(const BeatmapView& map, std::size_t object_index) {
  return slider_path(arrays_of(map), object_index);
}

MapGeometry compute_geometry(const Beatmap& map) {
  MapGeometry m;
  const auto n = static_cast<std::size_t>(map.HitObjects.count);
  m.objects.resize(n);
  m.path_offsets.resize(n + 1);
  // Object i owns the range from offsets[i] up to, not including, offsets[i + 1]. Paths of 3, 0
  // and 2 points give 0, 3, 3, 5. The leading 0 comes from resize, since the walk writes only from
  // index 1 on.
  m.event_offsets.resize(n + 1);
  walk(map, [&m](std::size_t i, const ObjectGeometry& g, const std::vector<PathPoint>& path,
                 const std::vector<ObjectEvent>& events) {
    m.objects[i] = g;
    m.path_points.insert(m.path_points.end(), path.begin(), path.end());
    m.events.insert(m.events.end(), events.begin(), events.end());
    m.path_offsets[i + 1] = m.path_points.size();
    m.event_offsets[i + 1] = m.events.size();
  });
  return m;
}

MapGeometry compute_geometry(const BeatmapView& map) { return compute_geometry(arrays_of(map)); }

GeometrySizes geometry_sizes(const Beatmap& map) {
  GeometrySizes sizes{map.HitObjects.count, 0, 0};
  // A full computation whose results are dropped after counting, so it costs about as much as the
  // real pass.
  walk(map, [&sizes](std::size_t, const ObjectGeometry&, const std::vector<PathPoint>& path,
                     const std::vector<ObjectEvent>& events) {
    sizes.path_points += path.size();
    sizes.events += events.size();
  });
  return sizes;
}

GeometrySizes geometry_sizes(const BeatmapView& map) { return geometry_sizes(arrays_of(map)); }

void compute_geometry(const Beatmap& map, const GeometryOutput& out) {
  // The map is walked twice, once to size and once to write, and must not change in between. All
  // five checks come before the first write, so a mismatch leaves the caller's memory untouched.
  const GeometrySizes sizes = geometry_sizes(map);
  const auto check = [](const char* what, std::size_t given, uint64_t needed) {
    // The sizes must match exactly; a buffer that is too large is rejected as well.
    if (given != needed)
      throw std::invalid_argument(std::string("compute_geometry: ") + what + ": " +
                                  sizes_text(given, needed));
  };
  check("objects", out.objects.size(), sizes.objects);
  // One more than the objects, so even an empty map needs one offset, which makes the writes to
  // index 0 below valid.
  check("path_offsets", out.path_offsets.size(), sizes.objects + 1);
  check("event_offsets", out.event_offsets.size(), sizes.objects + 1);
  check("path_points", out.path_points.size(), sizes.path_points);
  check("events", out.events.size(), sizes.events);
  out.path_offsets[0] = 0;
  out.event_offsets[0] = 0;
  // Running totals double as the next write positions. Both walks take the same steps, so they end
  // at the sizes checked above.
  uint64_t points = 0;
  uint64_t events = 0;
  walk(map, [&](std::size_t i, const ObjectGeometry& g, const std::vector<PathPoint>& path,
                const std::vector<ObjectEvent>& object_events) {
    out.objects[i] = g;
    std::copy(path.begin(), path.end(),
              out.path_points.begin() + static_cast<std::ptrdiff_t>(points));
    std::copy(object_events.begin(), object_events.end(),
              out.events.begin() + static_cast<std::ptrdiff_t>(events));
    points += path.size();
    events += object_events.size();
    // Stored after the addition: the end of object i is also the start of object i + 1.
    out.path_offsets[i + 1] = points;
    out.event_offsets[i + 1] = events;
  });
}

void compute_geometry(const BeatmapView& map, const GeometryOutput& out) {
  compute_geometry(arrays_of(map), out);
}

}  // namespace tarn
