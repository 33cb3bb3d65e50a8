// What a parse result reports about itself: the summary row `tarn scan --jsonl` writes, the kinds
// of its hit objects, and the lines behind its error counters as `tarn check` reports them.
#pragma once

#include <pybind11/pybind11.h>

#include "beatmap_result.hpp"

namespace tarn::python {

// The summary row of tarn/summary.hpp, flat, under the names of `tarn scan --jsonl`.
pybind11::dict summary(const ParsedBeatmap& map);

// The module's SUMMARY_FIELDS (the row's names and pandas dtypes, in order), OBJECT_KINDS and
// object_kinds(beatmap), the kind column of the hit objects.
void bind_reports(pybind11::module_& module);

// The rejected lines (and the unhandled event lines when asked) as tarn.ReportedLine tuples.
pybind11::list reported_lines_of(const BeatmapResult& result, bool unhandled);

}  // namespace tarn::python
