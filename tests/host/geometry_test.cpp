// Slider geometry: each curve rule against an independent evaluation of its mathematics (the
// exact circle, Bernstein polynomials, Cox-de Boor basis functions, the Hermite form of
// Catmull-Rom), the fit to Length, unusable records, and the caps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "geometry_fixture.h"

namespace tarn::test {
namespace {

using geometry_fixture::Record;
using geometry_fixture::V;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Also the starting value of the minimum searches below, so an empty path or curve is infinitely
// far from everything and fails its tolerance.
constexpr double Inf = std::numeric_limits<double>::infinity();

double distance(V a, V b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance from p to the segment ab.
double to_segment(V p, V a, V b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // t is the projection of p onto the line, as a fraction of ab. For p (3,4), a (0,0) and b (10,0)
  // it is 0.3, the nearest point is (3,0) and the distance 4. A segment of no length would divide
  // by zero, so it counts as the point a.
  double t = len2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  // Beyond either end the nearest point of the segment is that end, not a point further along the
  // line.
  t = std::clamp(t, 0.0, 1.0);
  return distance(p, {a.x + t * dx, a.y + t * dy});
}

double to_polyline(V p, const std::vector<PathPoint>& path) {
  double best = Inf;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const V b{path[i].X, path[i].Y};
    // The first point is paired with itself, so a path of one point still has a distance.
    const V a = i ? V{path[i - 1].X, path[i - 1].Y} : b;
    best = std::min(best, to_segment(p, a, b));
  }
  return best;
}

// Like to_polyline, but for a reference curve. It starts at the first pair, so fewer than two
// samples give infinity.
double to_samples(V p, const std::vector<V>& samples) {
  double best = Inf;
  for (std::size_t i = 1; i < samples.size(); ++i)
    best = std::min(best, to_segment(p, samples[i - 1], samples[i]));
  return best;
}

// Every Distance is the running sum of the chords, and no point repeats.
void expect_consistent(const std::vector<PathPoint>& path) {
  double sum = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i) {
      const double chord = std::hypot(path[i].X - path[i - 1].X, path[i].Y - path[i - 1].Y);
      EXPECT_GT(chord, 0) << "point " << i << " repeats";
      sum += chord;
    }
    // The allowance grows with the sum because rounding errors pile up along the path. The first
    // point has no chord before it, so its Distance must be 0.
    EXPECT_NEAR(path[i].Distance, sum, 1e-9 * (1 + sum)) << "point " << i;
  }
}

// The polyline and the dense curve lie within `tolerance` of each other, both ways.
void expect_close(const std::vector<PathPoint>& path, const std::vector<V>& curve,
                  double tolerance) {
  // Both directions are needed. A path that stops early or skips a bend can have all its points on
  // the curve, and only worst_sample shows the gap; a detour away from the curve shows in
  // worst_point.
  double worst_point = 0, worst_sample = 0;
  for (const PathPoint& p : path)
    worst_point = std::max(worst_point, to_samples({p.X, p.Y}, curve));
  for (const V& c : curve) worst_sample = std::max(worst_sample, to_polyline(c, path));
  EXPECT_LE(worst_point, tolerance) << "a polyline point strays from the curve";
  EXPECT_LE(worst_sample, tolerance) << "the curve strays from the polyline";
}

double binomial(int n, int k) {
  double r = 1;
  // Multiplying before dividing keeps r a whole number after each step. For n = 4 and k = 2 it
  // goes 1, 3, 6.
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

// The Bezier polynomial, in Bernstein form, at `samples` + 1 parameters.
std::vector<V> bernstein(const std::vector<V>& p, int samples) {
  const int n = static_cast<int>(p.size()) - 1;
  std::vector<V> out;
  for (int s = 0; s <= samples; ++s) {
    const double t = static_cast<double>(s) / samples;
    V sum{0, 0};
    for (int i = 0; i <= n; ++i) {
      // At t = 0 and t = 1 the powers of zero with exponent 0 are 1, so the first and last samples
      // are exactly the end vertices.
      const double b = binomial(n, i) * std::pow(t, i) * std::pow(1 - t, n - i);
      sum.x += b * p[i].x;
      sum.y += b * p[i].y;
    }
    out.push_back(sum);
  }
  return out;
}

// Cox-de Boor basis function N_{i,d} over `knots` at t (right end included in the last span).
double basis(const std::vector<double>& knots, int i, int d, double t) {
  if (d == 0) {
    // Spans are half open, so t equal to the last knot lies in none of them. It is given to the
    // last span that has a width; without this every weight would be 0 there and the curve would
    // end at (0,0).
    const bool last = t == knots.back() && knots[i] < knots[i + 1] && knots[i + 1] == knots.back();
    return (knots[i] <= t && t < knots[i + 1]) || last ? 1.0 : 0.0;
  }
  double r = 0;
  // Repeated knots make this denominator zero, and the term then counts as zero. The clamped ends
  // below rely on that, as does the second term.
  if (knots[i + d] > knots[i])
    r += (t - knots[i]) / (knots[i + d] - knots[i]) * basis(knots, i, d - 1, t);
  if (knots[i + d + 1] > knots[i + 1])
    r += (knots[i + d + 1] - t) / (knots[i + d + 1] - knots[i + 1]) * basis(knots, i + 1, d - 1, t);
  return r;
}

std::vector<V> clamped_bspline(const std::vector<V>& p, int d, int samples) {
  const int n = static_cast<int>(p.size());
  std::vector<double> knots;
  // The first and last knots are repeated d + 1 times, which makes the curve start and end on its
  // end vertices. Six vertices of degree 2 give 0 0 0 1 2 3 4 4 4. The degree must not exceed the
  // vertex count, or the clamp bounds cross.
  for (int j = 0; j <= n + d; ++j) knots.push_back(std::clamp(j - d, 0, n - d));
  std::vector<V> out;
  for (int s = 0; s <= samples; ++s) {
    // The last sample comes out as exactly n - d, which basis() compares with the last knot by
    // equality.
    const double t = (n - d) * static_cast<double>(s) / samples;
    V sum{0, 0};
    for (int i = 0; i < n; ++i) {
      const double b = basis(knots, i, d, t);
      sum.x += b * p[i].x;
      sum.y += b * p[i].y;
    }
    out.push_back(sum);
  }
  return out;
}

TEST(GeometryCurves, StraightLinesMeasureTheirLength) {
  Record r;
  // A Length of 0 leaves the path at its own length: 50 for the 30-40-50 diagonal plus 60 straight
  // up.
  r.add_slider({0, 0}, 'L', {{30, 40}, {30, 100}}, 0);
  const SliderPath path = slider_path(r.beatmap(), 0);
  ASSERT_EQ(path.points.size(), 3u);
  EXPECT_EQ(path.flags, 0);
  EXPECT_DOUBLE_EQ(path.length(), 110.0);
  EXPECT_DOUBLE_EQ(path.points[1].Distance, 50.0);
}

struct ArcCase {
  const char* name;
  double a, b, c;  // angles (degrees) of the three vertices on the circle
  // The sweep has to pass through b. From 0 by way of 200 to 150 the arc runs backwards, 360 to
  // 200 to 150, so it is -210 and not 150. Only the size of the sweep enters the length check; the
  // direction is tested through the middle vertex.
  double sweep;    // expected signed sweep from a to c (degrees)
};

TEST(GeometryCurves, PerfectCircleArcsFollowTheCircleThroughTheMiddleVertex) {
  const V centre{180, 150};
  const double radius = 120;
  const ArcCase cases[] = {
      {"counterclockwise half", 0, 90, 180, 180}, {"clockwise half", 0, -90, 180, -180},
      {"the long way round", 0, 200, 150, -210},  {"small arc", 10, 20, 35, 25},
      {"nearly a full turn", 0, 180, -5, 355},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto on_circle = [&](double degrees) {
      const double t = degrees * std::numbers::pi / 180;
      return V{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)};
    };
    // Exact float vertices; the centre is taken from them again so the check stays exact.
    Record r;
    r.version = 128;  // keep fractional positions
    r.add_slider(on_circle(c.a), 'P', {on_circle(c.b), on_circle(c.c)}, 0);
    const SliderPath path = slider_path(r.beatmap(), 0);
    ASSERT_GE(path.points.size(), 3u);
    EXPECT_EQ(path.flags, 0);
    expect_consistent(path.points);
    // Read back from the record, because the vertices were rounded to float and the end checks
    // below are exact.
    const V head = r.head(0), mid = r.point(0), end = r.point(1);
    // The rounded vertices define a slightly different circle from the one they were computed on;
    // 1e-3 leaves room for that.
    for (const PathPoint& p : path.points) EXPECT_NEAR(distance({p.X, p.Y}, centre), radius, 1e-3);
    // Every chord stays within 0.1 px of the arc: its midpoint is at most 0.1 px inside.
    for (std::size_t i = 1; i < path.points.size(); ++i) {
      // The midpoint is where a chord lies deepest inside its arc. At radius 120 a depth of 0.1 px
      // allows a chord of about 4.7 degrees, so a half circle needs at least 39 chords.
      const V m{(path.points[i].X + path.points[i - 1].X) / 2,
                (path.points[i].Y + path.points[i - 1].Y) / 2};
      EXPECT_LE(radius - distance(m, centre), 0.1 + 1e-3) << "chord " << i;
    }
    EXPECT_EQ(path.points.front().X, head.x);
    EXPECT_EQ(path.points.back().X, end.x);
    EXPECT_EQ(path.points.back().Y, end.y);
    // The middle vertex need not be a point of the path, so it is measured against the chords with
    // their full allowance. An arc drawn the other way round would miss it by far more.
    EXPECT_LE(to_polyline(mid, path.points), 0.1 + 1e-3) << "the arc misses its middle vertex";
    // A chord of angle w is shorter than its arc by r (w - 2 sin(w/2)), at most the arc times
    // (chord error) / (3 r).
    const double theta = std::abs(c.sweep) * std::numbers::pi / 180;
    const double exact = radius * theta;
    EXPECT_LE(path.length(), exact + 1e-3);
    // For the half circle the exact length is about 376.99 and the chords may lose about 0.105 of
    // it.
    EXPECT_GE(path.length(), exact - exact * 0.1 / (3 * radius) - 1e-3);
  }
}

TEST(GeometryCurves, ArcsThatCannotBeFormedAreReadAsBezier) {
  struct Case {
    const char* name;
    V head;
    std::vector<V> points;
  };
  // A circle needs exactly three distinct vertices that are not in line. In the radius case the
  // middle vertex is only 1e-5 off the line, which makes a radius of about 1.25e8.
  const Case cases[] = {
      {"collinear", {0, 0}, {{50, 0}, {100, 0}}},
      {"middle vertex beyond the end, collinear", {0, 0}, {{200, 0}, {100, 0}}},
      {"coincident start and end", {0, 0}, {{50, 50}, {0, 0}}},
      {"coincident middle", {0, 0}, {{0, 0}, {100, 30}}},
      {"radius far beyond the playfield", {0, 0}, {{50, 1e-5f}, {100, 0}}},
      {"two vertices", {0, 0}, {{100, 40}}},
      {"four vertices", {0, 0}, {{30, 60}, {90, 60}, {120, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record arc, bezier;
    // Version 128 keeps fractions, so the 1e-5 offset is not lost and that case stays a huge
    // circle instead of a straight line.
    arc.version = bezier.version = 128;
    arc.add_slider(c.head, 'P', c.points, 0);
    bezier.add_slider(c.head, 'B', c.points, 0);
    const SliderPath a = slider_path(arc.beatmap(), 0);
    const SliderPath b = slider_path(bezier.beatmap(), 0);
    // The sizes must agree before the loop indexes both paths. The coordinates are then compared
    // exactly, since both letters should lead to the same curve.
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i) {
      EXPECT_EQ(a.points[i].X, b.points[i].X);
      EXPECT_EQ(a.points[i].Y, b.points[i].Y);
    }
  }
}

TEST(GeometryCurves, BezierCurvesMatchTheirPolynomials) {
  struct Case {
    const char* name;
    V head;
    std::vector<V> points;
  };
  const Case cases[] = {
      {"quadratic", {20, 300}, {{200, -100}, {380, 300}}},
      {"cubic", {0, 0}, {{100, 300}, {300, -200}, {400, 100}}},
      {"cubic with a loop", {100, 100}, {{400, 300}, {-200, 300}, {200, 100}}},
      {"quartic", {0, 0}, {{0, 200}, {200, 200}, {200, 0}, {100, -50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record r;
    r.add_slider(c.head, 'B', c.points, 0);
    const SliderPath path = slider_path(r.beatmap(), 0);
    EXPECT_EQ(path.flags, 0);
    expect_consistent(path.points);
    // The reference is built from the stored floats, so the exact comparison of the end points
    // holds for any input.
    std::vector<V> control{r.head(0)};
    for (std::size_t i = 0; i < c.points.size(); ++i) control.push_back(r.point(i));
    // Sampled densely, so that the reference's own chord error is small beside the 0.25 tolerance.
    const std::vector<V> curve = bernstein(control, 3000);
    expect_close(path.points, curve, 0.25);
    // The ends are the end vertices, exactly.
    EXPECT_EQ(path.points.back().X, control.back().x);
    EXPECT_EQ(path.points.back().Y, control.back().y);
    // Not a crude polygon: more points than vertices.
    EXPECT_GT(path.points.size(), 2 * control.size());
  }
}

TEST(GeometryCurves, RepeatedVerticesAreSharpCorners) {
  Record corner, smooth;
  // The repeated vertex ends one curve and begins the next, leaving two curves of two vertices
  // each, which are straight lines of length 100.
  corner.add_slider({0, 0}, 'B', {{100, 0}, {100, 0}, {100, 100}}, 0);
  smooth.add_slider({0, 0}, 'B', {{100, 0}, {100, 100}}, 0);
  const SliderPath c = slider_path(corner.beatmap(), 0);
  const SliderPath s = slider_path(smooth.beatmap(), 0);
  // Two straight curves meeting at the corner.
  ASSERT_EQ(c.points.size(), 3u);
  EXPECT_EQ(c.points[1].X, 100);
  EXPECT_EQ(c.points[1].Y, 0);
  EXPECT_DOUBLE_EQ(c.length(), 200);
  // Without the repeat, one quadratic curve that cuts the corner.
  EXPECT_LT(s.length(), 190);
  // The quadratic comes nearest to the corner at its middle, (75,25), which is about 35.4 away.
  EXPECT_GT(to_polyline({100, 0}, s.points), 30);

  // A corner between two curved pieces: each half matches its own polynomial.
  Record two;
  two.add_slider({0, 0}, 'B', {{50, 100}, {100, 0}, {100, 0}, {150, -100}, {200, 0}}, 0);
  const SliderPath t = slider_path(two.beatmap(), 0);
  std::vector<V> first = bernstein({{0, 0}, {50, 100}, {100, 0}}, 1500);
  const std::vector<V> second = bernstein({{100, 0}, {150, -100}, {200, 0}}, 1500);
  // Both halves contain (100,0), so the joined samples hold one segment of no length, which
  // to_segment accepts.
  first.insert(first.end(), second.begin(), second.end());
  expect_close(t.points, first, 0.25);
}

TEST(GeometryCurves, CatmullRomPassesThroughItsVertices) {
  Record r;
  r.add_slider({0, 0}, 'C', {{100, 50}, {200, -30}, {260, 120}}, 0);
  const SliderPath path = slider_path(r.beatmap(), 0);
  EXPECT_EQ(path.flags, 0);
  // Each of the three spans adds 50 points after the head. Vertex i is therefore at index 50 * i
  // and the middle of a span 25 further on, which the indices below depend on.
  ASSERT_EQ(path.points.size(), 1u + 50 * 3);
  expect_consistent(path.points);
  const std::vector<V> v{{0, 0}, {100, 50}, {200, -30}, {260, 120}};
  for (std::size_t i = 0; i < v.size(); ++i) {
    EXPECT_NEAR(path.points[50 * i].X, v[i].x, 1e-9) << "vertex " << i;
    EXPECT_NEAR(path.points[50 * i].Y, v[i].y, 1e-9) << "vertex " << i;
  }
  // Halfway through a span, the Hermite form with tangents (p[i+1] - p[i-1]) / 2:
  // (p1 + p2) / 2 + (m1 - m2) / 8. The first span's missing neighbour is mirrored.
  const auto hermite_middle = [](V p0, V p1, V p2, V p3) {
    const V m1{(p2.x - p0.x) / 2, (p2.y - p0.y) / 2};
    const V m2{(p3.x - p1.x) / 2, (p3.y - p1.y) / 2};
    return V{(p1.x + p2.x) / 2 + (m1.x - m2.x) / 8, (p1.y + p2.y) / 2 + (m1.y - m2.y) / 8};
  };
  // The mirrored neighbour is (-100,-50), which gives the tangents (100,50) and (100,-15) and puts
  // the middle of the first span at (50, 33.125).
  const V mirrored{2 * v[0].x - v[1].x, 2 * v[0].y - v[1].y};
  const V first = hermite_middle(mirrored, v[0], v[1], v[2]);
  const V middle = hermite_middle(v[0], v[1], v[2], v[3]);
  EXPECT_NEAR(path.points[25].X, first.x, 1e-9);
  EXPECT_NEAR(path.points[25].Y, first.y, 1e-9);
  EXPECT_NEAR(path.points[75].X, middle.x, 1e-9);
  EXPECT_NEAR(path.points[75].Y, middle.y, 1e-9);
}

TEST(GeometryCurves, SegmentsEachFollowTheirOwnLetter) {
  // Head (0,0); B over head, (100,0), (100,100); L from there to (200,200); P through
  // (200,200), (300,100), (200,0): a half circle round (200,100) of radius 100.
  Record r;
  r.version = 128;
  // The last two numbers of a segment are its first control point and its point count. B takes the
  // head and points 0 and 1, L takes 1 and 2, P takes 2, 3 and 4, so neighbours share the point
  // where they meet.
  r.add_slider({0, 0}, 'B', {{100, 0}, {100, 100}, {200, 200}, {300, 100}, {200, 0}}, 0,
               {{'B', 0, 0, 0, 2}, {'L', 0, 0, 1, 2}, {'P', 0, 0, 2, 3}});
  const SliderPath path = slider_path(r.beatmap(), 0);
  EXPECT_EQ(path.flags, 0);
  expect_consistent(path.points);
  std::vector<V> curve = bernstein({{0, 0}, {100, 0}, {100, 100}}, 2000);
  for (int i = 0; i <= 1000; ++i) curve.push_back({100 + 0.1 * i, 100 + 0.1 * i});
  for (int i = 0; i <= 2000; ++i) {
    // The angle falls from a quarter turn to minus a quarter turn, so the samples run from
    // (200,200) through (300,100) to (200,0), in the order of the vertices.
    const double t = std::numbers::pi * (0.5 - i / 2000.0);
    curve.push_back({200 + 100 * std::cos(t), 100 + 100 * std::sin(t)});
  }
  expect_close(path.points, curve, 0.25);
  EXPECT_EQ(path.points.back().X, 200);
  EXPECT_EQ(path.points.back().Y, 0);
}

TEST(GeometryCurves, BSplineSegmentsMatchTheirBasisFunctions) {
  const std::vector<V> points{{100, 200}, {250, 50}, {400, 250}, {500, 20}, {620, 180}};
  // With the head there are six vertices, so these degrees all stay below 5, where the Bezier rule
  // takes over.
  for (uint32_t degree : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("degree " + std::to_string(degree));
    Record r;
    r.version = 128;
    r.add_slider({0, 0}, 'B', points, 0, {{'B', degree, 1, 0, 5}});
    const SliderPath path = slider_path(r.beatmap(), 0);
    EXPECT_EQ(path.flags, 0);
    expect_consistent(path.points);
    // These are whole numbers that float holds exactly, so they need not be read back from the
    // record.
    std::vector<V> vertices{{0, 0}};
    vertices.insert(vertices.end(), points.begin(), points.end());
    const std::vector<V> curve = clamped_bspline(vertices, static_cast<int>(degree), 3000);
    expect_close(path.points, curve, 0.25);
    // A spline of degree 1 is the control polygon itself, and straight spans need no points
    // between the vertices.
    if (degree == 1) {
      EXPECT_EQ(path.points.size(), vertices.size());
    }
  }
  // A degree of at least the vertex count minus one is the Bezier rule.
  Record high, bezier;
  high.version = bezier.version = 128;
  high.add_slider({0, 0}, 'B', points, 0, {{'B', 5, 1, 0, 5}});
  bezier.add_slider({0, 0}, 'B', points, 0);
  EXPECT_EQ(slider_path(high.beatmap(), 0).points.size(),
            slider_path(bezier.beatmap(), 0).points.size());
}

TEST(GeometryCurves, LengthCutsOrExtendsThePath) {
  struct Case {
    const char* name;
    char letter;
    std::vector<V> points;
    double length;
    V end;
    uint16_t flags;
    double expected_length;
  };
  // The lines used here are 50 and 60 long. A Length of 20 goes 20 along the direction (0.6, 0.8)
  // to (12,16); a Length of 150 is 40 more than the path has, so the upward line goes on from
  // (30,100) to (30,140). A path whose points all coincide has no direction to extend in and keeps
  // length 0, and the flag is expected only when a Length was asked for.
  const Case cases[] = {
      {"cut inside the first line", 'L', {{30, 40}, {30, 100}}, 20, {12, 16}, 0, 20},
      {"cut exactly at a vertex", 'L', {{30, 40}, {30, 100}}, 50, {30, 40}, 0, 50},
      {"cut on the second line", 'L', {{30, 40}, {30, 100}}, 80, {30, 70}, 0, 80},
      {"extended along the last line", 'L', {{30, 40}, {30, 100}}, 150, {30, 140}, 0, 150},
      {"extended along a diagonal", 'L', {{30, 40}}, 100, {60, 80}, 0, 100},
      {"zero keeps its own length", 'L', {{30, 40}, {30, 100}}, 0, {30, 100}, 0, 110},
      {"negative keeps its own length", 'L', {{30, 40}, {30, 100}}, -5, {30, 100}, 0, 110},
      {"NaN keeps its own length", 'L', {{30, 40}, {30, 100}}, NaN, {30, 100}, 0, 110},
      {"infinity keeps its own length", 'L', {{30, 40}, {30, 100}}, Inf, {30, 100}, 0, 110},
      {"no control points: no direction", 'B', {}, 100, {0, 0}, ObjectGeometry::NoDirection, 0},
      {"one repeated point: no direction",
       'L',
       {{0, 0}},
       100,
       {0, 0},
       ObjectGeometry::NoDirection,
       0},
      {"no control points and no length", 'B', {}, 0, {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record r;
    r.add_slider({0, 0}, c.letter, c.points, c.length);
    const SliderPath path = slider_path(r.beatmap(), 0);
    EXPECT_EQ(path.flags, c.flags);
    // Even a slider without control points gives its head as a point. The checks below call
    // back(), which needs one.
    ASSERT_FALSE(path.points.empty());
    expect_consistent(path.points);
    EXPECT_NEAR(path.points.back().X, c.end.x, 1e-9);
    EXPECT_NEAR(path.points.back().Y, c.end.y, 1e-9);
    EXPECT_DOUBLE_EQ(path.length(), c.expected_length);
  }

  // A curve cut short keeps its shape up to the cut.
  Record curve;
  // The end vertices are about 412 apart, so the curve is longer than 150 and this Length can only
  // cut it.
  curve.add_slider({0, 0}, 'B', {{100, 300}, {300, -200}, {400, 100}}, 150);
  const SliderPath cut = slider_path(curve.beatmap(), 0);
  EXPECT_DOUBLE_EQ(cut.length(), 150);
  const std::vector<V> exact = bernstein({{0, 0}, {100, 300}, {300, -200}, {400, 100}}, 3000);
  // The cut end must lie on the full curve, not merely at the right distance along the path.
  EXPECT_LE(to_samples({cut.points.back().X, cut.points.back().Y}, exact), 0.25);
}

TEST(GeometryCurves, UnusableRecordsGiveAnEmptyPathAndAReason) {
  constexpr uint16_t Unusable = ObjectGeometry::UnusableSlider;
  constexpr uint16_t NonFinite = ObjectGeometry::NonFiniteCoordinate;
  constexpr uint16_t Range = ObjectGeometry::OutOfRange;
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. Each one spoils a
    // single thing in a slider that is otherwise drawn, so the flag can be traced to that edit.
    void (*edit)(Record&);
    uint16_t flags;
  };
  const Case cases[] = {
      {"NaN head", [](Record& r) { r.objects[0].X = NaN; }, NonFinite},
      {"infinite control point", [](Record& r) { r.points[1].Y = -Inf; }, NonFinite},
      {"coordinate beyond range", [](Record& r) { r.points[0].X = 3e9f; }, Range},
      {"Length of 1e300", [](Record& r) { r.sliders[0].Length = 1e300; }, Range},
      {"SliderIndex past the sliders", [](Record& r) { r.objects[0].SliderIndex = 1; }, Unusable},
      {"negative SliderIndex", [](Record& r) { r.objects[0].SliderIndex = -1; }, Unusable},
      {"points past the pool", [](Record& r) { r.sliders[0].PointCount = 4; }, Unusable},
      {"unknown curve letter", [](Record& r) { r.sliders[0].CurveType = 'X'; }, Unusable},
      {"segments past their array", [](Record& r) { r.sliders[0].SegmentCount = 1; }, Unusable},
      {"segments that do not reach the last point",
       [](Record& r) {
         // Covers points 0 and 1 and leaves point 2 unused.
         r.set_segments({{'B', 0, 0, 0, 2}});
       },
       Unusable},
      {"segments that do not chain",
       [](Record& r) {
         // The first segment ends at point 1, but the second starts at point 2; a chained segment
         // starts on the point where the one before it ended.
         r.set_segments({{'B', 0, 0, 0, 2}, {'L', 0, 0, 2, 2}});
       },
       Unusable},
      {"segment with no points",
       [](Record& r) {
         // The first segment already covers all three points and the second starts on the last of
         // them, so the count of zero is the only thing wrong.
         r.set_segments({{'B', 0, 0, 0, 3}, {'L', 0, 0, 2, 0}});
       },
       Unusable},
      {"segment with an unknown letter",
       [](Record& r) {
         // The range is complete here, so the letter alone decides the result.
         r.set_segments({{'Q', 0, 0, 0, 3}});
       },
       Unusable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record r;
    r.add_slider({0, 0}, 'L', {{100, 0}, {100, 100}, {0, 100}}, 250);
    c.edit(r);
    const SliderPath path = slider_path(r.beatmap(), 0);
    EXPECT_TRUE(path.points.empty());
    // Compared as a whole, so the expected reason must be the only flag set.
    EXPECT_EQ(path.flags, c.flags);
  }
  // The same slider untouched, and with segments that chain, is drawn.
  Record good;
  good.add_slider({0, 0}, 'L', {{100, 0}, {100, 100}, {0, 100}}, 250);
  EXPECT_EQ(slider_path(good.beatmap(), 0).flags, 0);
  // The two ranges meet at point 1 and the second ends at point 2, the last one, which satisfies
  // the rules the cases above break.
  good.set_segments({{'B', 0, 0, 0, 2}, {'L', 0, 0, 1, 2}});
  EXPECT_EQ(slider_path(good.beatmap(), 0).flags, 0);

  // Asking for the path of something that is not a slider is a caller's mistake.
  Record circle;
  circle.add_circle({10, 10}, 0);
  // Object 0 exists but is a circle, while object 1 is past the end; the two mistakes raise
  // different exceptions.
  EXPECT_THROW(slider_path(circle.beatmap(), 0), std::invalid_argument);
  EXPECT_THROW(slider_path(circle.beatmap(), 1), std::out_of_range);
}

TEST(GeometryCurves, HugeSlidersStayWithinTheirCaps) {
  // A million control points in a line: every one drawn.
  {
    Record r;
    std::vector<V> points;
    // The points zigzag: (100,0), (0,1), (100,1), (0,2) and so on. No two neighbours are equal, so
    // none is dropped from the path and no repeat splits the Bezier curve; with the head that
    // makes 1000001 points.
    for (int i = 1; i <= 1000000; ++i)
      points.push_back({static_cast<double>(i % 2 ? 100 : 0), static_cast<double>(i / 2)});
    r.add_slider({0, 0}, 'L', points, 0);
    const SliderPath path = slider_path(r.beatmap(), 0);
    EXPECT_EQ(path.flags, 0);
    EXPECT_EQ(path.points.size(), 1000001u);
    // The same points as one Bezier curve: its control polygon, flagged.
    r.sliders[0].CurveType = 'B';
    // The letter is changed in the stored slider and a new view is taken for each call, so the
    // million points are built only once.
    const SliderPath bezier = slider_path(r.beatmap(), 0);
    EXPECT_EQ(bezier.flags, ObjectGeometry::BezierCap);
    EXPECT_EQ(bezier.points.size(), 1000001u);
    // As Catmull-Rom: 50 samples a span would be 50 million points; cut at the cap.
    r.sliders[0].CurveType = 'C';
    const SliderPath spline = slider_path(r.beatmap(), 0);
    EXPECT_EQ(spline.flags, ObjectGeometry::PointCap);
    EXPECT_EQ(spline.points.size(), kMaxPathPoints);
    // ... unless Length is reached first: then it is simply cut there.
    r.sliders[0].Length = 5000;
    // The spans are about 100 long, so 5000 is reached after roughly 50 of them, and the cap must
    // not be reported for points that were never needed.
    const SliderPath short_spline = slider_path(r.beatmap(), 0);
    EXPECT_EQ(short_spline.flags, 0);
    EXPECT_DOUBLE_EQ(short_spline.length(), 5000);
  }
  // A Length at the coordinate limit: one straight extension.
  {
    Record r;
    // The curve itself is only a little over 200 long, so nearly the whole Length comes from the
    // extension. The limit is inclusive: a Length equal to it raises no flag.
    r.add_slider({0, 0}, 'B', {{100, 30}, {200, 0}}, kMaxCoordinate);
    const SliderPath path = slider_path(r.beatmap(), 0);
    EXPECT_EQ(path.flags, 0);
    EXPECT_DOUBLE_EQ(path.length(), kMaxCoordinate);
  }
}

}  // namespace
}  // namespace tarn::test
