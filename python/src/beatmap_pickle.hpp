// Pickling of tarn.Beatmap, so that results cross process boundaries (multiprocessing, Dask).
#pragma once

#include <pybind11/pybind11.h>

namespace tarn::python {

// Adds Beatmap.__reduce__ and the function it names; after bind_beatmap.
void bind_pickle(pybind11::module_& module);

}  // namespace tarn::python
