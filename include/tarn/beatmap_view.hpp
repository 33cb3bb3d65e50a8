// A parsed record as the host API shows it: the engine's record, every output array as a span of
// const elements, and the input bytes the record's views point into. It owns nothing: a
// ParsedBeatmap is one that owns its memory, and tarn::Parser hands out BeatmapViews of memory it
// keeps and reuses (see each for how long the view stays valid).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tarn/capacity.hpp"
#include "tarn/engine.h"
#include "tarn/export.hpp"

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
  // In record order (tarn/engine.h).
  // clang-format off
  using Beatmap::FormatVersion;
  using Beatmap::AudioFilename;
  using Beatmap::AudioLeadIn;
  using Beatmap::PreviewTime;
  using Beatmap::Countdown;
  using Beatmap::SampleSet;
  using Beatmap::SampleVolume;
  using Beatmap::StackLeniency;
  using Beatmap::Mode;
  using Beatmap::LetterboxInBreaks;
  using Beatmap::WidescreenStoryboard;
  using Beatmap::EpilepsyWarning;
  using Beatmap::SpecialStyle;
  using Beatmap::UseSkinSprites;
  using Beatmap::SamplesMatchPlaybackRate;
  using Beatmap::CountdownOffset;
  using Beatmap::OverlayPosition;
  using Beatmap::SkinPreference;
  using Beatmap::Bookmarks;
  using Beatmap::DistanceSpacing;
  using Beatmap::BeatDivisor;
  using Beatmap::GridSize;
  using Beatmap::TimelineZoom;
  using Beatmap::Title;
  using Beatmap::TitleUnicode;
  using Beatmap::Artist;
  using Beatmap::ArtistUnicode;
  using Beatmap::Creator;
  using Beatmap::Version;
  using Beatmap::Source;
  using Beatmap::Tags;
  using Beatmap::BeatmapID;
  using Beatmap::BeatmapSetID;
  using Beatmap::HPDrainRate;
  using Beatmap::CircleSize;
  using Beatmap::OverallDifficulty;
  using Beatmap::ApproachRate;
  using Beatmap::SliderMultiplier;
  using Beatmap::SliderTickRate;
  using Beatmap::BackgroundFile;
  using Beatmap::VideoFile;
  using Beatmap::HitObjectFastPathCount;
  using Beatmap::HitObjectGeneralPathCount;
  using Beatmap::ErrorCount;
  using Beatmap::UnhandledEventCount;
  // clang-format on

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
  // The input has a version line or a section header (tarn::looks_like_beatmap).
  bool looks_like_beatmap() const noexcept { return tarn::looks_like_beatmap(input_); }

  std::span<const BreakPeriod> breaks() const noexcept { return span(arrays().Breaks); }
  std::span<const ComboColour> combo_colours() const noexcept {
    return span(arrays().ComboColours);
  }
  std::span<const TimingPoint> timing_points() const noexcept {
    return span(arrays().TimingPoints);
  }
  std::span<const HitObject> hit_objects() const noexcept { return span(arrays().HitObjects); }
  std::span<const Slider> sliders() const noexcept { return span(arrays().Sliders); }
  std::span<const PathSegment> path_segments() const noexcept {
    return span(arrays().PathSegments);
  }
  std::span<const ControlPoint> control_points() const noexcept {
    return span(arrays().ControlPoints);
  }
  std::span<const double> velocity_presets() const noexcept {
    return span(arrays().VelocityPresets);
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

  std::string_view audio_filename() const noexcept { return text(record_.AudioFilename); }
  std::string_view overlay_position() const noexcept { return text(record_.OverlayPosition); }
  std::string_view skin_preference() const noexcept { return text(record_.SkinPreference); }
  std::string_view bookmarks() const noexcept { return text(record_.Bookmarks); }
  std::string_view title() const noexcept { return text(record_.Title); }
  std::string_view title_unicode() const noexcept { return text(record_.TitleUnicode); }
  std::string_view artist() const noexcept { return text(record_.Artist); }
  std::string_view artist_unicode() const noexcept { return text(record_.ArtistUnicode); }
  std::string_view creator() const noexcept { return text(record_.Creator); }
  // The difficulty name ([Metadata] Version), not the format version.
  std::string_view version() const noexcept { return text(record_.Version); }
  std::string_view source() const noexcept { return text(record_.Source); }
  std::string_view tags() const noexcept { return text(record_.Tags); }
  std::string_view background_file() const noexcept { return text(record_.BackgroundFile); }
  std::string_view video_file() const noexcept { return text(record_.VideoFile); }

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

 private:
  friend class Parser;
};

}  // namespace tarn
