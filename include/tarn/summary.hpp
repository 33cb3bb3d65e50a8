// A parsed file in brief: its hit objects by kind, and the one summary row every face writes per
// file (`tarn scan --jsonl`, the counts of `tarn check --json`, Python's Beatmap.summary() and
// summary_frame columns). The row's fields, their names and their order are listed once, in the
// visitors below; each face writes what they visit.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tarn/beatmap_view.hpp"
#include "tarn/export.hpp"

namespace tarn {

// The name of a kind as the faces write it: "circle", "slider", "spinner", "hold", "none".
constexpr std::string_view to_string(ObjectKind kind) noexcept {
  constexpr std::string_view names[] = {"circle", "slider", "spinner", "hold", "none"};
  return names[static_cast<unsigned>(kind)];
}

// Hit objects by kind_of.
struct KindCounts {
  uint64_t circles = 0, sliders = 0, spinners = 0, holds = 0;
};
TARN_API KindCounts count_kinds(std::span<const HitObject> objects) noexcept;

// kind_of of each object, into `out` (at least objects.size() elements): the kind column of a
// table of hit objects.
TARN_API void object_kinds(std::span<const HitObject> objects, ObjectKind* out) noexcept;

struct Summary {
  // The file.
  uint64_t bytes = 0;
  bool beatmap = false;  // looks_like_beatmap()
  // Metadata. The texts are views into the input.
  int32_t format_version = 0;
  std::string_view title, artist, creator, version;
  int64_t beatmap_id = 0, beatmap_set_id = 0;
  int32_t mode = 0;
  // Counts: array sizes, hit objects by kind, the counters of rejected and unhandled lines.
  uint64_t hit_objects = 0;
  KindCounts kinds;
  uint64_t timing_points = 0, breaks = 0, combo_colours = 0, control_points = 0, path_segments = 0;
  uint32_t error_count = 0, unhandled_event_count = 0;
};
// Valid as long as the input bytes of `map` are.
TARN_API Summary summarize(const BeatmapView& map) noexcept;

// The row's fields in order, under their names, as visit(name, value): value is an integer
// (uint64_t, uint32_t, int64_t, int32_t), a bool or a std::string_view. The three groups are the
// three parts of a row: the file, its metadata and its counts (`tarn scan --jsonl` nests the last
// two under "metadata" and "counts"; Python's row is flat).
template <typename Visit>
void visit_summary_file(const Summary& s, Visit&& visit) {
  visit("bytes", s.bytes);
  visit("beatmap", s.beatmap);
}
template <typename Visit>
void visit_summary_metadata(const Summary& s, Visit&& visit) {
  visit("FormatVersion", s.format_version);
  visit("Title", s.title);
  visit("Artist", s.artist);
  visit("Creator", s.creator);
  visit("Version", s.version);
  visit("BeatmapID", s.beatmap_id);
  visit("BeatmapSetID", s.beatmap_set_id);
  visit("Mode", s.mode);
}
template <typename Visit>
void visit_summary_counts(const Summary& s, Visit&& visit) {
  visit("HitObjects", s.hit_objects);
  visit("Circles", s.kinds.circles);
  visit("Sliders", s.kinds.sliders);
  visit("Spinners", s.kinds.spinners);
  visit("Holds", s.kinds.holds);
  visit("TimingPoints", s.timing_points);
  visit("Breaks", s.breaks);
  visit("ComboColours", s.combo_colours);
  visit("ControlPoints", s.control_points);
  visit("PathSegments", s.path_segments);
  visit("ErrorCount", s.error_count);
  visit("UnhandledEventCount", s.unhandled_event_count);
}
template <typename Visit>
void visit_summary(const Summary& s, Visit&& visit) {
  visit_summary_file(s, visit);
  visit_summary_metadata(s, visit);
  visit_summary_counts(s, visit);
}

}  // namespace tarn
