// tarn check --json: one JSON object per file, on one line of its own.
//
//   {"path": ..., "bytes": N, "beatmap": true, "FormatVersion": 14,
//    "counts": {"HitObjects": ..., "Circles": ..., "Sliders": ..., "Spinners": ..., "Holds": ...,
//               "TimingPoints": ..., "Breaks": ..., "ComboColours": ..., "ControlPoints": ...,
//               "PathSegments": ..., "ErrorCount": ..., "UnhandledEventCount": ...},
//    "lines": [{"number": 3, "section": "[Colours]", "kind": "rejected", "count": 1,
//               "text": "Combo1: 1,2"}, ...]}
//   {"path": ..., "error": "..."}                 for a file that could not be read
//
// "bytes", "beatmap" and "counts" are those of a `tarn scan --jsonl` line (tarn/summary.hpp).
// "lines" holds the rejected lines, and the unhandled event lines when they were asked for, in
// input order. Texts that are not valid UTF-8 are written as {"text": ..., "hex": ...}.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tarn/tarn.hpp"

namespace tarn::tool {

// One file's object, written as the lines are found: the head on construction, each line as it
// comes, the end by finish(). Nothing is held but the stream.
class CheckJsonWriter {
 public:
  CheckJsonWriter(std::ostream& out, const std::string& path, const BeatmapView& map);
  void line(const ReportedLine& line);
  void finish();

 private:
  std::ostream& out_;
  bool first_ = true;
};
void write_check_json_error(std::ostream& out, const std::string& path, const std::string& error);

}  // namespace tarn::tool
