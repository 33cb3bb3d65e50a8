#include "hitobjects/slider_tail.h"

#include <cstdint>

#include "hitobjects/control_point_shapes.h"
#include "hitobjects/hit_sample.h"
#include "hitobjects/positions.h"
#include "hitobjects/short_numbers.h"
#include "hitobjects/slider_tail_masks.h"
#include "simd/backend.h"
#include "simd/scan.h"
#include "text/format_version.h"
#include "values/digit_chunk.h"
#include "values/integers.h"
#include "values/reals.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

struct Segment {
  uint8_t type = 0;
  uint32_t degree = 0;  // 0 when none was written
  uint8_t has_degree = 0;
  uint64_t first_point = 0;  // relative to the slider's first point
};

// Everything one slider line adds, and where it started, so a failure can take it all back.
struct SliderBuild {
  Beatmap* out;
  HitObjectCounts* counts;
  uint64_t first_point;
  uint64_t first_segment;
  bool fractional;

  uint64_t points() const { return counts->control_points - first_point; }
  bool fail() const {
    counts->control_points = first_point;
    counts->path_segments = first_segment;
    return false;
  }
};

// p: a curve letter. Reads it and, after "B" directly followed by a digit, its degree (1 or more).
// Returns the position after them, or nullptr when the degree is bad.
const unsigned char* read_curve(const unsigned char* p, const unsigned char* end,
                                Segment* segment) {
  segment->type = *p++;
  segment->degree = 0;
  segment->has_degree = 0;
  if (segment->type == 'B' && p != end && is_digit(*p)) {
    int64_t degree = 0;
    const unsigned char* after = parse_int_prefix(p, end, &degree);
    if (after == p || degree < 1) return nullptr;
    segment->degree = static_cast<uint32_t>(degree);
    segment->has_degree = 1;
    p = after;
  }
  return p;
}

// p: the byte after "|". Reads "x:y", appends the point and returns the position after it, or
// nullptr. The line must go on after a point (a slider has more fields after its path).
const unsigned char* read_control_point(SliderBuild& build, const unsigned char* p,
                                        const unsigned char* end) {
  float x = 0.0f;
  const unsigned char* after_x = parse_float_limited(p, end, &x, kPositionLimit);
  if (after_x == p || after_x == end || *after_x != ':') return nullptr;
  const unsigned char* y_start = after_x + 1;
  float y = 0.0f;
  const unsigned char* after_y = parse_float_limited(y_start, end, &y, kPositionLimit);
  if (after_y == y_start) return nullptr;
  if (!build.fractional) {
    x = truncate_position(x);
    y = truncate_position(y);
  }
  if (build.counts->control_points >= build.out->ControlPoints.count) return nullptr;
  build.out->ControlPoints.data[build.counts->control_points++] = ControlPoint{x, y};
  if (after_y == end) return nullptr;
  return after_y;
}

// Writes the record of a segment that runs up to, not including, the slider's point point_end.
bool write_segment(SliderBuild& build, const Segment& segment, uint64_t point_end) {
  if (build.counts->path_segments >= build.out->PathSegments.count) return false;
  PathSegment record{};
  record.Type = segment.type;
  record.Degree = segment.degree;
  record.HasDegree = segment.has_degree;
  record.FirstPoint = static_cast<uint32_t>(segment.first_point);
  record.PointCount = static_cast<uint32_t>(point_end - segment.first_point);
  build.out->PathSegments.data[build.counts->path_segments++] = record;
  return true;
}

// The slide count: one or two digits before a comma directly, else the integer reader.
template <bool kShortcuts>
const unsigned char* read_slides(const unsigned char* p, const unsigned char* end, int64_t* out) {
  if constexpr (kShortcuts) {
    if (const unsigned char* after = read_short_slides(p, end, out)) return after;
  }
  return parse_int_prefix(p, end, out);
}

// The length: plain decimals directly, else the real reader.
template <bool kShortcuts>
const unsigned char* read_length(const unsigned char* p, const unsigned char* end, double* out) {
  if constexpr (kShortcuts) {
    if (const unsigned char* after = read_short_length(p, end, out, kSliderLengthLimit))
      return after;
  }
  return parse_double_limited(p, end, out, kSliderLengthLimit);
}

// kShortcuts: read common shapes of points and numbers without the general readers (same results).
template <bool kShortcuts>
[[gnu::noinline]] bool read_slider_tail_with(Beatmap* out, HitObjectCounts* counts,
                                             HitObject* object, const unsigned char* p,
                                             const unsigned char* end) {
  SliderBuild build{out, counts, counts->control_points, counts->path_segments,
                    positions_keep_fractions(out->FormatVersion)};

  // 1. Curve letter and optional degree.
  if (p == end || !is_curve_letter(*p) || end - p < 2) return false;
  Segment running;
  p = read_curve(p, end, &running);
  if (p == nullptr) return false;
  const uint8_t curve_type = running.type;
  bool has_segment_records = build.fractional && running.has_degree;

  // 2. Control points; from version 128 a letter in the list starts a new segment at the next
  // point, which also closes the running one.
  while (p != end && *p == '|') {
    ++p;
    if constexpr (kShortcuts) {
      const ShapedPoints shaped = read_shaped_points(
          out->ControlPoints.data, &counts->control_points, out->ControlPoints.count, p, end);
      if (shaped.count != 0) {
        p = shaped.next;
        continue;
      }
    }
    if (build.fractional && p != end && is_curve_letter(*p)) {
      Segment pending;
      p = read_curve(p, end, &pending);
      if (p == nullptr || p == end || *p != '|') return build.fail();
      p = read_control_point(build, p + 1, end);
      if (p == nullptr) return build.fail();
      // The point just read ends the running segment and starts the pending one.
      const uint64_t shared_point = build.points() - 1;
      if (!write_segment(build, running, shared_point + 1)) return build.fail();
      pending.first_point = shared_point;
      running = pending;
      has_segment_records = true;
      continue;
    }
    p = read_control_point(build, p, end);
    if (p == nullptr) return build.fail();
  }
  if (p == end || *p != ',') return build.fail();
  ++p;

  // 3. Slides.
  int64_t slides_read = 0;
  const unsigned char* after = read_slides<kShortcuts>(p, end, &slides_read);
  if (after == p || slides_read > kSlidesLimit) return build.fail();
  const uint32_t slides = slides_read < 1 ? 1u : static_cast<uint32_t>(slides_read);
  p = after;

  double length = 0.0;
  StrView edge_sounds{0, nullptr};
  StrView edge_sets{0, nullptr};
  StrView hit_sample{0, nullptr};
  if (p != end) {
    if (*p != ',') return build.fail();
    ++p;
    // 4. Length, never below zero.
    double length_read = 0.0;
    after = read_length<kShortcuts>(p, end, &length_read);
    if (after == p) return build.fail();
    length = length_read > 0.0 ? length_read : 0.0;
    p = after;
    if (p != end) {
      if (*p != ',') return build.fail();
      ++p;
      // 5. Edge sounds, edge sets and hit sample: the next three comma-separated views.
      const unsigned char* comma = simd::find_byte(p, end, ',');
      edge_sounds = make_view(p, comma);
      if (comma != end) {
        p = comma + 1;
        comma = simd::find_byte(p, end, ',');
        edge_sets = make_view(p, comma);
        if (comma != end) {
          p = comma + 1;
          hit_sample = make_view(p, simd::find_byte(p, end, ','));
        }
      }
      if (!check_slider_hit_sample(hit_sample)) return build.fail();
      if (!check_edge_sets<kShortcuts>(edge_sets, uint64_t{slides} + 1)) return build.fail();
    }
  }

  // 6. Path segments: only when the path has more than one segment or a degree.
  if (has_segment_records) {
    if (!write_segment(build, running, build.points())) return build.fail();
  }

  // 7. The slider itself.
  if (counts->sliders >= out->Sliders.count) return build.fail();
  Slider slider{};
  slider.FirstPoint = static_cast<uint32_t>(build.first_point);
  slider.PointCount = static_cast<uint32_t>(build.points());
  slider.FirstSegment = static_cast<uint32_t>(build.first_segment);
  slider.SegmentCount = static_cast<uint32_t>(counts->path_segments - build.first_segment);
  slider.Slides = slides;
  slider.CurveType = curve_type;
  slider.Length = length;
  slider.EdgeSounds = edge_sounds;
  slider.EdgeSets = edge_sets;
  object->SliderIndex = static_cast<int32_t>(counts->sliders);
  object->HitSample = hit_sample;
  out->Sliders.data[counts->sliders++] = slider;
  return true;
}

}  // namespace

bool read_slider_tail_with_shortcuts(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                                     const unsigned char* p, const unsigned char* end) {
  return read_slider_tail_with<true>(out, counts, object, p, end);
}

bool read_slider_tail_general(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                              const unsigned char* p, const unsigned char* end) {
  return read_slider_tail_with<false>(out, counts, object, p, end);
}

}  // namespace tarn
