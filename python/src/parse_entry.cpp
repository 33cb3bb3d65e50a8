#include "parse_entry.hpp"

#include <memory>

#include "batch.hpp"
#include "beatmap_result.hpp"
#include "borrowed_input.hpp"
#include "errors.hpp"
#include "parse_settings.hpp"
#include "tarn/engine.hpp"

namespace py = pybind11;

namespace tarn::python {
namespace {

// The one call of the host's borrowing parse: the result's views point into `bytes`, which the
// caller keeps alive (here: the buffer export held by the BeatmapResult).
ParsedBeatmap parse_caller_bytes(const Engine& engine, std::span<const unsigned char> bytes,
                                 const ParseOptions& options) {
  return engine.parse_borrowed(bytes, options);
}

py::object parse(py::handle source, const py::object& sections, const py::object& backend) {
  const ParseOptions options = parse_options(sections);
  const Engine& engine = engine_for(backend);
  if (std::optional<std::filesystem::path> path = source_path(source)) {
    std::optional<ParsedBeatmap> parsed;
    {
      py::gil_scoped_release unlocked;
      parsed.emplace(engine.parse_file(*path, options));
    }
    return py::cast(BeatmapResult(std::move(*parsed), nullptr, engine, options.flags));
  }
  auto borrowed = std::make_unique<BorrowedInput>(source.ptr());
  std::optional<ParsedBeatmap> parsed;
  {
    py::gil_scoped_release unlocked;
    parsed.emplace(parse_caller_bytes(engine, borrowed->bytes(), options));
  }
  return py::cast(BeatmapResult(std::move(*parsed), std::move(borrowed), engine, options.flags));
}

}  // namespace

std::optional<std::filesystem::path> source_path(py::handle source) {
  PyObject* object = source.ptr();
  // Bytes-like objects first: they are never paths, and this spares them the attribute lookup.
  if (PyBytes_Check(object) || PyByteArray_Check(object) || PyMemoryView_Check(object))
    return std::nullopt;
  const bool path_like =
      PyUnicode_Check(object) || py::hasattr(py::type::handle_of(source), "__fspath__");
  if (!path_like) return std::nullopt;
  // os.fspath, then the file system encoding (undecodable names round-trip through it).
  py::object fspath = py::reinterpret_steal<py::object>(PyOS_FSPath(source.ptr()));
  if (!fspath) throw py::error_already_set();
  if (PyBytes_Check(fspath.ptr())) return std::filesystem::path(fspath.cast<std::string>());
  py::object encoded = py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(fspath.ptr()));
  if (!encoded) throw py::error_already_set();
  const std::string name = encoded.cast<std::string>();
  if (name.find('\0') != std::string::npos)
    throw py::value_error("path contains a NUL byte: " + py::repr(source).cast<std::string>());
  return std::filesystem::path(name);
}

void bind_parse(py::module_& module) {
  // The generated signature would say "object" for every argument: write it out instead.
  py::options options;
  options.disable_function_signatures();
  module.def("parse", &parse, py::arg("source"), py::kw_only(), py::arg("sections") = py::none(),
             py::arg("backend") = py::none(),
             R"doc(parse(source, *, sections=None, backend=None) -> Beatmap

Parse one beatmap and return a Beatmap.

source: a path (str or os.PathLike), read with the GIL released; or the bytes of a beatmap
  (bytes, bytearray, memoryview, mmap, any contiguous buffer), parsed in place with no copy: the
  Beatmap holds a buffer export of them for as long as it (or any of its arrays) lives.
sections: None (every section), or names such as ["general", "metadata", "hit_objects"] or
  "general,metadata". Other sections are skipped; their fields keep their defaults.
backend: None (the AVX2 engine build when this processor runs it, else the scalar build),
  "avx2" or "scalar". Both builds give identical records.

Raises FileNotFoundError, IsADirectoryError or OSError (with errno) for an unreadable path,
TypeError for another kind of source, ValueError for an unknown section or backend, and
tarn.EngineError when no engine library can be loaded. Bad lines never raise: they are counted
in error_count and unhandled_event_count.)doc");
  bind_batch(module);  // with the same options
}

}  // namespace tarn::python
