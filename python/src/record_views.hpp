// Views of a parse result for Python: the output arrays and slider points as read-only NumPy
// views owned by the Python Beatmap, and the view fields as offsets into the input.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <span>
#include <string_view>

#include "beatmap_result.hpp"

namespace tarn::python {

// The output array `name` (or "derived") as a read-only view owned by `owner`; ValueError for an
// unknown name.
pybind11::array array_view(const BeatmapResult& result, std::string_view name,
                           pybind11::handle owner);

// The derived timing values (one element per hit object) as a read-only view owned by `owner`,
// computed on the first call (without the GIL) and kept by the result.
pybind11::array derived_view(const BeatmapResult& result, pybind11::handle owner);

// Packed combo colours as an (n, 3) uint8 view (red, green, blue) owned by `owner`.
pybind11::array colour_view(std::span<const uint32_t> colours, pybind11::handle owner);

// A run of control points as an (n, 2) float32 view owned by `owner`.
pybind11::array point_view(std::span<const ControlPoint> points, pybind11::handle owner);

// (points, starts): every slider's control points as one (N, 2) float32 array and the start of
// each slider's run (n + 1 values, the last one N).
pybind11::tuple all_slider_points(const ParsedBeatmap& map, pybind11::handle owner);

// (offsets, lengths) of the view field `name` ("hit_sample", "edge_sounds", "edge_sets") over
// all elements, as int64 arrays; an offset is -1 where the view holds no bytes.
pybind11::tuple text_spans(const ParsedBeatmap& map, std::string_view name);

}  // namespace tarn::python
