// An editable copy of a parse result: the record's fields and arrays, owned and mutable, with the
// input it came from, so that the writer (tarn/writer.hpp) can copy every line no edit touched.
//
//   tarn::ParsedBeatmap parsed = tarn::parse_file("map.osu");
//   tarn::EditableBeatmap map = tarn::EditableBeatmap::from(parsed);
//   map.fields.ApproachRate = 9;
//   map.set_text(map.fields.Title, "New title");
//   map.shift_times(25);
//   map.hit_objects.erase(map.hit_objects.begin());
//   std::string text = tarn::write(map);
//
// Layout: `fields` is the engine's record (tarn/engine.h) holding every setting and counter; its
// output-array members are not used (record() fills them in). The arrays are vectors of the
// engine's element records, one per output array, in the same order and with the same names as
// the record's. Slider data stays in the record's shared pools: a hit object whose kind is slider
// names its Slider by SliderIndex, and the Slider its points and segments by FirstPoint and
// FirstSegment; pool entries no object names are ignored, and normalize() rebuilds the pools in
// hit-object order.
//
// Text: every StrView of the copy (settings, HitSample, EdgeSounds, EdgeSets) points into memory
// the copy owns, the input it came from or texts stored with own()/set_text(), and stays valid as
// long as the copy (moving keeps it valid). A view the caller builds by hand must point into
// memory that outlives every use of the copy.
//
// Derived fields: some fields are not written to a line but computed by the reader: a hit
// object's NewCombo and ComboOffset, a circle's EndTime (its Time), a slider's EndTime (0), a
// spinner's position (256, 192), the raise of a spinner's, a hold's and a break's end to its
// start, SliderIndex (the order of sliders), and a changed setting read in single precision
// (ApproachRate, CircleSize...), which holds the nearest float of what was set. The writer writes
// the fields the lines hold; normalize() recomputes the derived ones, so a copy after normalize()
// is exactly what reading the written text gives back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "tarn/beatmap_view.hpp"
#include "tarn/engine.h"
#include "tarn/export.hpp"
#include "tarn/record_table.h"

namespace tarn {

class TARN_API EditableBeatmap {
 public:
  // A record made from scratch: the host defaults (tarn::default_record()), no arrays, no source.
  EditableBeatmap();
  // A copy of a parse result made with the default ParseOptions (every section, the host
  // defaults): the record, its arrays and its input (copied, so the result need not outlive it).
  static EditableBeatmap from(const BeatmapView& parsed);
  // The same from the engine's record as a parse call left it, and the input it was given.
  static EditableBeatmap from(const Beatmap& record, std::span<const unsigned char> input);

  EditableBeatmap(EditableBeatmap&&) noexcept;
  EditableBeatmap& operator=(EditableBeatmap&&) noexcept;
  ~EditableBeatmap();
  // A deep copy: texts the copy owns are copied again, the source is shared (it never changes).
  EditableBeatmap clone() const;

  // Settings and counters; the output-array members are ignored.
  Beatmap fields{};

  // The arrays, named as in the record (breaks, combo_colours, timing_points, hit_objects,
  // sliders, path_segments, control_points, velocity_presets).
#define TARN_EDITABLE_ARRAY(Name, snake, Element, Kind, ELEMENTS) std::vector<Element> snake;
  TARN_RECORD_ARRAYS(TARN_EDITABLE_ARRAY)
#undef TARN_EDITABLE_ARRAY

  // Stores a copy of text and returns a view of it, valid as long as this copy.
  StrView own(std::string_view text);
  void set_text(StrView& field, std::string_view value) { field = own(value); }

  // The record with its arrays pointing into the vectors (valid until a vector changes).
  Beatmap record() const noexcept;

  // The input this copy was made from, and its record as parsed; empty for one made from scratch.
  bool has_source() const noexcept;
  std::span<const unsigned char> source() const noexcept;
  const Beatmap& source_record() const noexcept;

  // Adds ms to every time: timing points, hit objects (start and end), breaks, and PreviewTime
  // when it is not -1 (no preview).
  void shift_times(double ms);
  // Appends a slider object: the slider's FirstPoint/FirstSegment are set to the points and
  // segments appended with it, the object's SliderIndex to the new slider.
  void append_slider(HitObject object, Slider slider, std::span<const ControlPoint> points,
                     std::span<const PathSegment> segments = {});

  // Recomputes the fields the reader derives (see above) and rebuilds the slider pools in
  // hit-object order. Throws WriteError (tarn/writer.hpp) for a slider object without a slider.
  void normalize();

 private:
  struct Source;
  struct Texts;
  std::shared_ptr<const Source> source_;
  std::unique_ptr<Texts> texts_;
};

}  // namespace tarn
