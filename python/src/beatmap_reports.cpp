#include "beatmap_reports.hpp"

#include <pybind11/numpy.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tarn/reported_lines.hpp"
#include "tarn/summary.hpp"
#include "text_decoding.hpp"

namespace py = pybind11;

namespace tarn::python {

// The lines behind error_count (and unhandled_event_count when asked), as `tarn check` reports
// them, judged with the engine and the sections and defaults of the parse. Unhandled event lines
// are looked for only when asked: in a file with a storyboard every storyboard line is one.
py::list reported_lines_of(const BeatmapResult& result, bool unhandled) {
  std::vector<ReportedLine> lines;
  {
    py::gil_scoped_release unlocked;
    lines = reported_lines(result.engine(), result.parsed(),
                           {.rejected = true, .unhandled = unhandled});
  }
  static auto* line_type = new py::object(py::module_::import("tarn._tarn").attr("ReportedLine"));
  py::list out;
  for (const ReportedLine& line : lines) {
    const bool rejected = line.verdict == LineVerdict::Rejected;
    out.append((*line_type)(line.number, std::string(line.section),
                            rejected ? "rejected" : "unhandled", line.count,
                            decode_text(line.text)));
  }
  return out;
}

namespace {

template <typename Value>
py::object python_value(const Value& value) {
  if constexpr (std::is_same_v<Value, std::string_view>) {
    return decode_text(value);
  } else {
    return py::cast(value);
  }
}

// The pandas dtype of a column of summary values: nullable, so that the row of an unreadable
// file holds <NA> where it has no value.
template <typename Value>
const char* column_dtype() {
  if constexpr (std::is_same_v<Value, std::string_view>) return "object";
  if constexpr (std::is_same_v<Value, bool>) return "boolean";
  return "Int64";
}

}  // namespace

py::dict summary(const ParsedBeatmap& map) {
  py::dict d;
  visit_summary(summarize(map),
                [&](const char* name, const auto& value) { d[name] = python_value(value); });
  return d;
}

py::array kind_column(const ParsedBeatmap& map) {
  const auto objects = map.hit_objects();
  py::array_t<uint8_t> kinds(static_cast<py::ssize_t>(objects.size()));
  static_assert(sizeof(ObjectKind) == sizeof(uint8_t));
  tarn::object_kinds(objects, reinterpret_cast<ObjectKind*>(kinds.mutable_data()));
  return kinds;
}

void bind_reports(py::module_& module) {
  py::list fields;
  visit_summary(Summary{}, [&](const char* name, const auto& value) {
    fields.append(py::make_tuple(name, column_dtype<std::decay_t<decltype(value)>>()));
  });
  module.attr("SUMMARY_FIELDS") = py::tuple(fields);
  py::tuple kinds(5);
  for (unsigned k = 0; k < 5; ++k) kinds[k] = py::str(std::string(to_string(ObjectKind(k))));
  module.attr("OBJECT_KINDS") = kinds;
  module.def(
      "object_kinds", [](const BeatmapResult& beatmap) { return kind_column(beatmap.parsed()); },
      py::arg("beatmap"),
      "The kind of each hit object as a uint8 array of indices into OBJECT_KINDS (the first of "
      "the circle, slider, spinner and hold bits of Type; \"none\" when no bit is set).");
  module.def(
      "kinds_of_types",
      [](py::array_t<int32_t, py::array::c_style | py::array::forcecast> types) {
        std::vector<HitObject> objects(static_cast<std::size_t>(types.size()), HitObject{});
        for (std::size_t i = 0; i < objects.size(); ++i) objects[i].Type = types.data()[i];
        py::array_t<uint8_t> kinds(static_cast<py::ssize_t>(objects.size()));
        tarn::object_kinds(objects, reinterpret_cast<ObjectKind*>(kinds.mutable_data()));
        return kinds;
      },
      py::arg("types"),
      "The kind of hit objects of these Type values, as object_kinds gives it.");
}

}  // namespace tarn::python
