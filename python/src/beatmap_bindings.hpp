// The Python Beatmap class: scalar fields as read-only attributes, output arrays as zero-copy
// NumPy views, the view fields (hit samples, edge sounds, edge sets) per element and as offsets
// into the input, and slider point helpers.
#pragma once

#include <pybind11/pybind11.h>

namespace tarn::python {

void bind_beatmap(pybind11::module_& module);

}  // namespace tarn::python
