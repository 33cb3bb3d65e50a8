// Derived timing of every hit object: one pass that merges the objects with the timing points.
//
// The timing points are first turned into sections: section k holds what is in effect from the
// k-th point in time order up to the next one (section 0: before every point). Each object then
// only finds its section, which for objects in time order is a step forward from the previous
// object's section, and reads the section's values.
#include "tarn/derived.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace tarn {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Time order of timing points with NaN after every number: a strict weak order even then, so
// sorting is well defined for any record.
bool earlier(double a, double b) noexcept { return !std::isnan(a) && (std::isnan(b) || a < b); }

bool usable_positive(double v) noexcept { return std::isfinite(v) && v > 0; }

double velocity_of(const TimingPoint& point) noexcept {
  if (point.Uninherited || !(point.BeatLength < 0)) return 1.0;
  return std::clamp(-100.0 / point.BeatLength, 0.1, 10.0);
}

// What is in effect from one timing point (in time order) up to the next.
struct Section {
  double start;  // Time of the point opening the section (section 0 has no point)
  int64_t timing_point;
  int64_t uninherited_point;
  double beat_length;
  double velocity;
  double slide_divisor;  // SliderMultiplier * 100 * velocity
  uint32_t flags;        // why beat_length is NaN, if it is
  uint8_t kiai;
};

std::vector<Section> build_sections(const Beatmap& map, bool slider_multiplier_usable) {
  const std::span<const TimingPoint> points(map.TimingPoints.data,
                                            static_cast<std::size_t>(map.TimingPoints.count));
  const auto by_time = [](const TimingPoint& a, const TimingPoint& b) {
    return earlier(a.Time, b.Time);
  };
  // Files almost always list their points in time order: sort (stably, so file order decides
  // between equal times) only when they do not.
  std::vector<std::size_t> order;
  if (!std::is_sorted(points.begin(), points.end(), by_time)) {
    order.resize(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return earlier(points[a].Time, points[b].Time);
    });
  }
  const auto file_index = [&](std::size_t k) { return order.empty() ? k : order[k]; };

  int64_t first_uninherited = -1;
  for (std::size_t k = 0; k < points.size() && first_uninherited < 0; ++k)
    if (points[file_index(k)].Uninherited) first_uninherited = static_cast<int64_t>(file_index(k));

  std::vector<Section> sections(points.size() + 1);
  sections[0] = {kNaN, -1, first_uninherited, 0.0, 1.0, 0.0, 0, 0};
  for (std::size_t k = 1; k <= points.size(); ++k) {
    const std::size_t index = file_index(k - 1);
    const TimingPoint& point = points[index];
    Section& s = sections[k];
    s.start = point.Time;
    s.timing_point = static_cast<int64_t>(index);
    s.uninherited_point =
        point.Uninherited ? static_cast<int64_t>(index) : sections[k - 1].uninherited_point;
    s.velocity = velocity_of(point);
    s.kiai = static_cast<uint8_t>(point.Effects & 1);
  }
  const double slider_multiplier = map.SliderMultiplier;
  for (Section& s : sections) {
    s.flags = 0;
    s.beat_length = kNaN;
    if (s.uninherited_point < 0) {
      s.flags = DerivedObject::NoUninheritedPoint;
    } else if (const double b = points[static_cast<std::size_t>(s.uninherited_point)].BeatLength;
               !usable_positive(b)) {
      s.flags = DerivedObject::UnusableBeatLength;
    } else {
      s.beat_length = b;
    }
    s.slide_divisor = slider_multiplier_usable ? slider_multiplier * 100.0 * s.velocity : kNaN;
  }
  return sections;
}

// The section in effect at t: the last one whose start is at or before t (0 when none is),
// searched from `from`, the previous object's section. Objects usually come in time order, so
// the answer is a few steps ahead; an object earlier than `from`'s start, or far ahead of it, is
// placed by binary search instead, so no object costs more than a search.
std::size_t locate(const std::vector<Section>& sections, std::size_t from, double t) noexcept {
  const auto at_or_before = [t](const Section& s) { return s.start <= t; };
  const auto search = [&](std::size_t first, std::size_t last) {
    return static_cast<std::size_t>(std::partition_point(sections.begin() + first,
                                                         sections.begin() + last, at_or_before) -
                                    sections.begin()) -
           1;
  };
  if (from > 0 && !(sections[from].start <= t)) return search(1, from);
  std::size_t k = from;
  for (int step = 0; step < 8; ++step) {
    if (k + 1 >= sections.size() || !(sections[k + 1].start <= t)) return k;
    ++k;
  }
  return search(k + 1, sections.size());
}

void derive_into(const Beatmap& map, DerivedObject* out) {
  const std::span<const HitObject> objects(map.HitObjects.data,
                                           static_cast<std::size_t>(map.HitObjects.count));
  if (objects.empty()) return;
  const bool slider_multiplier_usable = usable_positive(map.SliderMultiplier);
  const std::vector<Section> sections = build_sections(map, slider_multiplier_usable);
  const uint64_t colour_count = map.ComboColours.count;

  std::size_t section = 0;
  int64_t combo = 0, number = 0;
  uint64_t colour = 0;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const HitObject& object = objects[i];
    section = locate(sections, section, object.Time);
    const Section& s = sections[section];

    if (i > 0 && object.NewCombo) {
      ++combo;
      number = 1;
      colour += 1u + object.ComboOffset;
      if (colour_count != 0) colour %= colour_count;
    } else {
      ++number;
    }

    DerivedObject d{};
    d.TimingPointIndex = s.timing_point;
    d.UninheritedPointIndex = s.uninherited_point;
    d.BeatLength = s.beat_length;
    d.SliderVelocity = s.velocity;
    d.Flags = s.flags;
    d.Kiai = s.kiai;
    d.ComboIndex = combo;
    d.ComboNumber = number;
    d.ComboColourIndex = static_cast<int64_t>(colour);

    switch (kind_of(object)) {
      case ObjectKind::Circle:
        d.EndTime = object.Time;
        break;
      case ObjectKind::Slider: {
        const bool has_slider = object.SliderIndex >= 0 &&
                                static_cast<uint64_t>(object.SliderIndex) < map.Sliders.count;
        const Slider* slider = has_slider ? map.Sliders.data + object.SliderIndex : nullptr;
        if (!slider_multiplier_usable) d.Flags |= DerivedObject::UnusableSliderMultiplier;
        if (!slider || !std::isfinite(slider->Length) || slider->Length < 0)
          d.Flags |= DerivedObject::UnusableSlider;
        if (d.Flags != 0) {
          d.SlideDuration = kNaN;
          d.EndTime = kNaN;
          break;
        }
        d.SlideDuration = slider->Length / s.slide_divisor * s.beat_length;
        d.EndTime = object.Time + static_cast<double>(slider->Slides) * d.SlideDuration;
        if (!std::isfinite(d.SlideDuration) || !std::isfinite(d.EndTime)) {
          d.Flags |= DerivedObject::NonFiniteResult;
          d.SlideDuration = kNaN;
          d.EndTime = kNaN;
        }
        break;
      }
      case ObjectKind::Spinner:
      case ObjectKind::Hold:
      case ObjectKind::None:
        d.EndTime = object.EndTime;
        break;
    }
    out[i] = d;
  }
}

}  // namespace

std::vector<DerivedObject> derive_objects(const Beatmap& map) {
  std::vector<DerivedObject> result(static_cast<std::size_t>(map.HitObjects.count));
  derive_into(map, result.data());
  return result;
}

void derive_objects(const Beatmap& map, std::span<DerivedObject> out) {
  if (out.size() != map.HitObjects.count)
    throw std::invalid_argument("derive_objects: room for " + std::to_string(out.size()) +
                                " objects, the record holds " +
                                std::to_string(map.HitObjects.count));
  derive_into(map, out.data());
}

}  // namespace tarn
