#include "beatmap_pickle.hpp"

#include <memory>
#include <optional>

#include "beatmap_result.hpp"
#include "borrowed_input.hpp"
#include "tarn/engine.hpp"

namespace py = pybind11;

namespace tarn::python {
namespace {

// A pickled Beatmap is its input bytes and its section flags; loading parses them again (the
// record holds views into the input, so the bytes are the whole of its state). The engine is the
// default one of the loading process: both builds give the same record, and the loading machine
// may not run the one that parsed.
py::tuple reduce(py::handle self) {
  const BeatmapResult& result = self.cast<const BeatmapResult&>();
  const auto input = result.parsed().input();
  py::bytes bytes(reinterpret_cast<const char*>(input.data()), input.size());
  return py::make_tuple(py::module_::import("tarn._entry").attr("_restore_beatmap"),
                        py::make_tuple(bytes, static_cast<unsigned long long>(result.flags())));
}

py::object restore(const py::bytes& input, unsigned long long flags) {
  ParseOptions options;
  options.flags = static_cast<ParseFlags>(flags);
  const Engine& engine = Engine::shared();
  auto borrowed = std::make_unique<BorrowedInput>(input.ptr());
  std::optional<ParsedBeatmap> parsed;
  {
    py::gil_scoped_release unlocked;  // bytes never change
    parsed.emplace(engine.parse_borrowed(borrowed->bytes(), options));
  }
  return py::cast(BeatmapResult(std::move(*parsed), std::move(borrowed), engine, options.flags));
}

}  // namespace

void bind_pickle(py::module_& module) {
  auto cls = py::reinterpret_borrow<py::class_<BeatmapResult>>(module.attr("Beatmap"));
  cls.def("__reduce__", &reduce,
          "Pickles as the input bytes and the sections asked for; loading parses them again.");
  module.def("_restore_beatmap", &restore, py::arg("input"), py::arg("flags"),
             "Parses a pickled Beatmap's input again (used by pickle).");
}

}  // namespace tarn::python
