// Curve evaluation: every letter's rule draws into one Polyline, which drops repeated points,
// keeps the running distance and stops at the point cap; the fit to Length comes last.
#include "geometry_curves.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace tarn::geometry {
namespace {

constexpr double kArcTolerance = 0.1;          // px between a chord and its arc
constexpr double kFlatSecondDifference = 0.5;  // px: twice the 0.25 px Bezier tolerance
constexpr double kMaxArcRadius = 16777216.0;   // 2^24 px
constexpr int kCatmullSamples = 50;
// A piece split this often is a few ulps wide whatever its size (coordinates stay below 2^30 and
// a piece's differences shrink fourfold per split); drawing it as it is ends rounding loops.
constexpr uint8_t kMaxSplitDepth = 48;

bool operator==(Vec a, Vec b) noexcept { return a.x == b.x && a.y == b.y; }
Vec operator+(Vec a, Vec b) noexcept { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) noexcept { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double s, Vec a) noexcept { return {s * a.x, s * a.y}; }
Vec midpoint(Vec a, Vec b) noexcept { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }
Vec lerp(Vec a, Vec b, double t) noexcept { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double norm(Vec a) noexcept { return std::sqrt(a.x * a.x + a.y * a.y); }

// The polyline being drawn, appended to `out` after what it already holds. Coordinates are below
// 2^30, so squares cannot overflow and a plain square root serves for every chord.
class Polyline {
 public:
  explicit Polyline(std::vector<PathPoint>& out) : out_(out), first_(out.size()) {}

  void add(Vec p) { add({&p, 1}); }
  // The last point and the count live in locals for the run: the stores into `out` could alias
  // the members, and reloading the running distance after every store would chain the points.
  void add(std::span<const Vec> points) {
    if (full_) return;
    PathPoint last = last_;
    std::size_t count = count_;
    for (const Vec& p : points) {
      if (count > 0) {
        if (last.X == p.x && last.Y == p.y) continue;
        if (count >= kMaxPathPoints) {
          full_ = true;
          break;
        }
        last = {p.x, p.y, last.Distance + norm(Vec{p.x - last.X, p.y - last.Y})};
      } else {
        last = {p.x, p.y, 0.0};
      }
      out_.push_back(last);
      ++count;
    }
    last_ = last;
    count_ = count;
  }
  bool full() const noexcept { return full_; }
  std::size_t first() const noexcept { return first_; }

 private:
  std::vector<PathPoint>& out_;
  std::size_t first_;
  std::size_t count_ = 0;
  PathPoint last_{};
  bool full_ = false;
};

bool flat(std::span<const Vec> piece) noexcept {
  constexpr double limit = kFlatSecondDifference * kFlatSecondDifference;
  for (std::size_t i = 1; i + 1 < piece.size(); ++i) {
    const Vec d = piece[i - 1] - 2.0 * piece[i] + piece[i + 1];
    if (!(d.x * d.x + d.y * d.y <= limit)) return false;
  }
  return true;
}

// draw_bezier for a fixed small number of control points, the common case: the same splits and
// the same arithmetic in the same order (so the same points), on a stack in local arrays the
// compiler can keep unrolled.
template <std::size_t N>
void draw_bezier_fixed(const Vec* control, Polyline& line) {
  constexpr std::size_t levels = kMaxSplitDepth + 2;
  constexpr double limit = kFlatSecondDifference * kFlatSecondDifference;
  Vec stack[levels][N];
  uint8_t depths[levels];
  for (std::size_t i = 0; i < N; ++i) stack[0][i] = control[i];
  depths[0] = 0;
  std::size_t count = 1;
  while (count > 0 && !line.full()) {
    Vec* const piece = stack[count - 1];
    const uint8_t depth = depths[count - 1];
    bool is_flat = true;
    for (std::size_t i = 1; i + 1 < N; ++i) {
      const Vec d = piece[i - 1] - 2.0 * piece[i] + piece[i + 1];
      is_flat = is_flat && d.x * d.x + d.y * d.y <= limit;
    }
    if (depth >= kMaxSplitDepth || is_flat) {
      line.add({piece, N});
      --count;
      continue;
    }
    Vec* const left = stack[count];
    left[0] = piece[0];
    for (std::size_t level = 1; level < N; ++level) {
      for (std::size_t i = 0; i + level < N; ++i) piece[i] = midpoint(piece[i], piece[i + 1]);
      left[level] = piece[0];
    }
    depths[count - 1] = static_cast<uint8_t>(depth + 1);
    depths[count] = static_cast<uint8_t>(depth + 1);
    ++count;
  }
}

// One Bezier curve (no sharp corners inside), split in halves depth first, left before right, so
// that the flat pieces come out in path order. The pieces waiting form a stack: a split replaces
// the top piece by its right half and pushes its left half, so the stack never holds more than
// one piece per depth.
void draw_bezier(std::span<const Vec> control, Polyline& line, PathScratch& s, uint16_t& flags) {
  const std::size_t n = control.size();
  if (n <= 2) {
    line.add(control);
    return;
  }
  if (n > kMaxBezierPoints) {
    flags |= ObjectGeometry::BezierCap;
    line.add(control);
    return;
  }
  switch (n) {
    case 3:
      return draw_bezier_fixed<3>(control.data(), line);
    case 4:
      return draw_bezier_fixed<4>(control.data(), line);
    case 5:
      return draw_bezier_fixed<5>(control.data(), line);
    case 6:
      return draw_bezier_fixed<6>(control.data(), line);
    case 7:
      return draw_bezier_fixed<7>(control.data(), line);
    case 8:
      return draw_bezier_fixed<8>(control.data(), line);
    default:
      break;
  }
  constexpr std::size_t levels = kMaxSplitDepth + 2;
  if (s.pieces.size() < n * levels) s.pieces.resize(n * levels);
  if (s.depths.size() < levels) s.depths.resize(levels);
  Vec* const stack = s.pieces.data();
  std::copy(control.begin(), control.end(), stack);
  s.depths[0] = 0;
  std::size_t count = 1;
  while (count > 0 && !line.full()) {
    Vec* const piece = stack + (count - 1) * n;
    const uint8_t depth = s.depths[count - 1];
    if (depth >= kMaxSplitDepth || flat({piece, n})) {
      line.add({piece, n});
      --count;
      continue;
    }
    // de Casteljau at one half, in place: level k overwrites points 0 .. n-1-k and leaves point
    // n-1-k as the last of that level, so the piece turns into its right half while the left half
    // collects the first point of every level.
    Vec* const left = piece + n;
    left[0] = piece[0];
    for (std::size_t level = 1; level < n; ++level) {
      for (std::size_t i = 0; i + level < n; ++i) piece[i] = midpoint(piece[i], piece[i + 1]);
      left[level] = piece[0];
    }
    s.depths[count - 1] = static_cast<uint8_t>(depth + 1);
    s.depths[count] = static_cast<uint8_t>(depth + 1);
    ++count;
  }
}

// The B rule: a vertex equal to the one before it ends a curve and starts the next.
void draw_beziers(std::span<const Vec> v, Polyline& line, PathScratch& s, uint16_t& flags) {
  std::size_t first = 0;
  for (std::size_t i = 1; i <= v.size() && !line.full(); ++i) {
    if (i == v.size() || v[i] == v[i - 1]) {
      draw_bezier(v.subspan(first, i - first), line, s, flags);
      first = i;
    }
  }
}

void draw_lines(std::span<const Vec> v, Polyline& line) { line.add(v); }

// The circle through three vertices, or false when they form none that can be drawn.
bool draw_arc(Vec a, Vec b, Vec c, Polyline& line) {
  const Vec ab = b - a;
  const Vec ac = c - a;
  const double d = 2.0 * (ab.x * ac.y - ab.y * ac.x);
  if (d == 0.0) return false;  // collinear or coincident
  const double ab2 = ab.x * ab.x + ab.y * ab.y;
  const double ac2 = ac.x * ac.x + ac.y * ac.y;
  const Vec offset{(ac.y * ab2 - ab.y * ac2) / d, (ab.x * ac2 - ac.x * ab2) / d};
  const double r = norm(offset);
  if (!(r <= kMaxArcRadius) || r == 0.0) return false;
  const Vec centre = a + offset;
  const double start = std::atan2(a.y - centre.y, a.x - centre.x);
  const double end = std::atan2(c.y - centre.y, c.x - centre.x);
  // The orientation of a, b, c is the direction that meets b on the way from a to c.
  constexpr double turn = 2.0 * std::numbers::pi;
  double sweep = end - start;
  if (d > 0) {
    while (sweep <= 0) sweep += turn;
  } else {
    while (sweep >= 0) sweep -= turn;
  }
  // A chord spanning angle w lies r (1 - cos(w / 2)) from its arc at most.
  const double ratio = 1.0 - kArcTolerance / r;
  const double step =
      ratio <= 0.0 ? std::numbers::pi / 2 : std::min(2.0 * std::acos(ratio), std::numbers::pi / 2);
  const double chords = std::ceil(std::abs(sweep) / step);
  const auto count = static_cast<std::size_t>(std::min(chords, double(kMaxPathPoints)));
  // Each point is the one before turned by one chord's angle: a rotation instead of a sine and a
  // cosine per point (the rounding it adds stays many orders below the tolerance).
  const double turn_cos = std::cos(sweep / static_cast<double>(count));
  const double turn_sin = std::sin(sweep / static_cast<double>(count));
  Vec arm{a.x - centre.x, a.y - centre.y};
  line.add(a);
  for (std::size_t i = 1; i < count && !line.full(); ++i) {
    arm = {arm.x * turn_cos - arm.y * turn_sin, arm.x * turn_sin + arm.y * turn_cos};
    line.add(centre + arm);
  }
  line.add(c);
  return true;
}

// t, t^2 and t^3 of every sample, t = k / kCatmullSamples, worked out once at compile time (IEEE
// arithmetic rounds there exactly as at run time).
struct CatmullPowers {
  double values[kCatmullSamples][3];
  constexpr CatmullPowers() : values{} {
    for (int k = 0; k < kCatmullSamples; ++k) {
      const double t = static_cast<double>(k) / kCatmullSamples;
      values[k][0] = t;
      values[k][1] = t * t;
      values[k][2] = t * t * t;
    }
  }
  constexpr const double* operator[](int k) const { return values[k]; }
};
constexpr CatmullPowers kCatmullPowers;

void draw_catmull_rom(std::span<const Vec> v, Polyline& line) {
  const std::size_t n = v.size();
  if (n < 2) {
    line.add(v);
    return;
  }
  for (std::size_t i = 0; i + 1 < n && !line.full(); ++i) {
    const Vec p0 = i > 0 ? v[i - 1] : 2.0 * v[0] - v[1];
    const Vec p1 = v[i];
    const Vec p2 = v[i + 1];
    const Vec p3 = i + 2 < n ? v[i + 2] : 2.0 * v[n - 1] - v[n - 2];
    Vec samples[kCatmullSamples];
    for (int k = 0; k < kCatmullSamples; ++k) {
      const double t = kCatmullPowers[k][0];
      const double t2 = kCatmullPowers[k][1];
      const double t3 = kCatmullPowers[k][2];
      // 0.5 (2 p1 + (p2 - p0) t + (2 p0 - 5 p1 + 4 p2 - p3) t^2 + (3 p1 - p0 - 3 p2 + p3) t^3)
      samples[k] = 0.5 * (2.0 * p1 + t * (p2 - p0) + t2 * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) +
                          t3 * (3.0 * p1 - p0 - 3.0 * p2 + p3));
    }
    line.add(samples);
  }
  line.add(v[n - 1]);
}

// A clamped uniform B-spline of degree d (1 <= d < n - 1) over n vertices: knots t_j =
// clamp(j - d, 0, n - d) for j = 0 .. n + d, one Bezier piece per knot span [t_k, t_k+1],
// k = d .. n - 1. A piece is found by inserting its two end knots until each fills d places in
// its window of 2 d knots: de Boor's triangle with every argument at the span's start, read along
// its diagonal, then the same with the span's end, read along its edge.
void draw_bspline(std::span<const Vec> v, std::size_t d, Polyline& line, PathScratch& s,
                  uint16_t& flags) {
  const std::size_t n = v.size();
  if (d >= kMaxBezierPoints) {
    flags |= ObjectGeometry::BezierCap;
    line.add(v);
    return;
  }
  const auto knot = [n, d](std::size_t j) {
    return static_cast<double>(
        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(j) - static_cast<std::ptrdiff_t>(d),
                                   0, static_cast<std::ptrdiff_t>(n - d)));
  };
  std::vector<Vec> w(d + 1), left(d + 1), piece(d + 1);
  std::vector<double> u(2 * d + 1);  // u[1 .. 2d]
  for (std::size_t k = d; k < n && !line.full(); ++k) {
    const double a = knot(k);
    const double b = knot(k + 1);
    for (std::size_t m = 1; m <= 2 * d; ++m) u[m] = knot(k - d + m);
    std::copy(v.begin() + static_cast<std::ptrdiff_t>(k - d),
              v.begin() + static_cast<std::ptrdiff_t>(k + 1), w.begin());
    left[d] = w[d];
    for (std::size_t r = 1; r <= d; ++r) {
      for (std::size_t i = 0; i + r <= d; ++i) {
        const double alpha = (a - u[i + r]) / (u[i + d + 1] - u[i + r]);
        w[i] = lerp(w[i], w[i + 1], alpha);
      }
      left[d - r] = w[d - r];
    }
    // The window's knots are now a (d times) then u[d + 1 .. 2d].
    const auto knot_after_left = [&](std::size_t m) { return m <= d ? a : u[m]; };
    std::copy(left.begin(), left.end(), w.begin());
    piece[0] = w[0];
    for (std::size_t r = 1; r <= d; ++r) {
      for (std::size_t i = 0; i + r <= d; ++i) {
        const double lo = knot_after_left(i + r);
        const double alpha = (b - lo) / (knot_after_left(i + d + 1) - lo);
        w[i] = lerp(w[i], w[i + 1], alpha);
      }
      piece[r] = w[0];
    }
    draw_bezier(piece, line, s, flags);
  }
}

// One letter over its vertices (a whole plain path, or one segment).
void draw_curve(uint8_t letter, bool has_degree, uint32_t degree, std::span<const Vec> v,
                Polyline& line, PathScratch& s, uint16_t& flags) {
  switch (letter) {
    case 'L':
      draw_lines(v, line);
      return;
    case 'C':
      draw_catmull_rom(v, line);
      return;
    case 'P':
      if (v.size() == 3 && draw_arc(v[0], v[1], v[2], line)) return;
      break;
    default:
      break;
  }
  if (letter == 'B' && has_degree && degree >= 1 && v.size() >= 2 && degree < v.size() - 1)
    draw_bspline(v, degree, line, s, flags);
  else
    draw_beziers(v, line, s, flags);
}

bool known_letter(uint8_t letter) noexcept {
  return letter == 'B' || letter == 'C' || letter == 'L' || letter == 'P';
}

// Segment records chain over the slider's points: the first starts at 0, each next one where the
// one before ends, the last ends at the last point.
bool segments_chain(std::span<const PathSegment> segments, uint32_t point_count) noexcept {
  uint64_t next = 0;
  for (const PathSegment& segment : segments) {
    if (segment.FirstPoint != next || segment.PointCount == 0 || !known_letter(segment.Type))
      return false;
    next = uint64_t{segment.FirstPoint} + segment.PointCount - 1;
  }
  return next + 1 == point_count;
}

bool usable_coordinate(double c, uint16_t& flags) noexcept {
  if (!std::isfinite(c)) {
    flags |= ObjectGeometry::NonFiniteCoordinate;
    return false;
  }
  if (std::abs(c) > kMaxCoordinate) {
    flags |= ObjectGeometry::OutOfRange;
    return false;
  }
  return true;
}

// Cuts the path (the points of `out` from `first` on) at `length`, interpolating the last point,
// or extends it along its last chord.
uint16_t fit_to_length(std::vector<PathPoint>& out, std::size_t first, double length, bool capped) {
  const std::span<PathPoint> path(out.data() + first, out.size() - first);
  if (path.empty()) return 0;
  const double own = path.back().Distance;
  if (own >= length) {
    // The first point at or past `length`; interpolated on its chord unless it lands there.
    const auto at = std::lower_bound(path.begin(), path.end(), length,
                                     [](const PathPoint& p, double d) { return p.Distance < d; });
    PathPoint& p = *at;
    if (p.Distance != length) {
      const PathPoint& before = *(at - 1);
      const double t = (length - before.Distance) / (p.Distance - before.Distance);
      p = {before.X + (p.X - before.X) * t, before.Y + (p.Y - before.Y) * t, length};
    }
    out.resize(first + static_cast<std::size_t>(at - path.begin()) + 1);
    return 0;
  }
  if (capped) return ObjectGeometry::PointCap;
  if (path.size() < 2) return ObjectGeometry::NoDirection;
  // Points never repeat, so the last chord has a direction.
  const PathPoint& a = path[path.size() - 2];
  const PathPoint& b = path.back();
  const double chord = b.Distance - a.Distance;
  const double t = (length - b.Distance) / chord;
  out.push_back({b.X + (b.X - a.X) * t, b.Y + (b.Y - a.Y) * t, length});
  return 0;
}

}  // namespace

uint16_t build_slider_path(const Beatmap& map, const HitObject& object, PathScratch& s,
                           std::vector<PathPoint>& out) {
  const bool has_slider =
      object.SliderIndex >= 0 && static_cast<uint64_t>(object.SliderIndex) < map.Sliders.count;
  if (!has_slider) return ObjectGeometry::UnusableSlider;
  const Slider& slider = map.Sliders.data[object.SliderIndex];
  if (uint64_t{slider.FirstPoint} + slider.PointCount > map.ControlPoints.count ||
      uint64_t{slider.FirstSegment} + slider.SegmentCount > map.PathSegments.count ||
      (slider.SegmentCount == 0 && !known_letter(slider.CurveType)))
    return ObjectGeometry::UnusableSlider;
  const std::span<const ControlPoint> points(map.ControlPoints.data + slider.FirstPoint,
                                             slider.PointCount);
  const std::span<const PathSegment> segments(map.PathSegments.data + slider.FirstSegment,
                                              slider.SegmentCount);
  if (!segments.empty() && !segments_chain(segments, slider.PointCount))
    return ObjectGeometry::UnusableSlider;

  uint16_t flags = 0;
  bool usable = usable_coordinate(object.X, flags) && usable_coordinate(object.Y, flags);
  for (const ControlPoint& p : points)
    usable = usable_coordinate(p.X, flags) && usable_coordinate(p.Y, flags) && usable;
  if (std::isfinite(slider.Length) && std::abs(slider.Length) > kMaxCoordinate) {
    flags |= ObjectGeometry::OutOfRange;
    usable = false;
  }
  if (!usable) return flags;

  s.vertices.resize(points.size() + 1);
  s.vertices[0] = {object.X, object.Y};
  for (std::size_t i = 0; i < points.size(); ++i) s.vertices[i + 1] = {points[i].X, points[i].Y};
  const std::span<const Vec> vertices(s.vertices);

  Polyline line(out);
  if (segments.empty()) {
    draw_curve(slider.CurveType, false, 0, vertices, line, s, flags);
  } else {
    for (std::size_t k = 0; k < segments.size() && !line.full(); ++k) {
      const PathSegment& segment = segments[k];
      // Vertex i + 1 is point i; the first segment also takes the head.
      const std::size_t first = k == 0 ? 0 : segment.FirstPoint + 1;
      const std::size_t last = std::size_t{segment.FirstPoint} + segment.PointCount + 1;
      draw_curve(segment.Type, segment.HasDegree != 0, segment.Degree,
                 vertices.subspan(first, last - first), line, s, flags);
    }
  }
  if (std::isfinite(slider.Length) && slider.Length > 0)
    flags |= fit_to_length(out, line.first(), slider.Length, line.full());
  else if (line.full())
    flags |= ObjectGeometry::PointCap;
  return flags;
}

}  // namespace tarn::geometry
