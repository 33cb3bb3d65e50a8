// Object events and end positions: small maps worked out by hand (ticks, repeats, last ticks and
// tails, old formats, fractional tick rates, many slides), positions along a path, unusable
// timing, the event cap, and the whole-map flat forms against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engines.h"
#include "geometry_fixture.h"

namespace tarn::test {
namespace {

using geometry_fixture::Record;

// NaN compares unequal to everything, itself included, so the tests look for it with std::isnan.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Short names for the event kinds, so that the rows of the table below stay readable.
constexpr uint8_t Head = ObjectEvent::Head, Tick = ObjectEvent::Tick, Repeat = ObjectEvent::Repeat,
                  LastTick = ObjectEvent::LastTick, Tail = ObjectEvent::Tail;

// One expected event. The span counts slides from 0, and a repeat belongs to the slide it ends. In
// the two-slide case the repeat at 2250 has span 0; the tick at 200 px on the way back lies 50 px
// further on, at 2250 + 50 / 0.2 = 2500, with span 1.
struct EventRow {
  uint8_t kind;
  double time, x, y;
  int32_t span;
};

// One map and its expected result. The timing text brings its own line ends, while the slider line
// has none: beatmap_text adds it.
struct EventCase {
  const char* name;
  int version;
  double tick_rate;
  const char* timing;
  const char* slider;  // one slider line
  std::vector<EventRow> rows;
  // Where the ball stops: the path's end after an odd number of slides, the head after an even
  // number.
  double end_x, end_y;
};

// SliderMultiplier 1 and beat length 500 unless the case says otherwise: the ball covers
// 0.2 px/ms, ticks are 100 px / SliderTickRate apart, and no tick comes within 2 px of a
// slide's end.
const char* const kOneSection = "0,500,4,2,0,100,1,0\n";
// The second line's -50 doubles the velocity (100 / 50 = 2), so the ball covers 0.4 px/ms and 250
// px take 625 ms.
const char* const kDoubleVelocity = "0,500,4,2,0,100,1,0\n0,-50,4,2,0,100,0,0\n";

// First case: 250 px at 0.2 px/ms take 1250 ms, so the slider runs from 1000 to 2250, with ticks
// at 100 and 200 px, 500 ms apart. The last tick is 36 ms before the tail, at 2214, where the ball
// has covered 1214 * 0.2 = 242.8 px. For the 10 px slider that would be 1050 - 36 = 1014, before
// its middle, so the middle at 1025 counts instead.
const EventCase kEventCases[] = {
    {"one slide, two ticks",
     14,
     1,
     kOneSection,
     "0,0,1000,2,0,L|300:0,1,250",
     {{Head, 1000, 0, 0, 0},
      {Tick, 1500, 100, 0, 0},
      {Tick, 2000, 200, 0, 0},
      {LastTick, 2214, 242.8, 0, 0},
      {Tail, 2250, 250, 0, 0}},
     250,
     0},
    {"two slides: the second meets the ticks backwards",
     14,
     1,
     kOneSection,
     "0,0,1000,2,0,L|300:0,2,250",
     {{Head, 1000, 0, 0, 0},
      {Tick, 1500, 100, 0, 0},
      {Tick, 2000, 200, 0, 0},
      {Repeat, 2250, 250, 0, 0},
      {Tick, 2500, 200, 0, 1},
      {Tick, 3000, 100, 0, 1},
      {LastTick, 3464, 7.2, 0, 1},
      {Tail, 3500, 0, 0, 1}},
     0,
     0},
    {"format 7: the tick distance ignores the slider velocity",
     7,
     1,
     kDoubleVelocity,
     "0,0,1000,2,0,L|300:0,1,250",
     {{Head, 1000, 0, 0, 0},
      {Tick, 1250, 100, 0, 0},
      {Tick, 1500, 200, 0, 0},
      {LastTick, 1589, 235.6, 0, 0},
      {Tail, 1625, 250, 0, 0}},
     250,
     0},
    {"format 14: the tick distance doubles with the velocity",
     14,
     1,
     kDoubleVelocity,
     "0,0,1000,2,0,L|300:0,1,250",
     {{Head, 1000, 0, 0, 0},
      {Tick, 1500, 200, 0, 0},
      {LastTick, 1589, 235.6, 0, 0},
      {Tail, 1625, 250, 0, 0}},
     250,
     0},
    {"tick rate 0.5",
     14,
     0.5,
     kOneSection,
     "0,0,1000,2,0,L|300:0,1,250",
     {{Head, 1000, 0, 0, 0},
      {Tick, 2000, 200, 0, 0},
      {LastTick, 2214, 242.8, 0, 0},
      {Tail, 2250, 250, 0, 0}},
     250,
     0},
    {"tick rate 3",
     14,
     3,
     kOneSection,
     "0,0,1000,2,0,L|300:0,1,100",
     {{Head, 1000, 0, 0, 0},
      {Tick, 1000 + 500.0 / 3, 100.0 / 3, 0, 0},
      {Tick, 1000 + 1000.0 / 3, 200.0 / 3, 0, 0},
      {LastTick, 1464, 92.8, 0, 0},
      {Tail, 1500, 100, 0, 0}},
     100,
     0},
    {"no tick: the only one would fall on the end",
     14,
     1,
     kOneSection,
     "0,0,1000,2,0,L|300:0,1,100",
     {{Head, 1000, 0, 0, 0}, {LastTick, 1464, 92.8, 0, 0}, {Tail, 1500, 100, 0, 0}},
     100,
     0},
    {"five slides of a path shorter than the tick distance",
     14,
     1,
     kOneSection,
     "0,0,1000,2,0,L|300:0,5,50",
     {{Head, 1000, 0, 0, 0},
      {Repeat, 1250, 50, 0, 0},
      {Repeat, 1500, 0, 0, 1},
      {Repeat, 1750, 50, 0, 2},
      {Repeat, 2000, 0, 0, 3},
      {LastTick, 2214, 42.8, 0, 4},
      {Tail, 2250, 50, 0, 4}},
     50,
     0},
    {"a short slider's last tick is at its middle",
     14,
     1,
     kOneSection,
     "0,0,1000,2,0,L|300:0,1,10",
     {{Head, 1000, 0, 0, 0}, {LastTick, 1025, 5, 0, 0}, {Tail, 1050, 10, 0, 0}},
     10,
     0},
    {"Length 0: the path keeps its own length and the slider lasts no time",
     14,
     1,
     kOneSection,
     "0,0,1000,2,0,L|100:0,2,0",
     {{Head, 1000, 0, 0, 0},
      {Repeat, 1000, 100, 0, 0},
      {LastTick, 1000, 0, 0, 1},
      {Tail, 1000, 0, 0, 1}},
     0,
     0},
    {"a bent path: ticks follow the path, not the straight line",
     14,
     1,
     kOneSection,
     "0,0,1000,2,0,L|0:150|100:150,1,220",
     {{Head, 1000, 0, 0, 0},
      {Tick, 1500, 0, 100, 0},
      {Tick, 2000, 50, 150, 0},
      {LastTick, 2064, 62.8, 150, 0},
      {Tail, 2100, 70, 150, 0}},
     70,
     150},
};

// Builds a whole map around the case's timing and slider lines, with the multiplier fixed at 1 so
// that the hand-computed speeds hold.
std::string beatmap_text(const EventCase& c) {
  std::string text = "osu file format v" + std::to_string(c.version) + "\n[Difficulty]\n";
  // to_string writes a double with six decimals, so 0.5 becomes 0.500000; the rates in the table
  // lose nothing by that.
  text += "SliderMultiplier:1\nSliderTickRate:" + std::to_string(c.tick_rate) + "\n";
  (text += "[TimingPoints]\n") += c.timing;
  (text += "[HitObjects]\n") += c.slider;
  // The leading line end closes the slider line. The circle at 5000 starts after every slider of
  // the table has ended, the latest at 3500, and shows that an object without a path gets empty
  // runs.
  text += "\n256,192,5000,1,0\n";
  return text;
}

void expect_events(std::span<const ObjectEvent> events, const std::vector<EventRow>& rows) {
  // Ends this helper on a mismatch, so that the loop never indexes past the shorter list; the
  // caller carries on.
  ASSERT_EQ(events.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(events[i].Kind, rows[i].kind);
    // Times and positions come from divisions such as 500 / 3, so they are compared with a
    // tolerance, while kind and span must match exactly.
    EXPECT_NEAR(events[i].Time, rows[i].time, 1e-9);
    EXPECT_NEAR(events[i].X, rows[i].x, 1e-9);
    EXPECT_NEAR(events[i].Y, rows[i].y, 1e-9);
    EXPECT_EQ(events[i].Span, rows[i].span);
    // The padding must be zero because whole events are compared byte by byte in FlatFormsAgree.
    EXPECT_EQ(events[i].Padding[0] | events[i].Padding[1] | events[i].Padding[2], 0);
  }
}

TEST(GeometryEvents, MatchHandComputedMaps) {
  for (const Engine& engine : runnable_engines()) {
    for (const EventCase& c : kEventCases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::string(to_string(engine.backend())));
      const std::string text = beatmap_text(c);
      const ParsedBeatmap map = engine.parse_borrowed(std::string_view(text));
      // A rejected line would change the map under test, so the text must first parse without
      // errors.
      ASSERT_EQ(map->ErrorCount, 0u);
      ASSERT_EQ(map.hit_objects().size(), 2u);
      const MapGeometry g = compute_geometry(map);
      // Offsets have one entry more than there are objects: object i owns the entries from offset
      // i up to, but not including, offset i + 1. Two objects give three offsets.
      ASSERT_EQ(g.event_offsets.size(), 3u);
      expect_events(std::span(g.events).subspan(0, g.event_offsets[1]), c.rows);
      EXPECT_EQ(g.objects[0].Flags, 0);
      EXPECT_NEAR(g.objects[0].EndX, c.end_x, 1e-9);
      EXPECT_NEAR(g.objects[0].EndY, c.end_y, 1e-9);
      // The circle: its own position, no path, no events.
      EXPECT_EQ(g.objects[1].EndX, 256);
      EXPECT_EQ(g.objects[1].EndY, 192);
      EXPECT_EQ(g.objects[1].PathLength, 0);
      // Equal neighbouring offsets are how an empty run is written.
      EXPECT_EQ(g.event_offsets[2], g.event_offsets[1]);
      EXPECT_EQ(g.path_offsets[2], g.path_offsets[1]);
    }
  }
}

TEST(GeometryEvents, PositionsAlongThePathAndInTime) {
  // A right-angled path of two legs of 100 px; the third number of each point is its distance from
  // the start along the path.
  const std::vector<PathPoint> path{{0, 0, 0}, {100, 0, 100}, {100, 100, 200}};
  struct At {
    double distance, x, y;
  };
  // 150 lies halfway along the second leg, 100 exactly on the corner and 25 on the first leg.
  // Distances outside the path, -5 and 1000, are held to its ends. The results are exact, so no
  // tolerance is needed.
  for (const At& a :
       {At{150, 100, 50}, At{-5, 0, 0}, At{1000, 100, 100}, At{100, 100, 0}, At{25, 25, 0}}) {
    const Point p = position_at_distance(path, a.distance);
    EXPECT_EQ(p.X, a.x) << a.distance;
    EXPECT_EQ(p.Y, a.y) << a.distance;
  }
  EXPECT_TRUE(std::isnan(position_at_distance(path, NaN).X));
  // An empty path has no position to give, so the result is NaN even for a usable distance.
  EXPECT_TRUE(std::isnan(position_at_distance({}, 10).Y));

  // Two slides of 500 ms from 1000: forward, then back.
  struct When {
    double time, x, y;
  };
  // 1600 is 100 ms into the way back, a fifth of the slide, so the ball is at 200 - 40 = 160 px,
  // which is 100,60. Times before the start and after the end, 900 and 2500, are held to the first
  // and last position; both are the head here, as the slide count is even.
  for (const When& w :
       {When{1250, 100, 0}, When{1750, 100, 0}, When{1600, 100, 60}, When{1100, 40, 0},
        When{900, 0, 0}, When{2500, 0, 0}, When{2000, 0, 0}, When{1500, 100, 100}}) {
    const Point p = position_at_time(path, 1000, 500, 2, w.time);
    EXPECT_NEAR(p.X, w.x, 1e-9) << w.time;
    EXPECT_NEAR(p.Y, w.y, 1e-9) << w.time;
  }
  // Three slides end at the path's end; an unusable duration gives NaN.
  EXPECT_EQ(position_at_time(path, 1000, 500, 3, 3000).Y, 100);
  // NaN in either the slide duration or the time asked for reaches the result.
  EXPECT_TRUE(std::isnan(position_at_time(path, 1000, NaN, 1, 1200).X));
  EXPECT_TRUE(std::isnan(position_at_time(path, 1000, 500, 1, NaN).X));
}

TEST(GeometryEvents, UnusableTimingKeepsThePathButGivesNoEvents) {
  Record r;
  r.timing.clear();  // no uninherited point: the derived duration is NaN
  r.add_slider({0, 0}, 'L', {{100, 0}}, 100, {}, 2);
  const MapGeometry g = compute_geometry(r.beatmap());
  // Compared for equality, so no other flag may be set: the path itself is good.
  EXPECT_EQ(g.objects[0].Flags, ObjectGeometry::UnusableTiming);
  EXPECT_TRUE(g.events.empty());
  EXPECT_EQ(g.path_points.size(), 2u);
  EXPECT_EQ(g.objects[0].EndX, 0);  // two slides: back at the head
  EXPECT_DOUBLE_EQ(g.objects[0].PathLength, 100);

  // An unusable path: no path, no events, NaN end.
  Record bad;
  // The NaN is in the slider's own position, so the path has no usable start.
  bad.add_slider({NaN, 0}, 'L', {{100, 0}}, 100);
  const MapGeometry b = compute_geometry(bad.beatmap());
  EXPECT_EQ(b.objects[0].Flags, ObjectGeometry::NonFiniteCoordinate);
  EXPECT_TRUE(b.events.empty() && b.path_points.empty());
  EXPECT_TRUE(std::isnan(b.objects[0].EndX) && std::isnan(b.objects[0].EndY));
}

// Checks that each event lies within start and end and that times never go back. Equal times are
// allowed, as events may fall together.
void expect_in_order_within(std::span<const ObjectEvent> events, double start, double end) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    ASSERT_GE(events[i].Time, start) << i;
    ASSERT_LE(events[i].Time, end) << i;
    ASSERT_TRUE(i == 0 || events[i - 1].Time <= events[i].Time) << i;
  }
}

TEST(GeometryEvents, EventsStopAtTheCap) {
  // 2^32 - 1 slides of a short path: repeats up to the cap, then the last tick and the tail.
  Record r;
  // 50 px per slide, 0xFFFFFFFF slides, starting at 1000.
  r.add_slider({0, 0}, 'L', {{100, 0}}, 50, {}, 0xFFFFFFFFu, 1000);
  const MapGeometry g = compute_geometry(r.beatmap());
  EXPECT_EQ(g.objects[0].Flags, ObjectGeometry::EventCap);
  ASSERT_EQ(g.events.size(), kMaxEvents);
  // The last two places are kept for the last tick and the tail, so a capped list still ends the
  // way a full one does.
  EXPECT_EQ(g.events[kMaxEvents - 2].Kind, LastTick);
  EXPECT_EQ(g.events.back().Kind, Tail);
  // Each slide of 50 px takes 50 / 0.2 = 250 ms. Multiplying by a double avoids 32-bit wraparound,
  // and the end, 1073741824750, is a whole number a double holds exactly, so the tail can be
  // compared with ==.
  const double end = 1000 + 0xFFFFFFFFu * 250.0;
  EXPECT_EQ(g.events.back().Time, end);
  EXPECT_EQ(g.events.back().X, 50);  // an odd number of slides ends at the path's end
  expect_in_order_within(g.events, 1000, end);

  // A huge Length and a fine tick distance: ticks up to the cap.
  Record wide;
  // Ticks are then 100 / 8 = 12.5 px apart, far more over such a length than the cap lets in.
  wide.tick_rate = 8;
  wide.add_slider({0, 0}, 'L', {{100, 0}}, kMaxCoordinate, {}, 3);
  const MapGeometry w = compute_geometry(wide.beatmap());
  EXPECT_EQ(w.objects[0].Flags, ObjectGeometry::EventCap);
  EXPECT_EQ(w.events.size(), kMaxEvents);
  // Three slides of kMaxCoordinate px at 5 ms per px (1 / 0.2), starting at 0.
  expect_in_order_within(w.events, 0, 3 * kMaxCoordinate * 5);

  // Unusable tick distances give no ticks and no flag.
  for (double rate : {0.0, -1.0, NaN, 1e-300}) {
    Record t;
    t.tick_rate = rate;
    t.add_slider({0, 0}, 'L', {{400, 0}}, 400);
    const MapGeometry m = compute_geometry(t.beatmap());
    EXPECT_EQ(m.objects[0].Flags, 0) << rate;
    EXPECT_EQ(m.events.size(), 3u) << rate;  // head, last tick, tail
  }
}

// Computes one map in three ways, as owned vectors, into the caller's spans and slider by slider,
// and expects the same bytes from each.
TEST(GeometryEvents, FlatFormsAgree) {
  Record r;
  // A circle and a slider with a NaN point stand among sliders with finite points, so the offsets
  // have to stay right across objects that add nothing to the flat arrays.
  r.add_circle({10, 20}, 0);
  r.add_slider({0, 0}, 'B', {{100, 200}, {200, 0}}, 300, {}, 3, 100);
  r.add_slider({0, 0}, 'L', {{100, NaN}}, 300, {}, 1, 2000);
  r.add_slider({50, 50}, 'C', {{100, 200}, {200, 0}, {300, 300}}, 400, {}, 2, 3000);
  const Beatmap map = r.beatmap();
  const MapGeometry owned = compute_geometry(map);
  // Gives the exact lengths to allocate before the span form is called; that form refuses other
  // sizes.
  const GeometrySizes sizes = geometry_sizes(map);
  EXPECT_EQ(sizes.objects, 4u);
  EXPECT_EQ(sizes.path_points, owned.path_points.size());
  EXPECT_EQ(sizes.events, owned.events.size());
  EXPECT_EQ(owned.path_offsets.front(), 0u);
  // The last offset is the total, which closes the last object's run.
  EXPECT_EQ(owned.path_offsets.back(), owned.path_points.size());
  EXPECT_EQ(owned.event_offsets.back(), owned.events.size());

  std::vector<ObjectGeometry> objects(4);
  std::vector<PathPoint> points(sizes.path_points);
  // Five entries for four objects. The filler 99 shows that every entry is written, the leading 0
  // included.
  std::vector<uint64_t> path_offsets(5, 99), event_offsets(5, 99);
  std::vector<ObjectEvent> events(sizes.events);
  compute_geometry(map, {objects, points, path_offsets, events, event_offsets});
  EXPECT_EQ(path_offsets, owned.path_offsets);
  EXPECT_EQ(event_offsets, owned.event_offsets);
  // Byte for byte; an empty run (whose data may be null) is equal to any other.
  const auto same_bytes = [](const void* a, const void* b, std::size_t bytes) {
    // memcmp must not be given a null pointer even for zero bytes, so the length is tested first.
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
  };
  // Comparing bytes also lets NaN end positions match, which == on the doubles would not.
  EXPECT_TRUE(same_bytes(objects.data(), owned.objects.data(), 4 * sizeof(ObjectGeometry)));
  EXPECT_TRUE(
      same_bytes(points.data(), owned.path_points.data(), points.size() * sizeof(PathPoint)));
  EXPECT_TRUE(same_bytes(events.data(), owned.events.data(), events.size() * sizeof(ObjectEvent)));

  // Each slider's part of the flat arrays is its own path.
  for (std::size_t i = 1; i < 4; ++i) {
    const SliderPath one = slider_path(map, i);
    // The lengths must agree before the bytes are compared, or memcmp could read past the object's
    // run.
    ASSERT_EQ(one.points.size(), owned.path_offsets[i + 1] - owned.path_offsets[i]);
    EXPECT_TRUE(same_bytes(one.points.data(), owned.path_points.data() + owned.path_offsets[i],
                           one.points.size() * sizeof(PathPoint)));
  }

  // Room for one point too many is refused before anything is written.
  std::vector<PathPoint> roomy(sizes.path_points + 1);
  // Recognisable values: if the call wrote any result before refusing the sizes, EndX of the first
  // object would no longer be 1.
  std::vector<ObjectGeometry> untouched(4, ObjectGeometry{1, 2, 3, 4, {}});
  EXPECT_THROW(compute_geometry(map, {untouched, roomy, path_offsets, events, event_offsets}),
               std::invalid_argument);
  EXPECT_EQ(untouched[0].EndX, 1);
  // Four offsets are one too few for four objects, which need five; here every other span has the
  // right size.
  EXPECT_THROW(compute_geometry(
                   map, {objects, points, std::span(path_offsets).first(4), events, event_offsets}),
               std::invalid_argument);
}

}  // namespace
}  // namespace tarn::test
