/*
 * Makes one random change at a time to an editable beatmap, and checks a written text against the
 * edited copy it came from. For the check, the text is parsed into a record of its own, a clone of
 * the edited copy is normalized, and both are flattened into private buffers before
 * compare_records sees them. Each random choice comes from the caller's generator, so adding,
 * removing or reordering draws changes what a given seed produces.
 */
#include "support/edit_scripts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/record_views.hpp"
#include "support/owned_record.h"
#include "support/record_compare.h"
#include "tarn/parsed_beatmap.hpp"
#include "tarn/record_shape.hpp"

namespace tarn::test {
namespace {

// A record whose every text lives in one buffer (empty texts point at its start), so that two
// records holding views into different memory compare by the bytes shown.
struct Flattened {
  // Byte 0 is a filler that empty texts point at; the other texts follow from byte 1 in visiting
  // order, with nothing between them.
  std::string text;
#define TARN_FLAT_ARRAY(Name, snake, Element, Kind, ELEMENTS) std::vector<Element> snake;
  TARN_RECORD_ARRAYS(TARN_FLAT_ARRAY)
#undef TARN_FLAT_ARRAY
  Beatmap record{};
  InputSpan span() const {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
  }
};

// While flatten runs this, the arrays of f.record still point into the source record, so the views
// to change have to be reached through f's own vectors.
template <typename F>
void each_view(Flattened& f, F&& visit) {
  for_each_view(f.record, f, visit);
}

// Works in a fixed order: copy the elements, add up the text lengths, size the buffer, move each
// view onto its copy, and last point the record at the copied elements. The source record is only
// read.
Flattened flatten(const Beatmap& r) {
  Flattened f;
  f.record = r;
#define TARN_FLAT_COPY(Name, snake, Element, Kind, ELEMENTS) \
  f.snake.assign(r.Name.data, r.Name.data + r.Name.count);
  TARN_RECORD_ARRAYS(TARN_FLAT_COPY)
#undef TARN_FLAT_COPY
  std::size_t total = 1;
  each_view(f, [&](StrView& v) { total += v.length; });
  // Sized once, before any view points into it: growing the string later could move its bytes and
  // leave earlier views dangling.
  f.text.assign(total, '\0');
  // For the texts "ab", "" and "c", total is 4: "ab" goes to 1, the empty one points at 0 and "c"
  // goes to 3.
  std::size_t at = 1;
  each_view(f, [&](StrView& v) {
    if (v.length) std::memcpy(f.text.data() + at, v.data, v.length);
    v.data = reinterpret_cast<const unsigned char*>(f.text.data()) + (v.length ? at : 0);
    at += v.length;
  });
// Until this step the record still refers to the source's arrays; from here it shows the vectors
// whose views were moved.
#define TARN_FLAT_POINT(Name, snake, Element, Kind, ELEMENTS) \
  f.record.Name.data = f.snake.data();                        \
  f.record.Name.count = f.snake.size();
  TARN_RECORD_ARRAYS(TARN_FLAT_POINT)
#undef TARN_FLAT_POINT
  return f;
}

}  // namespace

std::string round_trip_differences(const EngineDescriptor& reader, std::string_view text,
                                   const EditableBeatmap& edited) {
  const InputSpan span{reinterpret_cast<const unsigned char*>(text.data()), text.size()};
  OwnedRecord back(capacities_for_input(span), default_record());
  reader.parse(span.data, span.length, &back.map, ParseAllSections | ContinuePastUnknownSections,
               0);
  // normalize() changes what it is called on, so it runs on a clone and the caller's copy stays as
  // edited.
  EditableBeatmap expected = edited.clone();
  expected.normalize();
  const Flattened got = flatten(back.map);
  const Flattened want = flatten(expected.record());
  return compare_records(got.record, got.span(), want.record, want.span(), Views::ByText);
}

// Edits that pick an existing element do nothing when the list is empty (the swap needs two),
// which also keeps the modulo from dividing by zero. One call may therefore leave m unchanged.
void random_edit(EditableBeatmap& m, EditRandom& r) {
  switch (r.between(0, 9)) {
    case 0:
      // The detour through float leaves a double that a float can hold exactly: 9.3 becomes about
      // 9.30000019.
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
      // The shift is at most 500 either way, so a time just under 2e9 ends no higher than
      // 2000000500.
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
        // The + 1 allows the end as a position: with three objects the copy can go to index 0, 1,
        // 2 or 3.
        m.hit_objects.insert(m.hit_objects.begin() +
                                 static_cast<std::ptrdiff_t>(r.next() % (m.hit_objects.size() + 1)),
                             copy);
      }
      break;
    case 5:
      if (m.timing_points.size() >= 2) {
        const std::size_t a = r.next() % m.timing_points.size();
        const std::size_t b = r.next() % m.timing_points.size();
        // Both indexes may be equal, and then nothing changes; otherwise the points may end up out
        // of time order.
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
      // The end is drawn as a distance from the start, so the break does not end before it begins.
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
      // Replaces the whole preset list, while the slider is added to those already there.
      m.velocity_presets = {0.5, 1.25};
      m.set_text(m.fields.BackgroundFile, "bg " + std::to_string(r.next() % 10) + ".png");
      break;
    }
  }
}

}  // namespace tarn::test
