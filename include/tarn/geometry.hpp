// Slider geometry and object events: where a slider's path runs, where each object ends, and when
// and where a slider's head, ticks, repeats and tail fall. The record keeps a slider as written (a
// curve letter, control points and a pixel Length); this pass evaluates the curves, fits them to
// Length and places the events, from the record and its derived timing (tarn/derived.hpp) alone.
//
//   const tarn::ParsedBeatmap map = tarn::parse_file("song.osu");
//   const tarn::MapGeometry g = tarn::compute_geometry(map);
//   // object i: path g.path_points[g.path_offsets[i] .. g.path_offsets[i + 1]),
//   //           events g.events[g.event_offsets[i] .. g.event_offsets[i + 1]), g.objects[i]
//
// Definition. Positions are playfield pixels, times milliseconds.
//  - Vertices. A slider's vertices are its head (the object's X, Y) followed by its control points.
//  - L: straight lines from vertex to vertex.
//  - P: a circular arc through exactly three vertices (start, a point on the arc, end), in the
//    direction that passes the middle vertex, drawn as a polyline whose chords stay within 0.1 px
//    of the arc (every point lies on the circle). Any other number of vertices, three collinear
//    vertices, or an arc that cannot be formed (coincident vertices, a radius above 2^24 px, where
//    the record's own float coordinates are a pixel apart) is read as B.
//  - B: Bezier curves. A vertex equal to the one before it ends one curve and starts the next at
//    that point (a sharp corner). Each curve is split in halves (de Casteljau) until every piece is
//    flat: no second difference p[i-1] - 2 p[i] + p[i+1] of its control polygon longer than 0.5 px
//    (twice a 0.25 px tolerance); the pieces' control polygons make the polyline. Two vertices make
//    a straight line. A curve of more than kMaxBezierPoints vertices is drawn as its control
//    polygon and flagged (BezierCap): splitting costs the square of its size.
//  - C: uniform Catmull-Rom through the vertices, 50 samples per span between neighbouring
//    vertices; the first and last spans get a mirrored neighbour (2 v[0] - v[1], and the same at
//    the end).
//  - Segments. A slider with PathSegments records (written by the engine for format 128 and later
//    when a path changes letter or a B carries a degree) is evaluated segment by segment, each with
//    its own letter over its own points; the point where two segments meet belongs to both, and the
//    head opens the first. A B segment with a degree d below its vertex count minus one is a
//    clamped uniform B-spline of degree d over its vertices, cut into its Bezier pieces (knot
//    insertion) and each piece flattened as above (within 0.25 px); with no degree, or a degree at
//    least its vertex count minus one, it is the B rule. A degree of kMaxBezierPoints or more is
//    drawn as the control polygon and flagged (BezierCap).
//  - The polyline never repeats a point: a point equal to the one before it is dropped. Each point
//    carries its Distance along the path (the sum of its chord lengths so far).
//  - Length. With Length positive and finite, the path is cut at that distance (the last point
//    interpolated on its chord), and a path shorter than it is extended in the direction of its
//    last chord (a straight continuation) until it reaches it. A path of one point has no direction
//    and stays as it is (NoDirection). With Length zero, negative or not finite the path keeps its
//    own length.
//  - Timing comes from tarn::derive_objects: the ball covers the whole path once per slide, in
//    SlideDuration ms; the velocity is 100 * SliderMultiplier * SliderVelocity / BeatLength px/ms.
//    Slides are counted from 1: forward (head to end) on odd slides, backward on even ones. A
//    slider with Length 0 lasts no time, so all its events fall at its Time.
//  - Ticks. Tick distance = 100 * SliderMultiplier * SliderVelocity / SliderTickRate (without the
//    SliderVelocity factor in files of format version below 8). Each slide has a tick at every
//    multiple k >= 1 of the tick distance from the path's start, except those closer to the path's
//    end than the distance covered in 10 ms; a backward slide meets the same points in the other
//    order. No ticks when the tick distance is zero, negative, not finite, or longer than the path.
//  - Events of a slider, in time order (ties: in the order listed here): Head at Time on the
//    head; the Ticks of each slide; a Repeat at the end of every slide but the last (alternately at
//    the path's end and its start); a LastTick at max(Time + (EndTime - Time) / 2, EndTime - 36)
//    at the ball's position then (after the events at or before its time); the Tail at EndTime at
//    the ball's final position. An event's Span is the 0-based slide it falls in; a Repeat belongs
//    to the slide it ends, the Tail to the last.
//  - End position: a slider's ball at its end (the path's end after an odd number of slides, its
//    start after an even number); a circle's, spinner's or hold's own X, Y. Other kinds have no
//    events and no path.
//
// Unusable inputs never throw, hang or take unbounded memory: the path is empty and the end
// position NaN, or the events are missing, and a bit of Flags says why (see ObjectGeometry).
// Work and memory for one slider are bounded by its control points and these caps:
//  - kMaxPathPoints polyline points (a path cut there is flagged PointCap and not extended; a path
//    that reaches Length before the cap is simply cut at Length);
//  - kMaxEvents events (ticks and repeats stop there, the LastTick and Tail are kept: EventCap);
//  - kMaxBezierPoints vertices per Bezier curve or B-spline degree (BezierCap);
//  - kMaxCoordinate on every vertex coordinate and on Length (OutOfRange).
// Cost: linear in the vertices and output points for every letter (a Bezier curve of n vertices
// costs n times its output points); events cost one path lookup per tick position, shared by all
// slides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tarn/beatmap_view.hpp"
#include "tarn/derived.hpp"
#include "tarn/engine.h"
#include "tarn/export.hpp"

namespace tarn {

inline constexpr std::size_t kMaxPathPoints = std::size_t{1} << 20;
inline constexpr std::size_t kMaxEvents = std::size_t{1} << 16;
inline constexpr std::size_t kMaxBezierPoints = 256;
inline constexpr double kMaxCoordinate = 1073741824.0;  // 2^30 px

// One point of a slider's polyline. Fixed layout (checked below): for NumPy a structured dtype of
// itemsize 24.
struct PathPoint {
  double X;
  double Y;
  // Distance along the path from its first point (px).
  double Distance;
};

// One event of a slider. Fixed layout (checked below): itemsize 32.
struct ObjectEvent {
  double Time;
  double X;
  double Y;
  // The 0-based slide the event falls in.
  int32_t Span;
  // One of the kinds below.
  uint8_t Kind;
  // Always 0: keeps the record's bytes fully defined.
  uint8_t Padding[3];

  static constexpr uint8_t Head = 0;
  static constexpr uint8_t Tick = 1;
  static constexpr uint8_t Repeat = 2;
  static constexpr uint8_t LastTick = 3;
  static constexpr uint8_t Tail = 4;
};

// What one hit object comes to geometrically. Fixed layout (checked below): itemsize 32.
struct ObjectGeometry {
  // Where the object ends (see the definition); NaN when its path is unusable.
  double EndX;
  double EndY;
  // The length of a slider's path as drawn (Length when it is positive and the path usable);
  // 0 for other kinds.
  double PathLength;
  // Why something is missing: a set of the bits below; 0 when nothing is.
  uint16_t Flags;
  // Always 0.
  uint8_t Padding[6];

  // Bits of Flags. The first three leave the path empty, the end position NaN and no events.
  // SliderIndex names no Slider, its points or segment records lie outside the record's arrays,
  // its segment records do not chain over its points (each starting where the one before ends,
  // the first at 0, the last ending at the last point), or a curve letter is not B, C, L or P.
  static constexpr uint16_t UnusableSlider = 1u << 0;
  // A vertex coordinate is NaN or infinite.
  static constexpr uint16_t NonFiniteCoordinate = 1u << 1;
  // A vertex coordinate or Length is beyond kMaxCoordinate in magnitude.
  static constexpr uint16_t OutOfRange = 1u << 2;
  // Length is positive but the path is a single point: it is not extended.
  static constexpr uint16_t NoDirection = 1u << 3;
  // The polyline stopped at kMaxPathPoints before reaching Length (or its end): it is a prefix of
  // the path and is not extended.
  static constexpr uint16_t PointCap = 1u << 4;
  // A Bezier curve or B-spline beyond kMaxBezierPoints was drawn as its control polygon.
  static constexpr uint16_t BezierCap = 1u << 5;
  // The derived timing of the slider is NaN (see DerivedObject::Flags): no events; the path and
  // the end position are still given.
  static constexpr uint16_t UnusableTiming = 1u << 6;
  // Ticks and repeats stopped at kMaxEvents.
  static constexpr uint16_t EventCap = 1u << 7;
};

struct GeometryFlagName {
  uint16_t bit;
  std::string_view name;
};
// Every bit of ObjectGeometry::Flags with its name, in bit order.
inline constexpr std::array<GeometryFlagName, 8> kGeometryFlagNames{{
    {ObjectGeometry::UnusableSlider, "UnusableSlider"},
    {ObjectGeometry::NonFiniteCoordinate, "NonFiniteCoordinate"},
    {ObjectGeometry::OutOfRange, "OutOfRange"},
    {ObjectGeometry::NoDirection, "NoDirection"},
    {ObjectGeometry::PointCap, "PointCap"},
    {ObjectGeometry::BezierCap, "BezierCap"},
    {ObjectGeometry::UnusableTiming, "UnusableTiming"},
    {ObjectGeometry::EventCap, "EventCap"},
}};
// The name of every event kind, indexed by ObjectEvent::Kind.
inline constexpr std::array<std::string_view, 5> kEventKindNames{
    {"Head", "Tick", "Repeat", "LastTick", "Tail"}};

static_assert(std::is_standard_layout_v<PathPoint> && std::is_trivially_copyable_v<PathPoint>);
static_assert(sizeof(PathPoint) == 24 && offsetof(PathPoint, Distance) == 16, "PathPoint layout");
static_assert(std::is_standard_layout_v<ObjectEvent> && std::is_trivially_copyable_v<ObjectEvent>);
static_assert(sizeof(ObjectEvent) == 32, "ObjectEvent layout");
static_assert(offsetof(ObjectEvent, X) == 8 && offsetof(ObjectEvent, Y) == 16,
              "ObjectEvent layout");
static_assert(offsetof(ObjectEvent, Span) == 24 && offsetof(ObjectEvent, Kind) == 28,
              "ObjectEvent layout");
static_assert(std::is_standard_layout_v<ObjectGeometry> &&
              std::is_trivially_copyable_v<ObjectGeometry>);
static_assert(sizeof(ObjectGeometry) == 32, "ObjectGeometry layout");
static_assert(offsetof(ObjectGeometry, PathLength) == 16 && offsetof(ObjectGeometry, Flags) == 24,
              "ObjectGeometry layout");

struct Point {
  double X;
  double Y;
};

// The path of one slider. Flags holds the path's bits of ObjectGeometry::Flags (every bit but
// UnusableTiming and EventCap).
struct SliderPath {
  std::vector<PathPoint> points;
  uint16_t flags = 0;
  double length() const noexcept { return points.empty() ? 0.0 : points.back().Distance; }
};

// The path of hit object `object_index`, which must be a slider (std::invalid_argument otherwise,
// std::out_of_range past the objects).
TARN_API SliderPath slider_path(const Beatmap& map, std::size_t object_index);
TARN_API SliderPath slider_path(const BeatmapView& map, std::size_t object_index);

// The point at `distance` along a path, clamped to its ends; NaN for an empty path or a NaN
// distance.
TARN_API Point position_at_distance(std::span<const PathPoint> path, double distance) noexcept;

// The ball's position at `time` on a slider starting at `start` whose slides last
// `slide_duration` each (clamped to the slider's start and end): forward on odd slides, backward
// on even ones. NaN for an empty path or a NaN input.
TARN_API Point position_at_time(std::span<const PathPoint> path, double start,
                                double slide_duration, uint32_t slides, double time) noexcept;

// The geometry of every hit object. path_offsets and event_offsets hold one entry per hit object
// plus one: object i's points are path_points[path_offsets[i] .. path_offsets[i + 1]) (none for
// other kinds than sliders), its events likewise.
struct MapGeometry {
  std::vector<ObjectGeometry> objects;
  std::vector<PathPoint> path_points;
  std::vector<uint64_t> path_offsets;
  std::vector<ObjectEvent> events;
  std::vector<uint64_t> event_offsets;
};

// A record with 2^31 or more timing points or hit objects is refused with std::length_error, as
// by derive_objects.
TARN_API MapGeometry compute_geometry(const Beatmap& map);
TARN_API MapGeometry compute_geometry(const BeatmapView& map);

// The sizes of the flat arrays, for callers that bring their own memory. It does the work of the
// whole pass without writing, so the two-step form costs about twice the owning one.
struct GeometrySizes {
  uint64_t objects;
  uint64_t path_points;
  uint64_t events;
};
TARN_API GeometrySizes geometry_sizes(const Beatmap& map);
TARN_API GeometrySizes geometry_sizes(const BeatmapView& map);

// Caller memory for the flat form: objects and both offset arrays sized from the hit objects
// (offsets one more), path_points and events exactly as geometry_sizes says; otherwise
// std::invalid_argument is thrown and nothing is written.
struct GeometryOutput {
  std::span<ObjectGeometry> objects;
  std::span<PathPoint> path_points;
  std::span<uint64_t> path_offsets;
  std::span<ObjectEvent> events;
  std::span<uint64_t> event_offsets;
};
TARN_API void compute_geometry(const Beatmap& map, const GeometryOutput& out);
TARN_API void compute_geometry(const BeatmapView& map, const GeometryOutput& out);

}  // namespace tarn
