#include "parse_entry.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include "batch.hpp"
#include "beatmap_result.hpp"
#include "borrowed_input.hpp"
#include "errors.hpp"
#include "parse_settings.hpp"
#include "tarn/buffer.hpp"
#include "tarn/engine.hpp"

namespace py = pybind11;

namespace tarn::python {
namespace {

// A str that holds a map rather than names one: it has a line break, or starts with the format's
// version line (after a byte-order mark). No file name of a beatmap has either. Asked of the str
// itself, since a path may hold surrogate escapes that have no UTF-8 form.
bool looks_like_beatmap_text(PyObject* text) {
  const Py_ssize_t n = PyUnicode_GetLength(text);
  if (PyUnicode_FindChar(text, '\n', 0, n, 1) >= 0 || PyUnicode_FindChar(text, '\r', 0, n, 1) >= 0)
    return true;
  const Py_ssize_t start = n > 0 && PyUnicode_ReadChar(text, 0) == 0xFEFF ? 1 : 0;
  py::str version("osu file format v");
  return PyUnicode_Tailmatch(text, version.ptr(), start, n, -1) == 1;
}

// Bytes that name a file instead of holding one (b"song.osu") would parse as an empty map:
// warn, since the result is still a valid parse of those bytes.
void warn_if_path_like(std::span<const unsigned char> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.empty() || text.size() > 4096 || text.find_first_of("\r\n") != std::string_view::npos)
    return;
  std::string lower(text.substr(text.size() - std::min<std::size_t>(4, text.size())));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != ".osu" && text.find('/') == std::string_view::npos) return;
  // A name has no control bytes; bytes of some other kind usually do.
  for (unsigned char c : bytes)
    if (c < 0x20 || c == 0x7F) return;
  if (PyErr_WarnEx(PyExc_UserWarning,
                   "tarn.parse was given bytes that look like a file name, not a beatmap; pass "
                   "a str or os.PathLike to read the file",
                   2) != 0)
    throw py::error_already_set();
}

// The one call of the host's borrowing parse: the result's views point into `bytes`, which the
// caller keeps alive (here: the buffer export held by the BeatmapResult).
ParsedBeatmap parse_caller_bytes(const Engine& engine, std::span<const unsigned char> bytes,
                                 const ParseOptions& options) {
  return engine.parse_borrowed(bytes, options);
}

py::object parse(py::handle source, const py::object& sections, const py::object& backend,
                 bool mmap) {
  const ParseOptions options = parse_options(sections);
  const Engine& engine = engine_for(backend);
  if (std::optional<std::filesystem::path> path = source_path(source)) {
    std::optional<ParsedBeatmap> parsed;
    {
      py::gil_scoped_release unlocked;
      // Read into memory of our own unless a mapping is asked for: a mapped file that shrinks
      // while its Beatmap lives would fault on the next read of a text view, killing the
      // interpreter, and Python code cannot be told to leave its files alone.
      parsed.emplace(mmap ? engine.parse_file(*path, options)
                          : engine.parse(Buffer::read_file(*path), options));
    }
    return py::cast(BeatmapResult(std::move(*parsed), nullptr, engine, options.flags));
  }
  auto borrowed = std::make_unique<BorrowedInput>(source.ptr());
  warn_if_path_like(borrowed->bytes());
  std::optional<ParsedBeatmap> parsed;
  if (borrowed->writable()) {
    // Another Python thread may write to a bytearray (or a writable mmap or array) at any time
    // it holds the GIL: the engine reads it with the GIL kept, so nothing changes mid-parse.
    parsed.emplace(parse_caller_bytes(engine, borrowed->bytes(), options));
  } else {
    py::gil_scoped_release unlocked;
    parsed.emplace(parse_caller_bytes(engine, borrowed->bytes(), options));
  }
  return py::cast(BeatmapResult(std::move(*parsed), std::move(borrowed), engine, options.flags));
}

py::object parse_text(const py::str& text, const py::object& sections, const py::object& backend) {
  // Surrogate escapes give back the bytes a str decoded with them came from.
  py::object bytes = py::reinterpret_steal<py::object>(
      PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape"));
  if (!bytes) throw py::error_already_set();
  return parse(bytes, sections, backend, false);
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
  if (PyUnicode_Check(object) && looks_like_beatmap_text(object))
    throw py::type_error(
        "source is a str holding beatmap text, not a path: pass its bytes (text.encode()) or "
        "call tarn.parse_text(text)");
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
             py::arg("backend") = py::none(), py::arg("mmap") = false,
             R"doc(parse(source, *, sections=None, backend=None, mmap=False)
--

Parse one beatmap and return a Beatmap.

source: a path (str or os.PathLike), read into memory with the GIL released; or the bytes of a
  beatmap (bytes, bytearray, memoryview, mmap, any contiguous buffer), parsed in place with no
  copy: the Beatmap holds a buffer export of them for as long as it (or any of its arrays)
  lives. Read-only bytes are parsed with the GIL released; writable ones (bytearray, a writable
  mmap) with the GIL held, so that no other thread changes them mid-parse. A str holding beatmap
  text (a line break, or the version line at its start) raises TypeError: pass its bytes or use
  tarn.parse_text. Bytes that look like a file name (b"song.osu") give a UserWarning.
sections: None (every section), or names such as ["general", "metadata", "hit_objects"] or
  "general,metadata". Other sections are skipped; their fields keep their defaults.
backend: None (the TARN_BACKEND environment variable when set, else the AVX2 engine build when
  this processor runs it, else the scalar build), "avx2" or "scalar". Both builds give identical
  records.
mmap: map a path of 8 MiB or more instead of reading it (faster for very large files). The file
  must then not shrink while the Beatmap lives: reading a truncated mapping kills the process.

Raises FileNotFoundError, IsADirectoryError or OSError (with errno) for an unreadable path,
TypeError for another kind of source, ValueError for an unknown section or backend, and
tarn.EngineError when no engine library can be loaded. Bad lines never raise: they are counted
in error_count and unhandled_event_count.)doc");
  module.def("parse_text", &parse_text, py::arg("text"), py::kw_only(),
             py::arg("sections") = py::none(), py::arg("backend") = py::none(),
             R"doc(parse_text(text, *, sections=None, backend=None)
--

Parse beatmap text given as a str (encoded as UTF-8, surrogate escapes back to their bytes);
the same as tarn.parse(text.encode(), ...).)doc");
  bind_batch(module);  // with the same options
}

}  // namespace tarn::python
