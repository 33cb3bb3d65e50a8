// Hand-built records for the geometry tests: sliders with any head, letter, points, segments,
// Length and slide count, including the ones the engine never makes.
#pragma once

#include <cstdint>
#include <vector>

#include "tarn/tarn.hpp"

namespace tarn::test::geometry_fixture {

struct V {
  double x;
  double y;
};

// Sliders refer to the shared points and segments by offset and count, so add_slider only appends
// to those pools. The fields stay public, and tests spoil them after add_slider has written
// offsets that fit.
struct Record {
  int32_t version = 14;
  double slider_multiplier = 1.0;
  double tick_rate = 1.0;
  std::vector<TimingPoint> timing{{0, 500, 4, 2, 0, 100, true, 0}};
  std::vector<HitObject> objects;
  std::vector<Slider> sliders;
  std::vector<ControlPoint> points;
  std::vector<PathSegment> segments;

  void add_slider(V head, char letter, const std::vector<V>& control, double length,
                  const std::vector<PathSegment>& path_segments = {}, uint32_t slides = 1,
                  double time = 0) {
    Slider s{};
    // Both offsets are the pool sizes before this slider's own data goes in, so they must be read
    // ahead of the appends below. After a slider with two points, the next one gets FirstPoint 2.
    s.FirstPoint = static_cast<uint32_t>(points.size());
    s.PointCount = static_cast<uint32_t>(control.size());
    s.FirstSegment = static_cast<uint32_t>(segments.size());
    s.SegmentCount = static_cast<uint32_t>(path_segments.size());
    s.Slides = slides;
    s.CurveType = static_cast<uint8_t>(letter);
    s.Length = length;
    // Narrowing to float can change the value; head() and point() give back what was stored.
    for (const V& p : control) points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    segments.insert(segments.end(), path_segments.begin(), path_segments.end());
    HitObject o{};
    o.X = static_cast<float>(head.x);
    o.Y = static_cast<float>(head.y);
    o.Type = HitObjectSlider;
    o.Time = time;
    // Equals the index that the push_back below gives the slider.
    o.SliderIndex = static_cast<int32_t>(sliders.size());
    sliders.push_back(s);
    objects.push_back(o);
  }
  void add_circle(V at, double time) {
    HitObject o{};
    o.X = static_cast<float>(at.x);
    o.Y = static_cast<float>(at.y);
    o.Type = HitObjectCircle;
    o.Time = o.EndTime = time;
    // A circle has no slider to point to.
    o.SliderIndex = -1;
    objects.push_back(o);
  }
  // Replaces the segment records of the first slider.
  void set_segments(const std::vector<PathSegment>& list) {
    // The whole array is replaced, so with several sliders the later ones' FirstSegment would no
    // longer fit. At least one slider must exist.
    segments = list;
    sliders[0].FirstSegment = 0;
    sliders[0].SegmentCount = static_cast<uint32_t>(list.size());
  }

  V head(std::size_t object) const { return {objects[object].X, objects[object].Y}; }
  V point(std::size_t i) const { return {points[i].X, points[i].Y}; }

  // A view of the vectors; valid while they are not changed.
  Beatmap beatmap() {
    Beatmap b{};
    b.FormatVersion = version;
    b.SliderMultiplier = slider_multiplier;
    b.SliderTickRate = tick_rate;
    b.TimingPoints = {timing.data(), timing.size()};
    b.HitObjects = {objects.data(), objects.size()};
    b.Sliders = {sliders.data(), sliders.size()};
    b.PathSegments = {segments.data(), segments.size()};
    b.ControlPoints = {points.data(), points.size()};
    return b;
  }
};

}  // namespace tarn::test::geometry_fixture
