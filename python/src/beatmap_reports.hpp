// What a parse result reports about itself: the summary row `tarn scan --jsonl` writes, and the
// lines behind its error counters as `tarn check` reports them.
#pragma once

#include <pybind11/pybind11.h>

#include "beatmap_result.hpp"

namespace tarn::python {

// Metadata and counts under the names of `tarn scan --jsonl`.
pybind11::dict summary(const ParsedBeatmap& map);

// The rejected lines (and the unhandled event lines when asked) as tarn.ReportedLine tuples.
pybind11::list reported_lines_of(const BeatmapResult& result, bool unhandled);

}  // namespace tarn::python
