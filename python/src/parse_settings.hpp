// The keyword arguments every parse entry point shares, checked once and turned into the host
// API's engine and options.
#pragma once

#include <pybind11/pybind11.h>

#include "tarn/engine.hpp"

namespace tarn::python {

// sections: None (every section), a comma-separated string, or an iterable of names, named as
// the tool names them (tarn/section_names.hpp: case-insensitive, "_", "-" and spaces ignored):
// general, editor, metadata, difficulty, events, timing_points, colours (or colors), hit_objects,
// all.
// Raises TypeError for other types and ValueError naming an unknown section.
ParseOptions parse_options(const pybind11::object& sections);

// backend: None (the best build this processor runs), "avx2" or "scalar". Engines are loaded
// once per backend and shared by every thread. Raises ValueError for another name.
const Engine& engine_for(const pybind11::object& backend);

}  // namespace tarn::python
