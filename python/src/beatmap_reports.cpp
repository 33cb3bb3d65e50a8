#include "beatmap_reports.hpp"

#include <string>
#include <vector>

#include "tarn/reported_lines.hpp"
#include "text_decoding.hpp"

namespace py = pybind11;

namespace tarn::python {

// The lines behind error_count (and unhandled_event_count when asked), as `tarn check` reports
// them, judged with the engine and the sections and defaults of the parse. Unhandled event lines
// are looked for only when asked: in a file with a storyboard every storyboard line is one.
py::list reported_lines_of(const BeatmapResult& result, bool unhandled) {
  std::vector<ReportedLine> lines;
  {
    py::gil_scoped_release unlocked;
    lines = reported_lines(result.engine(), result.parsed(),
                           {.rejected = true, .unhandled = unhandled});
  }
  static auto* line_type = new py::object(py::module_::import("tarn._tarn").attr("ReportedLine"));
  py::list out;
  for (const ReportedLine& line : lines) {
    const bool rejected = line.verdict == LineVerdict::Rejected;
    out.append((*line_type)(line.number, std::string(line.section),
                            rejected ? "rejected" : "unhandled", line.count,
                            decode_text(line.text)));
  }
  return out;
}

py::dict summary(const ParsedBeatmap& map) {
  uint64_t circles = 0, sliders = 0, spinners = 0, holds = 0;
  for (const HitObject& object : map.hit_objects()) {
    switch (kind_of(object)) {
      case ObjectKind::Circle:
        ++circles;
        break;
      case ObjectKind::Slider:
        ++sliders;
        break;
      case ObjectKind::Spinner:
        ++spinners;
        break;
      case ObjectKind::Hold:
        ++holds;
        break;
      case ObjectKind::None:
        break;
    }
  }
  const RecordFields& b = map.record();
  py::dict d;
  d["bytes"] = map.input().size();
  d["beatmap"] = map.looks_like_beatmap();
  d["FormatVersion"] = b.FormatVersion;
  d["Title"] = decode_text(map.title());
  d["Artist"] = decode_text(map.artist());
  d["Creator"] = decode_text(map.creator());
  d["Version"] = decode_text(map.version());
  d["BeatmapID"] = b.BeatmapID;
  d["BeatmapSetID"] = b.BeatmapSetID;
  d["Mode"] = b.Mode;
  d["HitObjects"] = map.hit_objects().size();
  d["Circles"] = circles;
  d["Sliders"] = sliders;
  d["Spinners"] = spinners;
  d["Holds"] = holds;
  d["TimingPoints"] = map.timing_points().size();
  d["Breaks"] = map.breaks().size();
  d["ComboColours"] = map.combo_colours().size();
  d["ControlPoints"] = map.control_points().size();
  d["PathSegments"] = map.path_segments().size();
  d["ErrorCount"] = b.ErrorCount;
  d["UnhandledEventCount"] = b.UnhandledEventCount;
  return d;
}

}  // namespace tarn::python
