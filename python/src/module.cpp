// The tarn._tarn extension module: the host library's parse entry points for Python.
#include <pybind11/pybind11.h>

#include "beatmap_bindings.hpp"
#include "errors.hpp"
#include "geometry_arrays.hpp"
#include "parse_entry.hpp"
#include "parse_settings.hpp"
#include "tarn/engine.hpp"

namespace py = pybind11;

PYBIND11_MODULE(_tarn, module) {
  module.doc() = "Tarn's parse entry points over the host library (use the tarn package).";
  // The order matters: errors come first so the exception type exists before anything can raise
  // it, and bind_geometry looks up the Beatmap class that bind_beatmap puts in the module.
  tarn::python::register_errors(module);
  tarn::python::bind_beatmap(module);
  tarn::python::bind_geometry(module);
  tarn::python::bind_parse(module);
  // Holds until the end of this function, so both definitions below show only the signature
  // written in their docstrings.
  py::options options;
  options.disable_function_signatures();
  module.def(
      "engine_info",
      [](const py::object& backend) {
        // Resolves the backend through engine_for, as parse does, so the answer matches what a
        // parse with the same argument would use.
        const tarn::Engine& engine = tarn::python::engine_for(backend);
        py::dict info;
        info["backend"] = std::string(tarn::to_string(engine.backend()));
        info["path"] = engine.path().string();
        return info;
      },
      py::kw_only(), py::arg("backend") = py::none(),
      "engine_info(*, backend=None) -> dict\n\n"
      "The engine build tarn.parse uses for `backend` and the library file it was loaded from.\n"
      "Raises tarn.EngineError when none can be loaded.");
  module.def("cpu_supports_avx2", &tarn::cpu_supports_avx2,
             "cpu_supports_avx2() -> bool\n\n"
             "True when this processor and operating system run the AVX2 engine build.");
}
