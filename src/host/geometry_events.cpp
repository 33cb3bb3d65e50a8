// Slider events: the tick positions are found once per slider (they are the same points on every
// slide), then every slide replays them forward or backward between its head or repeat; the last
// tick is slotted in by time as the events go out.
#include "geometry_events.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarn {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTickEndMargin = 10.0;    // ms before a slide's end with no tick
constexpr double kLastTickFromEnd = 36.0;  // ms

Point at(const PathPoint& p) noexcept { return {p.X, p.Y}; }

// The point at `distance` on the chord that ends at path[i] (i > 0), or path[i] itself.
Point on_chord(std::span<const PathPoint> path, std::size_t i, double distance) noexcept {
  const PathPoint& b = path[i];
  if (i == 0 || b.Distance == distance) return at(b);
  const PathPoint& a = path[i - 1];
  const double t = (distance - a.Distance) / (b.Distance - a.Distance);
  return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// Writes the events in time order, holding back the last tick until its time comes, and stops
// taking heads, ticks and repeats at the cap (the last tick and the tail always have room).
class EventWriter {
 public:
  EventWriter(std::vector<ObjectEvent>& out, const ObjectEvent& last_tick)
      : out_(out), last_tick_(last_tick) {
    out_.clear();
  }

  bool add(double time, Point p, int32_t span, uint8_t kind) {
    if (body_ >= kMaxEvents - 2) {
      capped_ = true;
      return false;
    }
    if (!last_tick_done_ && time > last_tick_.Time) flush_last_tick();
    out_.push_back(event(time, p, span, kind));
    ++body_;
    return true;
  }
  void finish(double time, Point p, int32_t span) {
    if (!last_tick_done_) flush_last_tick();
    out_.push_back(event(time, p, span, ObjectEvent::Tail));
  }
  bool capped() const noexcept { return capped_; }

 private:
  static ObjectEvent event(double time, Point p, int32_t span, uint8_t kind) noexcept {
    ObjectEvent e{};
    e.Time = time;
    e.X = p.X;
    e.Y = p.Y;
    e.Span = span;
    e.Kind = kind;
    return e;
  }
  void flush_last_tick() {
    out_.push_back(last_tick_);
    last_tick_done_ = true;
  }

  std::vector<ObjectEvent>& out_;
  ObjectEvent last_tick_;
  std::size_t body_ = 0;
  bool last_tick_done_ = false;
  bool capped_ = false;
};

int32_t span_index(uint64_t slide) noexcept {
  return static_cast<int32_t>(std::min<uint64_t>(slide, std::numeric_limits<int32_t>::max()));
}

// Ticks per slide: every k >= 1 with k * spacing <= length - margin, at most kMaxEvents.
std::size_t tick_count(double spacing, double length, double margin) noexcept {
  if (!(std::isfinite(spacing) && spacing > 0 && spacing <= length)) return 0;
  const double room = length - margin;
  if (!(room >= spacing)) return 0;
  double k = std::floor(room / spacing);
  k = std::min(k, static_cast<double>(kMaxEvents));
  auto count = static_cast<std::size_t>(k);
  // The division may round either way; the products decide.
  while (count > 0 && static_cast<double>(count) * spacing > room) --count;
  while (count < kMaxEvents && static_cast<double>(count + 1) * spacing <= room) ++count;
  return count;
}

}  // namespace

Point position_at_distance(std::span<const PathPoint> path, double distance) noexcept {
  if (path.empty() || std::isnan(distance)) return {kNaN, kNaN};
  const double d = std::clamp(distance, 0.0, path.back().Distance);
  const auto it = std::lower_bound(path.begin(), path.end(), d,
                                   [](const PathPoint& p, double v) { return p.Distance < v; });
  return on_chord(path, static_cast<std::size_t>(it - path.begin()), d);
}

Point position_at_time(std::span<const PathPoint> path, double start, double slide_duration,
                       uint32_t slides, double time) noexcept {
  if (path.empty() || !std::isfinite(start) || !std::isfinite(time) ||
      !std::isfinite(slide_duration) || slide_duration < 0)
    return {kNaN, kNaN};
  if (slides == 0) return at(path.front());
  const double elapsed = time - start;
  const double progress = slide_duration > 0
                              ? std::clamp(elapsed / slide_duration, 0.0, double(slides))
                              : (elapsed >= 0 ? double(slides) : 0.0);
  const double slide = std::min(std::floor(progress), double(slides) - 1);
  const double part = progress - slide;
  const bool forward = std::fmod(slide, 2.0) == 0.0;
  const double length = path.back().Distance;
  return position_at_distance(path, (forward ? part : 1.0 - part) * length);
}

namespace geometry {

uint16_t build_slider_events(const Beatmap& map, const HitObject& object, const Slider& slider,
                             const DerivedObject& timing, std::span<const PathPoint> path,
                             EventScratch& scratch, std::vector<ObjectEvent>& out, Point& end) {
  out.clear();
  if (path.empty()) {
    end = {kNaN, kNaN};
    return 0;
  }
  const uint32_t slides = slider.Slides;
  end = at(slides % 2 == 1 ? path.back() : path.front());

  const double start = object.Time;
  const double duration = timing.SlideDuration;
  const double end_time = timing.EndTime;
  if (timing.Flags != 0 || !std::isfinite(start) || !std::isfinite(duration) ||
      !std::isfinite(end_time))
    return ObjectGeometry::UnusableTiming;

  const double length = path.back().Distance;
  const double velocity = 100.0 * map.SliderMultiplier * timing.SliderVelocity / timing.BeatLength;
  const double spacing = 100.0 * map.SliderMultiplier *
                         (map.FormatVersion < 8 ? 1.0 : timing.SliderVelocity) / map.SliderTickRate;
  const std::size_t ticks = tick_count(spacing, length, velocity * kTickEndMargin);

  // Tick positions along the path, found with one forward walk.
  std::vector<Point>& tick_points = scratch.tick_points;
  std::vector<double>& tick_fractions = scratch.tick_fractions;
  tick_points.resize(ticks);
  tick_fractions.resize(ticks);
  for (std::size_t k = 0, i = 0; k < ticks; ++k) {
    const double d = static_cast<double>(k + 1) * spacing;
    while (i + 1 < path.size() && path[i].Distance < d) ++i;
    tick_points[k] = on_chord(path, i, d);
    tick_fractions[k] = d / length;
  }

  ObjectEvent last_tick{};
  last_tick.Kind = ObjectEvent::LastTick;
  last_tick.Time = std::max(start + (end_time - start) / 2, end_time - kLastTickFromEnd);
  const Point last_tick_at = position_at_time(path, start, duration, slides, last_tick.Time);
  last_tick.X = last_tick_at.X;
  last_tick.Y = last_tick_at.Y;
  last_tick.Span = duration > 0 && slides > 0
                       ? span_index(static_cast<uint64_t>(std::min(
                             std::floor((last_tick.Time - start) / duration), double(slides) - 1)))
                       : span_index(slides > 0 ? slides - 1 : 0);

  EventWriter writer(out, last_tick);
  bool room = writer.add(start, at(path.front()), 0, ObjectEvent::Head);
  for (uint64_t s = 0; s < slides && room; ++s) {
    const auto slide = static_cast<double>(s);
    const int32_t span = span_index(s);
    const bool forward = s % 2 == 0;
    for (std::size_t j = 0; j < ticks && room; ++j) {
      const std::size_t k = forward ? j : ticks - 1 - j;
      const double along = forward ? tick_fractions[k] : 1.0 - tick_fractions[k];
      // (s + along) * duration rather than a sum of two products: rounding then keeps every tick
      // at or before the repeat that ends its slide.
      room =
          writer.add(start + (slide + along) * duration, tick_points[k], span, ObjectEvent::Tick);
    }
    if (room && s + 1 < slides)
      room = writer.add(start + (slide + 1.0) * duration, at(forward ? path.back() : path.front()),
                        span, ObjectEvent::Repeat);
  }
  writer.finish(end_time, end, span_index(slides > 0 ? slides - 1 : 0));
  return writer.capped() ? ObjectGeometry::EventCap : 0;
}

}  // namespace geometry
}  // namespace tarn
