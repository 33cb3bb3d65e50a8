// Derived timing: hand-computed cases, unusable inputs, records the engine never makes, and a
// generated comparison with a plain per-object computation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include "engines.h"

namespace tarn::test {
namespace {

// In an expected row NaN means "no usable value here". Rows are compared through same(), because
// NaN never equals itself under an ordinary comparison.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr uint32_t NoUninherited = DerivedObject::NoUninheritedPoint;
constexpr uint32_t BadBeatLength = DerivedObject::UnusableBeatLength;
constexpr uint32_t BadMultiplier = DerivedObject::UnusableSliderMultiplier;

// Equal numbers (within 4 ulps), or both NaN.
::testing::AssertionResult same(double expected, double actual) {
  // Two NaNs must be accepted first: AlmostEquals reports false as soon as either side is NaN.
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  if (::testing::internal::Double(expected).AlmostEquals(::testing::internal::Double(actual)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

// Builds a small map from section bodies. Each non-empty body must end in a newline, or the next
// section header would run on from its last line. An empty timing body still writes its header,
// while empty colours leave out the whole section.
std::string beatmap(std::string_view timing, std::string_view objects,
                    std::string_view colours = "") {
  std::string text = "osu file format v14\n";
  if (!colours.empty()) (text += "[Colours]\n") += colours;
  (text += "[TimingPoints]\n") += timing;
  (text += "[HitObjects]\n") += objects;
  return text;
}

// Parses one case's text. The multiplier goes in as a parse default, so a case can supply 0, -1.4,
// infinity or NaN without writing it in the text.
ParsedBeatmap parse_with(const Engine& engine, const std::string& text,
                         double slider_multiplier = 1.0) {
  ParseOptions options;
  options.defaults.SliderMultiplier = slider_multiplier;  // the texts have no [Difficulty]
  ParsedBeatmap map = engine.parse_borrowed(std::string_view(text), options);
  // A typing mistake in a case's text shows up here and not as a puzzling timing difference later.
  // It has to be EXPECT: an ASSERT returns without a value, which this function cannot do.
  EXPECT_EQ(map->ErrorCount, 0u) << text;
  return map;
}

// The expected timing of one object. The flags and kiai default to zero, so rows for ordinary
// objects can leave them out.
struct TimingRow {
  // Indices into the timing points in the order the text lists them, not in time order; -1 means
  // no such point. An object before the first point has timing_point -1 but still borrows the
  // earliest uninherited point, as in {-1, 0, 400, ...}.
  int64_t timing_point, uninherited_point;
  // The slide duration is 0 for anything but a slider. For a slider it is length / (multiplier *
  // 100 * velocity) * beat length: length 100, multiplier 2, velocity 1 and beat length 500 give
  // 100 / 200 * 500 = 250.
  double beat_length, velocity, slide_duration, end_time;
  uint32_t flags = 0;
  uint8_t kiai = 0;
};

struct TimingCase {
  const char* name;
  const char* timing;
  const char* objects;
  // One row for each object line, in the same order; expect_rows rejects a different count.
  std::vector<TimingRow> rows;
  double slider_multiplier = 1.0;
};

// Slider lines below have length 100, so with SliderMultiplier 1 one slide lasts
// beat length / velocity.
const TimingCase kTimingCases[] = {
    {"one timing section",
     "0,500,4,2,0,100,1,0\n",
     "256,192,1000,1,0\n100,100,2000,2,0,L|200:100,1,100\n256,192,3000,12,0,4000\n"
     "64,192,5000,128,0,5600:0:0:0:0:\n",
     {{0, 0, 500, 1, 0, 1000},
      {0, 0, 500, 1, 500, 2500},
      {0, 0, 500, 1, 0, 4000},
      {0, 0, 500, 1, 0, 5600}}},
    {"SliderMultiplier scales every slide",
     "0,500,4,2,0,100,1,0\n",
     "100,100,1000,2,0,L|200:100,1,100\n",
     {{0, 0, 500, 1, 250, 1250}},
     2.0},
    {"velocity change mid-map, with kiai",
     "0,500,4,2,0,100,1,0\n2000,-50,4,2,0,100,0,1\n",
     "100,100,1000,2,0,L|200:100,1,100\n100,100,3000,2,0,L|200:100,1,100\n",
     {{0, 0, 500, 1, 500, 1500}, {1, 0, 500, 2, 250, 3250, 0, 1}}},
    {"a new uninherited point resets the velocity",
     "0,500,4,2,0,100,1,0\n1000,-50,4,2,0,100,0,0\n2000,400,4,2,0,100,1,0\n",
     "100,100,2500,2,0,L|200:100,1,100\n",
     {{2, 2, 400, 1, 400, 2900}}},
    {"inherited point listed after an uninherited one at the same time",
     "0,500,4,2,0,100,1,0\n1000,250,4,2,0,100,1,0\n1000,-200,4,2,0,100,0,0\n",
     "100,100,1000,2,0,L|200:100,1,100\n",
     {{2, 1, 250, 0.5, 500, 1500}}},
    {"inherited point listed before an uninherited one at the same time",
     "1000,-200,4,2,0,100,0,0\n1000,250,4,2,0,100,1,0\n",
     "256,192,500,1,0\n100,100,1000,2,0,L|200:100,1,100\n",
     {{-1, 1, 250, 1, 0, 500}, {1, 1, 250, 1, 250, 1250}}},
    {"objects before the first timing point",
     "1000,400,4,2,0,100,1,0\n2000,300,4,2,0,100,1,0\n",
     "256,192,500,1,0\n100,100,600,2,0,L|200:100,1,100\n256,192,2000,1,0\n",
     {{-1, 0, 400, 1, 0, 500}, {-1, 0, 400, 1, 400, 1000}, {1, 1, 300, 1, 0, 2000}}},
    {"velocities -50, -1000 and -5 against the limits",
     "0,500,4,2,0,100,1,0\n1000,-50,4,2,0,100,0,0\n2000,-1000,4,2,0,100,0,0\n"
     "3000,-5,4,2,0,100,0,0\n",
     "100,100,1000,2,0,L|200:100,1,100\n100,100,2000,2,0,L|200:100,1,100\n"
     "100,100,3000,2,0,L|200:100,1,100\n",
     {{1, 0, 500, 2, 250, 1250}, {2, 0, 500, 0.1, 5000, 7000}, {3, 0, 500, 10, 50, 3050}}},
    {"sliders with one and three slides",
     "0,500,4,2,0,100,1,0\n",
     "100,100,1000,2,0,L|200:100,1,100\n100,100,3000,2,0,L|200:100,3,100\n",
     {{0, 0, 500, 1, 500, 1500}, {0, 0, 500, 1, 500, 4500}}},
    {"timing points listed out of time order",
     "2000,250,4,2,0,100,1,0\n0,500,4,2,0,100,1,0\n1000,-50,4,2,0,100,0,0\n",
     "100,100,1500,2,0,L|200:100,1,100\n256,192,2500,1,0\n256,192,100,1,0\n",
     {{2, 1, 500, 2, 250, 1750}, {0, 0, 250, 1, 0, 2500}, {1, 1, 500, 1, 0, 100}}},
    {"no timing point at all",
     "",
     "256,192,1000,1,0\n100,100,2000,2,0,L|200:100,1,100\n",
     {{-1, -1, NaN, 1, 0, 1000, NoUninherited}, {-1, -1, NaN, 1, NaN, NaN, NoUninherited}}},
    {"only inherited points",
     "0,-50,4,2,0,100,0,1\n",
     "256,192,1000,1,0\n100,100,2000,2,0,L|200:100,1,100\n",
     {{0, -1, NaN, 2, 0, 1000, NoUninherited, 1}, {0, -1, NaN, 2, NaN, NaN, NoUninherited, 1}}},
    {"zero beat length",
     "0,0,4,2,0,100,1,0\n",
     "256,192,1000,1,0\n100,100,2000,2,0,L|200:100,1,100\n",
     {{0, 0, NaN, 1, 0, 1000, BadBeatLength}, {0, 0, NaN, 1, NaN, NaN, BadBeatLength}}},
    {"negative beat length on an uninherited point, later a usable one",
     "0,-500,4,2,0,100,1,0\n3000,500,4,2,0,100,1,0\n",
     "100,100,2000,2,0,L|200:100,1,100\n100,100,3000,2,0,L|200:100,1,100\n",
     {{0, 0, NaN, 1, NaN, NaN, BadBeatLength}, {1, 1, 500, 1, 500, 3500}}},
    {"zero SliderMultiplier",
     "0,500,4,2,0,100,1,0\n",
     "256,192,1000,1,0\n100,100,2000,2,0,L|200:100,1,100\n",
     {{0, 0, 500, 1, 0, 1000}, {0, 0, 500, 1, NaN, NaN, BadMultiplier}},
     0.0},
    {"negative SliderMultiplier",
     "0,500,4,2,0,100,1,0\n",
     "100,100,2000,2,0,L|200:100,1,100\n",
     {{0, 0, 500, 1, NaN, NaN, BadMultiplier}},
     -1.4},
    {"infinite SliderMultiplier",
     "0,500,4,2,0,100,1,0\n",
     "100,100,2000,2,0,L|200:100,1,100\n",
     {{0, 0, 500, 1, NaN, NaN, BadMultiplier}},
     Inf},
    {"NaN SliderMultiplier and no uninherited point",
     "",
     "100,100,2000,2,0,L|200:100,1,100\n",
     {{-1, -1, NaN, 1, NaN, NaN, BadMultiplier | NoUninherited}},
     NaN},
};

void expect_rows(const std::vector<DerivedObject>& derived, const std::vector<TimingRow>& rows) {
  // ASSERT, because the loop indexes derived by the size of rows. It leaves only this function, so
  // the caller goes on to its next case.
  ASSERT_EQ(derived.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("object " + std::to_string(i));
    const DerivedObject& d = derived[i];
    const TimingRow& r = rows[i];
    EXPECT_EQ(d.TimingPointIndex, r.timing_point);
    EXPECT_EQ(d.UninheritedPointIndex, r.uninherited_point);
    // The four doubles go through same() because many rows expect NaN, which EXPECT_DOUBLE_EQ
    // would reject.
    EXPECT_TRUE(same(r.beat_length, d.BeatLength));
    EXPECT_TRUE(same(r.velocity, d.SliderVelocity));
    EXPECT_TRUE(same(r.slide_duration, d.SlideDuration));
    EXPECT_TRUE(same(r.end_time, d.EndTime));
    // The whole flag word is compared, so an extra reason fails just as a missing one does.
    EXPECT_EQ(d.Flags, r.flags);
    EXPECT_EQ(d.Kiai, r.kiai);
  }
}

// Every case runs on every runnable engine, since the derivation reads records that different
// backends filled in. The trace names both the case and the backend.
TEST(Derived, TimingMatchesHandComputedCases) {
  for (const Engine& engine : runnable_engines()) {
    for (const TimingCase& c : kTimingCases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::string(to_string(engine.backend())));
      const ParsedBeatmap map =
          parse_with(engine, beatmap(c.timing, c.objects), c.slider_multiplier);
      expect_rows(derive_objects(map), c.rows);
    }
  }
}

// The expected combo of one object: combo counts from 0, number from 1 within the combo. A new
// combo moves colour on by 1 plus its offset, wrapped at the number of colours. In the first case
// type 37 follows colour 2, so 2 + 1 + 2 = 5 wraps to 2 with three colours; without colours it
// stays 5.
struct ComboRow {
  int64_t combo, number, colour;
};

struct ComboCase {
  const char* name;
  const char* colours;
  const char* objects;
  std::vector<ComboRow> rows;
};

// Type 5 is a circle starting a new combo; bits 4 to 6 add the combo offset (21: offset 1,
// 37: offset 2, 117: offset 7).
const ComboCase kComboCases[] = {
    {"offsets that wrap at three colours",
     "Combo1 : 255,0,0\nCombo2 : 0,255,0\nCombo3 : 0,0,255\n",
     "256,192,0,5,0\n256,192,100,1,0\n256,192,200,21,0\n256,192,300,37,0\n"
     "100,100,400,6,0,L|200:100,1,100\n256,192,500,1,0\n",
     {{0, 1, 0}, {0, 2, 0}, {1, 1, 2}, {2, 1, 2}, {3, 1, 0}, {3, 2, 0}}},
    {"the first object's offset is not used",
     "Combo1 : 255,0,0\nCombo2 : 0,255,0\n",
     "256,192,0,117,0\n256,192,100,5,0\n",
     {{0, 1, 0}, {1, 1, 1}}},
    {"without colours the index is not wrapped",
     "",
     "256,192,0,5,0\n256,192,100,1,0\n256,192,200,21,0\n256,192,300,37,0\n"
     "100,100,400,6,0,L|200:100,1,100\n256,192,500,1,0\n",
     {{0, 1, 0}, {0, 2, 0}, {1, 1, 2}, {2, 1, 5}, {3, 1, 6}, {3, 2, 6}}},
    {"a spinner continues its combo and the next circle starts one",
     "Combo1 : 255,0,0\nCombo2 : 0,255,0\n",
     "256,192,0,1,0\n256,192,100,8,0,500\n256,192,600,1,0\n",
     {{0, 1, 0}, {0, 2, 0}, {1, 1, 1}}},
    {"the first object starts a combo without a new-combo bit",
     "Combo1 : 255,0,0\n",
     "64,192,0,128,0,100:0:0:0:0:\n64,192,200,128,0,300:0:0:0:0:\n",
     {{0, 1, 0}, {0, 2, 0}}},
};

TEST(Derived, CombosMatchHandComputedCases) {
  for (const Engine& engine : runnable_engines()) {
    for (const ComboCase& c : kComboCases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::string(to_string(engine.backend())));
      // All combo cases share one plain timing point, so only the object types and the colours
      // vary.
      const ParsedBeatmap map =
          parse_with(engine, beatmap("0,500,4,2,0,100,1,0\n", c.objects, c.colours));
      const std::vector<DerivedObject> derived = derive_objects(map);
      // The rows are indexed in step with derived below, so a size mismatch has to end the test
      // here.
      ASSERT_EQ(derived.size(), c.rows.size());
      for (std::size_t i = 0; i < c.rows.size(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        EXPECT_EQ(derived[i].ComboIndex, c.rows[i].combo);
        EXPECT_EQ(derived[i].ComboNumber, c.rows[i].number);
        EXPECT_EQ(derived[i].ComboColourIndex, c.rows[i].colour);
      }
    }
  }
}

// A record assembled by hand, for inputs the engine never stores.
struct HandRecord {
  // These vectors own the arrays; the record only points into them once map() has run.
  std::vector<TimingPoint> points;
  std::vector<HitObject> objects;
  std::vector<Slider> sliders;
  Beatmap record = default_record();

  // Points the record at the vectors as they are now. Adding an element can move a vector's
  // storage, so call this after the last point, circle or slider, and again if more are added.
  const Beatmap& map() {
    record.TimingPoints = {points.data(), points.size()};
    record.HitObjects = {objects.data(), objects.size()};
    record.Sliders = {sliders.data(), sliders.size()};
    return record;
  }
  void point(double time, double beat_length, bool uninherited = true) {
    points.push_back({time, beat_length, 4, 0, 0, 100, uninherited, 0});
  }
  // A circle ends at its own time and has no slider, hence the index -1.
  void circle(double time) { objects.push_back({0, 0, 1, 0, time, time, -1, 0, 0, {}}); }
  // With the default index -2 a matching Slider is added as well. Any other index is stored
  // untouched, which is how a case refers to a Slider that does not exist.
  void slider(double time, double length, int32_t index = -2) {
    if (index == -2) {
      // Taken before the push_back, so that it is the position of the element about to be added.
      index = static_cast<int32_t>(sliders.size());
      // The 2 is the number of slides: in the -inf case one slide lasts 5000, so the end is 10 + 2
      // * 5000 = 10010.
      sliders.push_back({0, 0, 0, 0, 2, 'L', length, {}, {}});
    }
    // The stored end time is 0, so the right end can come only from the derivation.
    objects.push_back({0, 0, 2, 0, time, 0, index, 0, 0, {}});
  }
};

TEST(Derived, RecordsTheEngineNeverMakesGiveNaNWithAReason) {
  constexpr uint32_t BadSlider = DerivedObject::UnusableSlider;
  constexpr uint32_t NonFinite = DerivedObject::NonFiniteResult;
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing and work only on the
    // record they are given.
    void (*build)(HandRecord&);
    TimingRow row;  // of the last object
  };
  const Case cases[] = {
      {"infinite beat length",
       [](HandRecord& h) { h.point(0, Inf), h.slider(10, 100); },
       {0, 0, NaN, 1, NaN, NaN, BadBeatLength}},
      {"NaN beat length on an uninherited point",
       [](HandRecord& h) { h.point(0, NaN), h.circle(10); },
       {0, 0, NaN, 1, 0, 10, BadBeatLength}},
      {"-inf beat length on an inherited point",
       [](HandRecord& h) { h.point(0, 500), h.point(5, -Inf, false), h.slider(10, 100); },
       {1, 0, 500, 0.1, 5000, 10010}},
      {"a point with a NaN time is never in effect",
       [](HandRecord& h) { h.point(NaN, 300), h.point(0, 500), h.circle(10); },
       {1, 1, 500, 1, 0, 10}},
      {"a NaN object time finds no point",
       [](HandRecord& h) { h.point(0, 500), h.circle(10), h.slider(NaN, 100); },
       {-1, 0, 500, 1, NaN, NaN, NonFinite}},
      {"a slider without its Slider record",
       [](HandRecord& h) { h.point(0, 500), h.slider(10, 100, 7); },
       {0, 0, 500, 1, NaN, NaN, BadSlider}},
      {"a negative length",
       [](HandRecord& h) { h.point(0, 500), h.slider(10, -1); },
       {0, 0, 500, 1, NaN, NaN, BadSlider}},
      {"an overflowing duration",
       [](HandRecord& h) {
         // Every input is finite, but 100 / (1e-300 * 100) is 1e300, and multiplying that by the
         // beat length 1e300 overflows to infinity. That is why the reason is NonFinite and not an
         // unusable input.
         h.record.SliderMultiplier = 1e-300, h.point(0, 1e300), h.slider(10, 100);
       },
       {0, 0, 1e300, 1, NaN, NaN, NonFinite}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandRecord h;
    // Set before build runs, so that the overflow case can replace it with its own multiplier.
    h.record.SliderMultiplier = 1.0;
    c.build(h);
    const std::vector<DerivedObject> derived = derive_objects(h.map());
    ASSERT_FALSE(derived.empty());
    // Only the last object is checked; earlier ones just set the scene. Wrapping both sides in
    // one-element lists reuses expect_rows, so the trace says object 0 whatever the real position
    // was.
    expect_rows({derived.back()}, {c.row});
  }
}

// The overload that writes into the caller's memory needs room for all the objects: two fit, while
// a vector of one makes it throw. A record without objects gives an empty result.
TEST(Derived, FillsCallerMemoryOfTheRightSizeOnly) {
  HandRecord h;
  h.point(0, 500);
  h.circle(10);
  h.circle(20);
  std::vector<DerivedObject> out(2);
  derive_objects(h.map(), out);
  // The second circle has no new-combo bit, so it continues the combo of the first.
  EXPECT_EQ(out[1].ComboNumber, 2);
  EXPECT_EQ(out[1].EndTime, 20);
  std::vector<DerivedObject> short_by_one(1);
  EXPECT_THROW(derive_objects(h.map(), short_by_one), std::invalid_argument);
  EXPECT_TRUE(derive_objects(default_record()).empty());
}

// The rules applied to one object on its own, by scanning every timing point: the reference the
// one-pass merge must agree with.
TimingRow plain_timing(const Beatmap& map, const HitObject& object) {
  const std::span<const TimingPoint> points(map.TimingPoints.data, map.TimingPoints.count);
  const double t = object.Time;
  // Best candidates so far, as indices into the listed order; -1 means none yet.
  int64_t last = -1, last_uninherited = -1, first_uninherited = -1;
  for (std::size_t j = 0; j < points.size(); ++j) {
    const TimingPoint& p = points[j];
    const auto index = static_cast<int64_t>(j);
    // The >= lets the later-listed of two points at the same time win. A NaN on either side makes
    // p.Time <= t false, so such a point is never in effect.
    if (p.Time <= t && (last < 0 || p.Time >= points[last].Time)) last = index;
    if (!p.Uninherited) continue;
    if (p.Time <= t && (last_uninherited < 0 || p.Time >= points[last_uninherited].Time))
      last_uninherited = index;
    // The strict < keeps the first-listed of the earliest points. This is the fallback for objects
    // that come before every uninherited point.
    if (first_uninherited < 0 || p.Time < points[first_uninherited].Time) first_uninherited = index;
  }
  TimingRow row{last, last_uninherited >= 0 ? last_uninherited : first_uninherited,
                NaN,  1.0,
                0.0,  object.EndTime};
  if (last >= 0) {
    // Only an inherited point with a negative length changes the velocity: -50 gives 2, -1000
    // gives exactly the lower limit 0.1, and -5 gives 20, cut to 10. NaN, 0 and -0 fail the < 0
    // test and leave it at 1.
    const TimingPoint& p = points[last];
    if (!p.Uninherited && p.BeatLength < 0)
      row.velocity = std::min(10.0, std::max(0.1, -100.0 / p.BeatLength));
    row.kiai = p.Effects & 1;
  }
  // The beat length stays NaN unless the chosen point's value is positive and finite; otherwise a
  // flag tells which reason applies.
  if (row.uninherited_point < 0)
    row.flags |= NoUninherited;
  else if (const double b = points[row.uninherited_point].BeatLength; b > 0 && std::isfinite(b))
    row.beat_length = b;
  else
    row.flags |= BadBeatLength;
  if (kind_of(object) == ObjectKind::Slider) {
    // The index is used unchecked, so the record must hold a Slider for every slider object.
    const Slider& s = map.Sliders.data[object.SliderIndex];
    if (!(map.SliderMultiplier > 0 && std::isfinite(map.SliderMultiplier)))
      row.flags |= BadMultiplier;
    // Keep the grouping of this expression and the next: the generated test compares end times
    // exactly, and another order of operations could round differently.
    row.slide_duration = s.Length / (map.SliderMultiplier * 100 * row.velocity) * row.beat_length;
    row.end_time = object.Time + s.Slides * row.slide_duration;
    // Needed because a bad multiplier can still give an ordinary number: a negative one yields a
    // negative duration. Flags on circles, spinners and holds leave their end time alone.
    if (row.flags != 0) row.slide_duration = row.end_time = NaN;
  }
  return row;
}

// A random map: timing points partly out of order and sharing times, every kind of velocity and
// beat length the engine accepts, objects mostly in time order with some going back.
std::string random_beatmap(std::mt19937& rng) {
  // Gives 0 to n - 1, so n must be positive. Unlike the standard distributions, mt19937 with a
  // plain remainder produces the same numbers with every standard library.
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::ostringstream text;
  // The multiplier is 3.7 in about a quarter of the maps, otherwise 0.4 to 3.6 in steps of 0.1.
  text << "osu file format v14\n[Difficulty]\nSliderMultiplier: "
       << (pick(4) == 0 ? "3.7" : std::to_string(0.4 + pick(33) / 10.0)) << "\n[Colours]\n";
  for (int i = pick(4); i > 0; --i) text << "Combo" << i << " : 1,2,3\n";
  text << "[TimingPoints]\n";
  // Either kind of point can draw from this list, so uninherited points also get zero and negative
  // lengths, which must raise the flag. The pick(13) below has to match the number of entries.
  const char* beat_lengths[] = {"500",        "333.3333",    "0",      "-500", "-50",
                                "-1000",      "-5",          "-120.5", "nan",  "-0",
                                "2000000000", "-2000000000", "0.001"};
  // Now and then hundreds of points in random order: past the insertion sort's budget, and
  // sharing times so that one object can pass many at once.
  for (int i = pick(4) == 0 ? 100 + pick(300) : pick(12); i > 0; --i) {
    const bool uninherited = pick(3) == 0;
    const char* b = beat_lengths[pick(13)];
    // Only inherited points keep nan; an uninherited one gets 400 instead.
    if (uninherited && std::string_view(b) == "nan") b = "400";
    // Just twenty different times, -1000 to 8500 in steps of 500, so long lists are bound to
    // repeat them.
    text << pick(20) * 500 - 1000 << "," << b << ",4,2,0,100," << uninherited << "," << pick(2)
         << "\n";
  }
  text << "[HitObjects]\n";
  // The first object is at -1201 at the latest, before the earliest possible point at -1000, so a
  // map with objects and points always tests the case of no point yet in effect.
  int time = -2000;
  for (int i = pick(40); i > 0; --i) {
    // One step in eight goes back, by up to 4999, so objects are not always sorted by time.
    time += pick(8) == 0 ? -pick(5000) : pick(800);
    // The shift binds tighter than the |, so this is 4 | (offset << 4): offset 3 gives 4 | 48 =
    // 52. Without a new combo the offset bits stay clear too.
    const int new_combo = pick(3) == 0 ? 4 | pick(8) << 4 : 0;
    switch (pick(4)) {
      case 0:
        text << "256,192," << time << "," << (1 | new_combo) << ",0\n";
        break;
      case 1:
        text << "256,192," << time << "," << (8 | new_combo) << ",0," << time + pick(3000) << "\n";
        break;
      default:
        // One to five slides and a length from 0 to about 571. Rounding in the printed length does
        // no harm, since both computations read the parsed value.
        text << "100,100," << time << "," << (2 | new_combo) << ",0,B|200:100|300:50,"
             << 1 + pick(5) << "," << pick(4000) / 7.0 << "\n";
    }
  }
  return text.str();
}

TEST(Derived, AgreesWithAPlainPerObjectComputationOnGeneratedMaps) {
  // A fixed seed, so every run checks the same 300 maps and a failure can be repeated.
  std::mt19937 rng(20261216);
  for (int round = 0; round < 300; ++round) {
    const std::string text = random_beatmap(rng);
    // A failure prints the whole generated map, which is enough to turn it into a case of its own.
    SCOPED_TRACE(text);
    for (const Engine& engine : runnable_engines()) {
      const ParsedBeatmap map = engine.parse_borrowed(std::string_view(text));
      const std::vector<DerivedObject> derived = derive_objects(map);
      std::vector<TimingRow> expected;
      for (const HitObject& object : map.hit_objects())
        expected.push_back(plain_timing(engine_record_of(map), object));
      // This allows 4 ulps and covers the NaN results; the loop below then demands equality for
      // the other end times.
      expect_rows(derived, expected);
      // The end time is the documented expression itself, to the last bit.
      for (std::size_t i = 0; i < derived.size(); ++i) {
        // EXPECT_EQ would fail on two NaNs, and expect_rows has already matched those.
        if (!std::isnan(expected[i].end_time)) {
          EXPECT_EQ(derived[i].EndTime, expected[i].end_time) << "object " << i;
        }
      }
      if (HasFailure()) return;  // one map's report is enough
    }
  }
}

}  // namespace
}  // namespace tarn::test
