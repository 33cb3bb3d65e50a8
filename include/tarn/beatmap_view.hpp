// A parsed record as the host API shows it: the engine's record, every output array as a span of
// const elements, and the input bytes the record's views point into. It owns nothing: a
// ParsedBeatmap is one that owns its memory, and tarn::Parser hands out BeatmapViews of memory it
// keeps and reuses (see each for how long the view stays valid).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "tarn/capacity.hpp"
#include "tarn/engine.h"
#include "tarn/export.hpp"
#include "tarn/record_table.h"
#include "tarn/parse_options.hpp"

namespace tarn {

enum class Backend : uint8_t;
class ParsedBeatmap;

// The text of a view.
inline std::string_view text(StrView v) noexcept {
  return {reinterpret_cast<const char*>(v.data), static_cast<std::size_t>(v.length)};
}

// The kind of a hit object: the first of the circle, slider, spinner and hold bits of Type.
enum class ObjectKind : uint8_t { Circle, Slider, Spinner, Hold, None };

inline ObjectKind kind_of(const HitObject& object) noexcept {
  if (object.Type & HitObjectCircle) return ObjectKind::Circle;
  if (object.Type & HitObjectSlider) return ObjectKind::Slider;
  if (object.Type & HitObjectSpinner) return ObjectKind::Spinner;
  if (object.Type & HitObjectHold) return ObjectKind::Hold;
  return ObjectKind::None;  // never stored by the engine
}

// Every field of the engine's record except its output arrays: settings, views and counters, read
// as map->FormatVersion or map.record().Title. The arrays are left out on purpose: their
// pointers are not const, and would let a const ParsedBeatmap be written to; ParsedBeatmap hands
// them out as spans of const elements instead.
class RecordFields : private Beatmap {
 public:
  // In record order (tarn/record_table.h).
#define TARN_USE_FIELD(Name, snake, Kind) using Beatmap::Name;
  TARN_RECORD_SETTINGS(TARN_USE_FIELD)
  TARN_RECORD_COUNTERS(TARN_USE_FIELD)
#undef TARN_USE_FIELD

 private:
  friend class BeatmapView;
};

// The accessors every parsed record has. Copying a view copies the record, not the arrays or the
// input: the copy is valid exactly as long as what it was taken from.
//
// A const view cannot change the record: the arrays are spans of const elements, and record()
// shows every other field of the record but not the arrays' own (writable) pointers.
class BeatmapView {
 public:
  // A view of a temporary result would dangle as soon as the statement ends
  // (`BeatmapView v = tarn::parse_file(path);`): keep the ParsedBeatmap, and view that.
  BeatmapView(ParsedBeatmap&&) = delete;
  BeatmapView(const ParsedBeatmap&&) = delete;
  BeatmapView& operator=(ParsedBeatmap&&) = delete;
  BeatmapView& operator=(const ParsedBeatmap&&) = delete;

  // The record's fields; the arrays are the spans below.
  const RecordFields& record() const noexcept { return record_; }
  const RecordFields* operator->() const noexcept { return &record_; }

  std::span<const unsigned char> input() const noexcept { return input_; }
  Backend backend() const noexcept { return backend_; }
  // The sections and defaults the record was parsed with (what tarn::reported_lines parses its
  // lines again with). The defaults' views point where the caller's did.
  const ParseOptions& parsed_with() const noexcept { return parsed_with_; }
  // The input has a version line or a section header (tarn::looks_like_beatmap).
  bool looks_like_beatmap() const noexcept { return tarn::looks_like_beatmap(input_); }

  // Every output array as a span of its elements: breaks(), combo_colours(), timing_points(),
  // hit_objects(), sliders(), path_segments(), control_points(), velocity_presets().
#define TARN_ARRAY_ACCESSOR(Name, snake, Element, Kind, ELEMENTS) \
  std::span<const Element> snake() const noexcept { return span(arrays().Name); }
  TARN_RECORD_ARRAYS(TARN_ARRAY_ACCESSOR)
#undef TARN_ARRAY_ACCESSOR

  // The setting or counter that a descriptor from tarn::visit_settings or visit_counters names.
  template <typename FieldDescriptor>
  requires std::is_same_v<typename FieldDescriptor::Owner, Beatmap>
  const typename FieldDescriptor::Type& field(FieldDescriptor) const noexcept {
    return FieldDescriptor::of(static_cast<const Beatmap&>(record_));
  }

  // The elements of the array that a descriptor from tarn::visit_arrays names
  // (tarn/record_shape.hpp), for code written once for every array.
  template <typename ArrayDescriptor>
  std::span<const typename ArrayDescriptor::Element> elements(ArrayDescriptor) const noexcept {
    return span(ArrayDescriptor::of(arrays()));
  }

  // The slider of a hit object, or nullptr when it is not a slider.
  const Slider* slider(const HitObject& object) const noexcept {
    const std::span<const Slider> all = sliders();
    return object.SliderIndex >= 0 && static_cast<uint64_t>(object.SliderIndex) < all.size()
               ? &all[static_cast<std::size_t>(object.SliderIndex)]
               : nullptr;
  }
  // A slider's control points and path segments (segments exist only in files of format version
  // 128 and later, for paths with more than one curve type or with a degree).
  std::span<const ControlPoint> points(const Slider& s) const noexcept {
    return control_points().subspan(s.FirstPoint, s.PointCount);
  }
  std::span<const PathSegment> segments(const Slider& s) const noexcept {
    return path_segments().subspan(s.FirstSegment, s.SegmentCount);
  }
  // The points of one segment of a slider (segment.FirstPoint counts from the slider's first).
  std::span<const ControlPoint> points(const Slider& s, const PathSegment& segment) const noexcept {
    return points(s).subspan(segment.FirstPoint, segment.PointCount);
  }

  // Every text field as a string_view: title(), artist(), version() (the difficulty name, not
  // the format version), background_file(), ...
#define TARN_TEXT_ACCESSOR_Text(Name, snake) \
  std::string_view snake() const noexcept { return text(record_.Name); }
#define TARN_TEXT_ACCESSOR(Name, snake, Kind) TARN_TEXT_ACCESSOR_##Kind(Name, snake)
#define TARN_TEXT_ACCESSOR_Int32(Name, snake)
#define TARN_TEXT_ACCESSOR_Int64(Name, snake)
#define TARN_TEXT_ACCESSOR_Bool(Name, snake)
#define TARN_TEXT_ACCESSOR_Double(Name, snake)
#define TARN_TEXT_ACCESSOR_Single(Name, snake)
  TARN_RECORD_SETTINGS(TARN_TEXT_ACCESSOR)
#undef TARN_TEXT_ACCESSOR
#undef TARN_TEXT_ACCESSOR_Text
#undef TARN_TEXT_ACCESSOR_Int32
#undef TARN_TEXT_ACCESSOR_Int64
#undef TARN_TEXT_ACCESSOR_Bool
#undef TARN_TEXT_ACCESSOR_Double
#undef TARN_TEXT_ACCESSOR_Single

 protected:
  BeatmapView() noexcept = default;

  // The engine's whole record (the base of record_), arrays included; only the engine writes it.
  Beatmap& engine_record() noexcept { return record_; }
  const Beatmap& arrays() const noexcept { return record_; }

  template <typename T>
  static std::span<const T> span(const OutArray<T>& a) noexcept {
    return {a.data, static_cast<std::size_t>(a.count)};
  }

  RecordFields record_{};
  std::span<const unsigned char> input_;
  Backend backend_{};
  ParseOptions parsed_with_;

 private:
  friend class Parser;
};

}  // namespace tarn
