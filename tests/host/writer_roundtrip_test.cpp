// The writer's defining property, on every input the reliability suites walk, on generated maps of
// the benchmark corpus recipes, and under random edit scripts: reading the written text back gives
// the edited record (after normalize(), which recomputes what the reader derives), field by field
// and element by element, reals bit for bit, counters included; with no edit the text is the input.
//
// The comparison is the reliability suites' record comparison (support/record_compare.h), not the
// writer's own check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "beatmap_writer.h"
#include "engines.h"
#include "host/record_views.hpp"
#include "support/inputs.h"
#include "support/record_compare.h"
#include "tarn/editable.hpp"
#include "tarn/record_shape.hpp"
#include "tarn/writer.hpp"

namespace tarn::test {
namespace {

// A record whose every text lives in one buffer (empty texts point at its start), so that two
// records holding views into different memory compare by the bytes shown.
struct Flattened {
  std::string text;
#define TARN_FLAT_ARRAY(Name, snake, Element, Kind, ELEMENTS) std::vector<Element> snake;
  TARN_RECORD_ARRAYS(TARN_FLAT_ARRAY)
#undef TARN_FLAT_ARRAY
  Beatmap record{};
  InputSpan span() const {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
  }
};

template <typename F>
void each_view(Flattened& f, F&& visit) {
  for_each_view(f.record, f, visit);
}

Flattened flatten(const Beatmap& r) {
  Flattened f;
  f.record = r;
#define TARN_FLAT_COPY(Name, snake, Element, Kind, ELEMENTS) \
  f.snake.assign(r.Name.data, r.Name.data + r.Name.count);
  TARN_RECORD_ARRAYS(TARN_FLAT_COPY)
#undef TARN_FLAT_COPY
  std::size_t total = 1;
  each_view(f, [&](StrView& v) { total += v.length; });
  f.text.assign(total, '\0');
  std::size_t at = 1;
  each_view(f, [&](StrView& v) {
    if (v.length) std::memcpy(f.text.data() + at, v.data, v.length);
    v.data = reinterpret_cast<const unsigned char*>(f.text.data()) + (v.length ? at : 0);
    at += v.length;
  });
#define TARN_FLAT_POINT(Name, snake, Element, Kind, ELEMENTS) \
  f.record.Name.data = f.snake.data();                        \
  f.record.Name.count = f.snake.size();
  TARN_RECORD_ARRAYS(TARN_FLAT_POINT)
#undef TARN_FLAT_POINT
  return f;
}

// What reading `text` back gives, against the edited copy.
std::string round_trip_differences(const Engine& engine, const std::string& text,
                                   const EditableBeatmap& edited) {
  const ParsedBeatmap back = engine.parse_borrowed(text);
  EditableBeatmap expected = edited.clone();
  expected.normalize();
  const Flattened got = flatten(engine_record_of(back));
  const Flattened want = flatten(expected.record());
  return compare_records(got.record, got.span(), want.record, want.span(), Views::ByText);
}

std::vector<NamedInput> corpus_maps() {
  std::vector<NamedInput> maps;
  bench::Random random(2025);
  for (int k = 0; k < (kSanitizedBuild ? 4 : 24); ++k) {
    bench::MapShape shape = bench::random_shape(random);
    if (k % 3 == 1) {  // the shape-mix recipe: odd numbers, segments, old versions
      shape.odd_slider_share = 0.2;
      shape.segment_share = 0.2;
      shape.format_version = k % 2 ? 0 : static_cast<int>(3 + random.between(0, 6));
    }
    maps.push_back({"corpus-" + std::to_string(k),
                    bench::write_beatmap(random, shape, 2000 + random.between(0, 40000))});
  }
  return maps;
}

std::vector<const NamedInput*> every_input() {
  static const std::vector<NamedInput> corpus = corpus_maps();
  std::vector<const NamedInput*> inputs = all_inputs();
  for (const NamedInput& m : corpus) inputs.push_back(&m);
  return inputs;
}

TEST(WriterRoundTrip, UneditedIsTheInputAndCanonicalReadsBackTheSame) {
  for (const Engine& engine : runnable_engines()) {
    for (const NamedInput* input : every_input()) {
      SCOPED_TRACE(input->name + " " + std::string(to_string(engine.backend())));
      const ParsedBeatmap parsed = engine.parse_borrowed(input->bytes);
      const EditableBeatmap map = EditableBeatmap::from(parsed);
      EXPECT_EQ(write(map, engine.descriptor()), input->bytes);
      WriteOptions canonical;
      canonical.canonical = true;
      try {
        const std::string text = write(map, engine.descriptor(), canonical);
        EXPECT_EQ(round_trip_differences(engine, text, map), "");
      } catch (const WriteError& e) {
        ADD_FAILURE() << "canonical form refused: " << e.what();
      }
    }
  }
}

// One random edit of the kinds users make, drawn from r.
void random_edit(EditableBeatmap& m, bench::Random& r) {
  switch (r.between(0, 9)) {
    case 0:
      m.fields.ApproachRate = static_cast<double>(static_cast<float>(r.between(0, 100) / 10.0));
      break;
    case 1:
      m.set_text(m.fields.Title, "Edited " + std::to_string(r.next() % 1000));
      break;
    case 2: {
      // Times already at the format's limit cannot move further (WriterRefuses covers that).
      double latest = 0;
      for (const TimingPoint& p : m.timing_points) latest = std::max(latest, std::fabs(p.Time));
      for (const HitObject& o : m.hit_objects)
        latest = std::max({latest, std::fabs(o.Time), std::fabs(o.EndTime)});
      for (const BreakPeriod& b : m.breaks)
        latest = std::max({latest, std::fabs(b.StartTime), std::fabs(b.EndTime)});
      if (latest < 2e9) m.shift_times(static_cast<double>(r.between(-500, 500)));
      break;
    }
    case 3:
      if (!m.hit_objects.empty())
        m.hit_objects.erase(m.hit_objects.begin() +
                            static_cast<std::ptrdiff_t>(r.next() % m.hit_objects.size()));
      break;
    case 4:
      if (!m.hit_objects.empty()) {  // a copy of an object inserted elsewhere (sliders share)
        const HitObject copy = m.hit_objects[r.next() % m.hit_objects.size()];
        m.hit_objects.insert(m.hit_objects.begin() +
                                 static_cast<std::ptrdiff_t>(r.next() % (m.hit_objects.size() + 1)),
                             copy);
      }
      break;
    case 5:
      if (m.timing_points.size() >= 2) {
        const std::size_t a = r.next() % m.timing_points.size();
        const std::size_t b = r.next() % m.timing_points.size();
        std::swap(m.timing_points[a], m.timing_points[b]);
      }
      break;
    case 6:
      if (!m.hit_objects.empty()) {
        HitObject& o = m.hit_objects[r.next() % m.hit_objects.size()];
        o.X = static_cast<float>(r.between(0, 512));
        o.Y = static_cast<float>(r.between(0, 384));
      }
      break;
    case 7:
      m.breaks.push_back({static_cast<double>(r.between(0, 100000)), 0});
      m.breaks.back().EndTime = m.breaks.back().StartTime + static_cast<double>(r.between(0, 5000));
      m.combo_colours.push_back(static_cast<ComboColour>(r.next() & 0xFFFFFF));
      break;
    case 8:
      if (!m.timing_points.empty())
        m.timing_points.erase(m.timing_points.begin() +
                              static_cast<std::ptrdiff_t>(r.next() % m.timing_points.size()));
      m.fields.OverallDifficulty = static_cast<double>(static_cast<float>(r.between(0, 10)));
      break;
    case 9: {
      const ControlPoint points[] = {{0, 0}, {static_cast<float>(r.between(0, 512)), 100}};
      HitObject o{};
      o.X = 100;
      o.Y = 100;
      o.Type = HitObjectSlider | HitObjectNewCombo;
      o.Time = static_cast<double>(r.between(0, 200000));
      Slider s{};
      s.Slides = static_cast<uint32_t>(r.between(1, 3));
      s.CurveType = 'L';
      s.Length = 120.5;
      m.append_slider(o, s, points);
      m.velocity_presets = {0.5, 1.25};
      m.set_text(m.fields.BackgroundFile, "bg " + std::to_string(r.next() % 10) + ".png");
      break;
    }
  }
}

TEST(WriterRoundTrip, RandomEditScriptsReadBackAsEdited) {
  bench::Random r(77);
  for (const Engine& engine : runnable_engines()) {
    for (const NamedInput* input : every_input()) {
      for (int script = 0; script < 3; ++script) {
        SCOPED_TRACE(input->name + " script " + std::to_string(script) + " " +
                     std::string(to_string(engine.backend())));
        const ParsedBeatmap parsed = engine.parse_borrowed(input->bytes);
        EditableBeatmap map = EditableBeatmap::from(parsed);
        const int edits = static_cast<int>(r.between(1, 4));
        for (int k = 0; k < edits; ++k) random_edit(map, r);
        std::string text;
        try {
          text = write(map, engine.descriptor());
        } catch (const WriteError& e) {
          ADD_FAILURE() << "edit refused: " << e.what();
          continue;
        }
        EXPECT_EQ(round_trip_differences(engine, text, map), "");
      }
    }
  }
}

}  // namespace
}  // namespace tarn::test
