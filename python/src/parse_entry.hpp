// tarn.parse and tarn.parse_many: sources to parse results, with the GIL released while files
// are read and the engine runs.
#pragma once

#include <pybind11/pybind11.h>

#include <filesystem>
#include <optional>

namespace tarn::python {

// The file a source names when it is a path (str or os.PathLike); nothing for other objects.
std::optional<std::filesystem::path> source_path(pybind11::handle source);

void bind_parse(pybind11::module_& module);

}  // namespace tarn::python
