// Slider geometry for Python: paths, object events and end positions as read-only NumPy views of
// the geometry the Beatmap computes once (tarn/geometry.hpp), and the names of their flags and
// event kinds.
#pragma once

#include <pybind11/pybind11.h>

namespace tarn::python {

// Adds slider_path, paths, events and geometry to the module's Beatmap class, and GEOMETRY_FLAGS
// and EVENT_KINDS to the module. Call after bind_beatmap.
void bind_geometry(pybind11::module_& module);

}  // namespace tarn::python
