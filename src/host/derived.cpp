// Derived timing of every hit object: one pass over the objects, merged with the timing points.
//
// A cursor counts the timing points (in time order) at or before the current object: that count
// names the timing span the object sits in. Objects usually come in time order, so the cursor
// only moves forward, a few points at a time; the values of a span (beat length, velocity, kiai)
// are worked out once, when the cursor first stops in it.
#include "tarn/derived.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace tarn {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Time order with NaN after every number: a strict weak order even then, so sorting is well
// defined for any record.
bool earlier(double a, double b) noexcept { return !std::isnan(a) && (std::isnan(b) || a < b); }

bool usable_positive(double v) noexcept { return std::isfinite(v) && v > 0; }

double velocity_of(const TimingPoint& point) noexcept {
  if (point.Uninherited || !(point.BeatLength < 0)) return 1.0;
  return std::clamp(-100.0 / point.BeatLength, 0.1, 10.0);
}

// The timing points in time order, file order on equal times, as a compact array of (time, file
// index) keys that the merge reads. Files nearly always list their points in time order; when
// not, the order is usually off by a few neighbours (a point written with a fraction before one
// rounded down), which an insertion sort fixes in linear time.
class TimeOrder {
 public:
  explicit TimeOrder(std::span<const TimingPoint> points) : points_(points) {
    keys_.resize(points.size());
    bool in_order = true;
    for (std::size_t i = 0; i < points.size(); ++i) {
      keys_[i] = {points[i].Time, static_cast<uint32_t>(i)};
      in_order = in_order && (i == 0 || !earlier(points[i].Time, points[i - 1].Time));
    }
    if (in_order) return;
    // Insertion sort while it stays cheap, a full sort past that budget.
    const std::size_t budget = 8 * keys_.size() + 64;
    std::size_t moves = 0;
    for (std::size_t i = 1; i < keys_.size() && moves <= budget; ++i) {
      const Key key = keys_[i];
      std::size_t j = i;
      for (; j > 0 && before(key, keys_[j - 1]); --j) keys_[j] = keys_[j - 1];
      keys_[j] = key;
      moves += i - j;
    }
    if (moves > budget) std::sort(keys_.begin(), keys_.end(), before);
  }

  std::size_t size() const noexcept { return points_.size(); }
  // File index and time of the k-th point in time order.
  std::size_t index(std::size_t k) const noexcept { return keys_[k].index; }
  double time(std::size_t k) const noexcept { return keys_[k].time; }
  const TimingPoint& point(std::size_t k) const noexcept { return points_[index(k)]; }
  const TimingPoint& by_file_index(std::size_t i) const noexcept { return points_[i]; }

  // The first k in [first, last) whose point is later than t (last when there is none).
  std::size_t first_after(std::size_t first, std::size_t last, double t) const noexcept {
    while (first < last) {
      const std::size_t middle = first + (last - first) / 2;
      if (time(middle) <= t)
        first = middle + 1;
      else
        last = middle;
    }
    return first;
  }

 private:
  struct Key {
    double time;
    uint32_t index;
  };
  // The file index settles equal times, so an unstable sort gives the stable order.
  static bool before(const Key& a, const Key& b) noexcept {
    return earlier(a.time, b.time) || (!earlier(b.time, a.time) && a.index < b.index);
  }

  std::span<const TimingPoint> points_;
  std::vector<Key> keys_;
};

// Where the merge stands: the number of points (in time order) at or before the current object,
// and the last uninherited point among them.
class Cursor {
 public:
  explicit Cursor(const TimeOrder& order) : order_(order) {}

  std::size_t count() const noexcept { return count_; }
  int64_t last_uninherited() const noexcept { return last_uninherited_; }

  void seek(double t) {
    if (count_ > 0 && !(order_.time(count_ - 1) <= t)) {  // an object earlier than the last
      jump(order_.first_after(0, count_, t));
      return;
    }
    for (int step = 0; count_ < order_.size() && order_.time(count_) <= t; ++step) {
      if (step == 16) {  // far ahead: search the rest
        jump(order_.first_after(count_, order_.size(), t));
        return;
      }
      if (order_.point(count_).Uninherited)
        last_uninherited_ = static_cast<int64_t>(order_.index(count_));
      ++count_;
    }
  }

 private:
  void jump(std::size_t count) {
    if (uninherited_upto_.empty()) {  // built on the first jump only
      uninherited_upto_.resize(order_.size() + 1);
      uninherited_upto_[0] = -1;
      for (std::size_t k = 0; k < order_.size(); ++k)
        uninherited_upto_[k + 1] = order_.point(k).Uninherited
                                       ? static_cast<int64_t>(order_.index(k))
                                       : uninherited_upto_[k];
    }
    count_ = count;
    last_uninherited_ = uninherited_upto_[count];
  }

  const TimeOrder& order_;
  std::size_t count_ = 0;
  int64_t last_uninherited_ = -1;
  // Last uninherited point among the first k points in time order, for every k.
  std::vector<int64_t> uninherited_upto_;
};

// The values every object of one timing span shares: the span from one timing point (in time
// order) to the next.
struct TimingSpan {
  int32_t timing_point = -1;
  int32_t uninherited_point = -1;
  double beat_length = kNaN;
  double velocity = 1.0;
  double slide_divisor = kNaN;  // SliderMultiplier * 100 * velocity
  uint16_t flags = 0;           // why beat_length is NaN, if it is
  uint8_t kiai = 0;
};

TimingSpan timing_span_at(const TimeOrder& order, const Cursor& cursor, int64_t first_uninherited,
                          bool slider_multiplier_usable, double slider_multiplier) noexcept {
  TimingSpan s;
  if (cursor.count() > 0) {
    const TimingPoint& point = order.point(cursor.count() - 1);
    s.timing_point = static_cast<int32_t>(order.index(cursor.count() - 1));
    s.velocity = velocity_of(point);
    s.kiai = static_cast<uint8_t>(point.Effects & 1);
  }
  const int64_t uninherited =
      cursor.last_uninherited() >= 0 ? cursor.last_uninherited() : first_uninherited;
  s.uninherited_point = static_cast<int32_t>(uninherited);
  if (uninherited < 0) {
    s.flags = DerivedObject::NoUninheritedPoint;
  } else if (const double b = order.by_file_index(static_cast<std::size_t>(uninherited)).BeatLength;
             usable_positive(b)) {
    s.beat_length = b;
  } else {
    s.flags = DerivedObject::UnusableBeatLength;
  }
  if (slider_multiplier_usable) s.slide_divisor = slider_multiplier * 100.0 * s.velocity;
  return s;
}

void check_fits(const Beatmap& map) {
  constexpr uint64_t limit = std::numeric_limits<int32_t>::max();
  if (map.TimingPoints.count > limit || map.HitObjects.count > limit)
    throw std::length_error("derive_objects: more than 2^31 - 1 timing points or hit objects");
}

void derive_into(const Beatmap& map, DerivedObject* out) {
  const std::span<const HitObject> objects(map.HitObjects.data,
                                           static_cast<std::size_t>(map.HitObjects.count));
  if (objects.empty()) return;
  const TimeOrder order(std::span<const TimingPoint>(
      map.TimingPoints.data, static_cast<std::size_t>(map.TimingPoints.count)));
  int64_t first_uninherited = -1;
  for (std::size_t k = 0; k < order.size() && first_uninherited < 0; ++k)
    if (order.point(k).Uninherited) first_uninherited = static_cast<int64_t>(order.index(k));
  const bool slider_multiplier_usable = usable_positive(map.SliderMultiplier);
  const uint64_t colour_count = map.ComboColours.count;

  Cursor cursor(order);
  TimingSpan s = timing_span_at(order, cursor, first_uninherited, slider_multiplier_usable,
                                map.SliderMultiplier);
  std::size_t span_count = 0;  // the cursor position s belongs to
  int64_t combo = 0;
  int32_t number = 0;
  uint64_t colour = 0;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const HitObject& object = objects[i];
    cursor.seek(object.Time);
    if (cursor.count() != span_count) {
      span_count = cursor.count();
      s = timing_span_at(order, cursor, first_uninherited, slider_multiplier_usable,
                         map.SliderMultiplier);
    }

    if (i > 0 && object.NewCombo) {
      ++combo;
      number = 1;
      colour += 1u + object.ComboOffset;
      if (colour_count != 0) colour %= colour_count;
    } else {
      ++number;
    }

    // Every field is written once, straight into the caller's element.
    DerivedObject& d = out[i];
    d.SlideDuration = 0.0;
    d.Padding = 0;
    d.TimingPointIndex = s.timing_point;
    d.UninheritedPointIndex = s.uninherited_point;
    d.BeatLength = s.beat_length;
    d.SliderVelocity = s.velocity;
    d.ComboIndex = combo;
    d.ComboColourIndex = static_cast<int64_t>(colour);
    d.ComboNumber = number;
    d.Flags = s.flags;
    d.Kiai = s.kiai;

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
  }
}

}  // namespace

std::vector<DerivedObject> derive_objects(const Beatmap& map) {
  check_fits(map);
  std::vector<DerivedObject> result(static_cast<std::size_t>(map.HitObjects.count));
  derive_into(map, result.data());
  return result;
}

void derive_objects(const Beatmap& map, std::span<DerivedObject> out) {
  check_fits(map);
  if (out.size() != map.HitObjects.count)
    throw std::invalid_argument("derive_objects: room for " + std::to_string(out.size()) +
                                " objects, the record holds " +
                                std::to_string(map.HitObjects.count));
  derive_into(map, out.data());
}

namespace {

// The parts of a result's record the pass reads. The pass only reads, so handing it the result's
// const elements through the record's (non-const) array pointers is safe.
Beatmap arrays_of(const BeatmapView& map) {
  Beatmap b{};
  b.SliderMultiplier = map->SliderMultiplier;
  b.TimingPoints = {const_cast<TimingPoint*>(map.timing_points().data()),
                    map.timing_points().size()};
  b.HitObjects = {const_cast<HitObject*>(map.hit_objects().data()), map.hit_objects().size()};
  b.Sliders = {const_cast<Slider*>(map.sliders().data()), map.sliders().size()};
  b.ComboColours = {const_cast<ComboColour*>(map.combo_colours().data()),
                    map.combo_colours().size()};
  return b;
}

}  // namespace

std::vector<DerivedObject> derive_objects(const BeatmapView& map) {
  return derive_objects(arrays_of(map));
}

void derive_objects(const BeatmapView& map, std::span<DerivedObject> out) {
  derive_objects(arrays_of(map), out);
}

}  // namespace tarn
