/*
 * Turns one parse result into a Python class, driven by two tables: the record's fields and the
 * output array names each feed a loop that adds read-only properties. Scalars and texts are copied
 * out of the record by byte offset and converted by kind, while arrays go out as views that take
 * the Python object itself as base. That is why some lambdas receive a py::handle and others a
 * plain BeatmapResult reference. Texts held by single hit objects or sliders are reached through a
 * checked index. The tables are published at the end as module constants, so Python code can walk
 * the same names.
 */
#include "beatmap_bindings.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>
#include <string>
#include <vector>

#include "beatmap_reports.hpp"
#include "beatmap_result.hpp"
#include "record_arrays.hpp"
#include "record_fields.hpp"
#include "record_views.hpp"
#include "tarn/derived.hpp"
#include "tarn/engine.hpp"
#include "tarn/single_decimal.hpp"
#include "text_decoding.hpp"

namespace py = pybind11;

namespace tarn::python {
namespace {

// Copies a T out of the record at the field's byte offset. Nothing here checks that T is the type
// stored there, so the caller must choose it from field.kind; a wrong T reads neighbouring bytes
// or half a value.
template <typename T>
T read_field(const Beatmap& record, const RecordField& field) {
  T value;
  // Copying bytes avoids forming a T pointer from a computed address, which would bring aliasing
  // and alignment rules into play.
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + field.offset, sizeof value);
  return value;
}

// Converts one field to a new Python object, with the kind deciding which C++ type is read. The
// attributes and to_dict both go through here, so they give equal values for a field.
py::object field_value(const Beatmap& record, const RecordField& field) {
  switch (field.kind) {
    case FieldKind::Int32:
      return py::int_(read_field<int32_t>(record, field));
    case FieldKind::Int64:
      return py::int_(read_field<int64_t>(record, field));
    case FieldKind::UInt32:
      return py::int_(read_field<uint32_t>(record, field));
    case FieldKind::Double:
      return py::float_(read_field<double>(record, field));
    // A Single is held in the record as a double widened from a float, so it is read as eight
    // bytes and not four. Passing the double on directly would show the widening: a stored 5.3f
    // would print as 5.300000190734863, where this gives 5.3.
    case FieldKind::Single:
      return py::float_(shortest_decimal_of_widened(read_field<double>(record, field)));
    case FieldKind::Bool:
      return py::bool_(read_field<bool>(record, field));
    case FieldKind::Text:
      return decode_text(text(read_field<StrView>(record, field)));
    default:  // no setting or counter has another kind
      break;
  }
  // Reached only through the default case; a new kind added to the table without a case above
  // would show up in Python as None.
  return py::none();
}

// Looks a text field up by its Python name. The kind is tested along with the name because raw()
// reads a StrView at the returned offset, and a number's bytes taken as a pointer and length would
// send it to arbitrary memory. The reference points into the static table, so it outlives the
// call.
const RecordField& text_field(std::string_view name) {
  for (const RecordField& field : kRecordFields)
    if (field.python_name == name && field.kind == FieldKind::Text) return field;
  // The list of valid names is built only once the lookup has failed, for the message; the comma
  // goes in front of every name but the first.
  std::string known;
  for (const RecordField& field : kRecordFields)
    if (field.kind == FieldKind::Text) {
      if (!known.empty()) known += ", ";
      known += field.python_name;
    }
  throw py::value_error("'" + std::string(name) + "' is not a text field (text fields: " + known +
                        ")");
}

// Python-style index (negative counts from the end) into `count` elements.
std::size_t element_index(py::ssize_t index, std::size_t count, const char* what) {
  // The count is made signed before comparing, since -n on an unsigned count would wrap to a huge
  // number. With 5 elements, -1 becomes 4 and -5 becomes 0, while 5 and -6 raise IndexError; with
  // none, n is 0 and every index is refused.
  const py::ssize_t n = static_cast<py::ssize_t>(count);
  if (index < -n || index >= n)
    throw py::index_error(std::string(what) + " index " + std::to_string(index) +
                          " out of range (" + std::to_string(count) + " " + what + "s)");
  return static_cast<std::size_t>(index < 0 ? index + n : index);
}

// Gives a copy in either form, so unlike the array views the result does not depend on the Beatmap
// staying alive. Ill-formed text is kept exactly only with raw.
py::object view_text(StrView view, bool raw) {
  if (raw) return py::bytes(reinterpret_cast<const char*>(view.data), view.length);
  return decode_text(text(view));
}

}  // namespace

// Must run before bind_pickle and bind_editable, which fetch the class back through
// module.attr("Beatmap") to add their methods to it.
void bind_beatmap(py::module_& module) {
  py::class_<BeatmapResult> cls(module, "Beatmap", R"doc(
A parsed beatmap: the engine's record and every output array, made by tarn.parse.

Scalar fields are read-only attributes under Python names (format_version, title, circle_size,
error_count, ...; tarn.RECORD_FIELDS maps each to its record name). Text fields are str: valid
UTF-8 is decoded as it is and every ill-formed run becomes one U+FFFD, as
bytes.decode("utf-8", "replace") does (and `tarn dump`), so decoding never raises; raw(name)
gives the exact bytes. Single-precision fields (circle_size, stack_leniency, ...) are the
shortest decimal that reads back as the stored float: 5.3, not 5.300000190734863.

Arrays (hit_objects, sliders, control_points, path_segments, timing_points, breaks,
combo_colours, velocity_presets) are read-only NumPy views of the record's own memory, with no
copy. Each array's base is this Beatmap, which holds the input the record's text views point
into, so an array stays valid after every other reference is gone. Field names in the dtypes are
the record's (Time, EndTime, SliderIndex, ...). A hit object's HitSample and a slider's
EdgeSounds and EdgeSets are given by hit_sample(i), edge_sounds(i), edge_sets(i) and, for bulk
work, text_spans(name).

derived holds what each hit object's timing and combo come to (beat length, slider velocity,
slider end time, combo number and colour, ...): computed from the record on first use, then kept.

When parsed from a bytearray, memoryview or mmap, the Beatmap keeps a buffer export of it: the
bytearray cannot be resized nor the mmap closed while the Beatmap lives. Do not change the bytes
meanwhile; text read afterwards would show the change.)doc");

  // One property per table entry, so a field added to kRecordFields appears as an attribute, in
  // to_dict and in RECORD_FIELDS without a change here.
  for (const RecordField& field : kRecordFields) {
    const std::string doc =
        std::string("The record's ") + std::string(field.record_name) +
        (field.kind == FieldKind::Text
             ? " (str; raw(\"" + std::string(field.python_name) + "\") gives the bytes)."
             : ".");
    // The field is captured by value: the getter runs long after this loop has ended.
    cls.def_property_readonly(
        std::string(field.python_name).c_str(),
        [field](const BeatmapResult& self) { return field_value(self.record(), field); },
        doc.c_str());
  }

  for (std::string_view name : kArrayNames) {
    // An owned string serves twice: it gives the null-terminated name that pybind11 wants, which a
    // string_view does not promise, and the getter keeps its own copy.
    const std::string key(name);
    // The getter takes the handle because the view needs the Python object as its base; from a
    // BeatmapResult reference alone there would be nothing to hold a reference to.
    cls.def_property_readonly(
        key.c_str(),
        [key](py::handle self) { return array_view(self.cast<const BeatmapResult&>(), key, self); },
        ("The " + key + " array: a read-only structured NumPy view of the record, no copy.")
            .c_str());
  }

  cls.def_property_readonly(
      "derived",
      [](py::handle self) { return derived_view(self.cast<const BeatmapResult&>(), self); },
      R"doc(The derived timing values, one element per hit object (element i for hit_objects[i]).

A read-only structured NumPy array with the fields of the C++ DerivedObject record, at its
offsets (itemsize 64): TimingPointIndex, UninheritedPointIndex (int32, -1 for none), BeatLength,
SliderVelocity, SlideDuration, EndTime (float64), ComboIndex, ComboColourIndex (int64),
ComboNumber (int32), Flags (uint16), Kiai (uint8), Padding (always 0). Computed once, on first
use, with the GIL released, into memory this Beatmap owns (its base). A value the inputs cannot
decide (no uninherited timing point, an unusable beat length or slider multiplier) is NaN and
Flags tells why: test it against tarn.DERIVED_FLAGS. `tarn dump --derived` prints the same.)doc");

  cls.def(
         "array",
         [](py::handle self, std::string_view name) {
           return array_view(self.cast<const BeatmapResult&>(), name, self);
         },
         py::arg("name"),
         "The output array called `name` (\"hit_objects\", \"sliders\", ..., or \"derived\") as a\n"
         "read-only view.")
      .def_property_readonly(
          "input",
          [](py::handle self) {
            const auto bytes = self.cast<const BeatmapResult&>().parsed().input();
            // Allocated once and deliberately left undestroyed: a plain static would drop its
            // Python reference at process exit, when the interpreter may already be gone.
            static auto* uint8 = new py::dtype("u1");
            py::array view = read_only_view(*uint8, bytes.data(), bytes.size(), 1, self);
            // The memoryview holds the array and the array holds this Beatmap, so the bytes
            // outlive other references to either. PyMemoryView_FromObject returns a new reference,
            // hence steal; borrowing it would leak one.
            return py::reinterpret_steal<py::object>(PyMemoryView_FromObject(view.ptr()));
          },
          "The input bytes the text views point into, as a read-only memoryview (no copy).")
      .def_property_readonly(
          "backend",
          [](const BeatmapResult& self) { return std::string(to_string(self.parsed().backend())); },
          "The engine build that parsed this beatmap: \"avx2\" or \"scalar\".")
      .def(
          "raw",
          [](const BeatmapResult& self, std::string_view name) {
            // text_field raises ValueError for an unknown or non-text name before anything is
            // read, which is what allows reading a StrView here.
            const StrView v = read_field<StrView>(self.record(), text_field(name));
            return py::bytes(reinterpret_cast<const char*>(v.data), v.length);
          },
          py::arg("name"), "The exact bytes of a text field, e.g. raw(\"title\").")
      .def(
          "hit_sample",
          [](const BeatmapResult& self, py::ssize_t i, bool raw) {
            // element_index raises before the subscript is evaluated, as the span's own operator[]
            // does no bounds check that can be relied on.
            const auto objects = self.parsed().hit_objects();
            return view_text(objects[element_index(i, objects.size(), "hit object")].HitSample,
                             raw);
          },
          py::arg("index"), py::kw_only(), py::arg("raw") = false,
          "The hit sample text of hit object `index` (str; bytes with raw=True).")
      .def(
          "edge_sounds",
          [](const BeatmapResult& self, py::ssize_t i, bool raw) {
            // The index counts sliders, not hit objects: a map of three circles followed by one
            // slider has that slider at 0.
            const auto sliders = self.parsed().sliders();
            return view_text(sliders[element_index(i, sliders.size(), "slider")].EdgeSounds, raw);
          },
          py::arg("index"), py::kw_only(), py::arg("raw") = false,
          "The edge sounds text of slider `index` (str; bytes with raw=True).")
      .def(
          "edge_sets",
          [](const BeatmapResult& self, py::ssize_t i, bool raw) {
            const auto sliders = self.parsed().sliders();
            return view_text(sliders[element_index(i, sliders.size(), "slider")].EdgeSets, raw);
          },
          py::arg("index"), py::kw_only(), py::arg("raw") = false,
          "The edge sets text of slider `index` (str; bytes with raw=True).")
      .def(
          "text_spans",
          [](const BeatmapResult& self, std::string_view name) {
            return text_spans(self.parsed(), name);
          },
          py::arg("name"),
          "Offsets into `input` and lengths of a view field over all elements, as two int64 "
          "arrays:\n\"hit_sample\" (one per hit object), \"edge_sounds\" or \"edge_sets\" (one "
          "per slider).\nAn offset is -1 where the view holds no bytes.")
      .def(
          "slider_points",
          [](py::handle self, py::ssize_t i) {
            // The span covers only this slider's run of points, and passing self as base keeps
            // their memory alive for as long as the view exists.
            const ParsedBeatmap& map = self.cast<const BeatmapResult&>().parsed();
            const auto sliders = map.sliders();
            return point_view(map.points(sliders[element_index(i, sliders.size(), "slider")]),
                              self);
          },
          py::arg("index"),
          "The control points of slider `index` as an (n, 2) float32 view (X, Y), no copy.")
      .def(
          "all_slider_points",
          [](py::handle self) {
            return all_slider_points(self.cast<const BeatmapResult&>().parsed(), self);
          },
          "Every slider's control points as one (N, 2) float32 array and the int64 start of each\n"
          "slider's run (n + 1 values, the last one N): np.split(points, starts[1:-1]) gives one\n"
          "array per slider without a loop.")
      .def(
          "rejected_lines",
          [](const BeatmapResult& self, bool unhandled) {
            // Takes the whole result and not just parsed(), because the lines are judged again
            // with the engine kept beside it.
            return reported_lines_of(self, unhandled);
          },
          py::kw_only(), py::arg("unhandled") = false,
          "The lines the engine rejected, in input order, as `tarn check` reports them: a list of\n"
          "ReportedLine(number, section, verdict, count, text), number 1-based, section the\n"
          "header (\"[HitObjects]\"), verdict \"rejected\", count what the line adds to\n"
          "error_count, text the line (decoded as the text fields are). With unhandled=True the\n"
          "event lines behind unhandled_event_count come too, with verdict \"unhandled\".")
      .def(
          "summary", [](const BeatmapResult& self) { return summary(self.parsed()); },
          "Metadata and counts under the names `tarn scan --jsonl` uses (one summary_frame row).")
      .def(
          "to_dict",
          [](const BeatmapResult& self) {
            // Every call builds a new dict with freshly converted values, so changing it leaves
            // the Beatmap as it was.
            py::dict d;
            for (const RecordField& field : kRecordFields)
              d[py::str(std::string(field.python_name))] = field_value(self.record(), field);
            return d;
          },
          "Every scalar field as a dict under its Python name.")
      .def(
          "frame",
          [](py::handle self, std::string_view name, const py::object& derived) {
            // Imported when called, so loading this extension does not pull in tarn._frames; later
            // calls find it in sys.modules.
            return py::module_::import("tarn._frames")
                .attr("array_frame")(self, name, py::arg("derived") = derived);
          },
          py::arg("name"), py::kw_only(), py::arg("derived") = false,
          "The output array `name` (or \"derived\") as a pandas DataFrame (columns as in the "
          "dtype;\n"
          "combo colours as R, G, B; hit objects with a Kind column; derived without Padding).\n"
          "Single-precision values as their shortest decimal; 0/1 bytes as bool. For "
          "hit_objects,\n"
          "derived=True (or a list of names) joins the derived columns: EndTime the real end,\n"
          "ComboNumber, ComboColourIndex, ...")
      .def("__repr__", [](const BeatmapResult& self) {
        // Python's repr puts the names in quotes and escapes control characters, so a title with a
        // line break still prints on one line and an empty one shows as ''.
        const ParsedBeatmap& map = self.parsed();
        return "<tarn.Beatmap " + py::repr(decode_text(map.artist())).cast<std::string>() + " - " +
               py::repr(decode_text(map.title())).cast<std::string>() + " [" +
               py::repr(decode_text(map.version())).cast<std::string>() + "], format v" +
               std::to_string(map->FormatVersion) + ", " +
               std::to_string(map.hit_objects().size()) + " hit objects, " +
               std::to_string(map->ErrorCount) + " rejected lines>";
      });

  // The field order must match the positional call in reported_lines_of, which fetches this type
  // on its first use and keeps it. Setting the module to tarn makes pickle look the type up as
  // tarn.ReportedLine.
  module.attr("ReportedLine") =
      py::module_::import("collections")
          .attr("namedtuple")("ReportedLine",
                              py::make_tuple("number", "section", "verdict", "count", "text"),
                              py::arg("module") = "tarn");
  module.attr("ReportedLine").attr("__doc__") =
      "A line behind a counter of the record: Beatmap.rejected_lines() gives them.";

  // A tuple created by size starts with empty slots, so the loop has to fill every one before
  // Python sees it; sizing it from the same table that is walked ensures this.
  py::tuple fields(std::size(kRecordFields));
  std::size_t i = 0;
  for (const RecordField& field : kRecordFields)
    fields[i++] = py::make_tuple(std::string(field.python_name), std::string(field.record_name));
  module.attr("RECORD_FIELDS") = fields;
  py::tuple arrays(std::size(kArrayNames));
  // The counter is shared with the loop above and has to start again, or the first name would be
  // written past the end of the new tuple.
  i = 0;
  for (std::string_view name : kArrayNames) arrays[i++] = py::str(std::string(name));
  module.attr("ARRAY_NAMES") = arrays;
  // A mapping proxy is a live view of its dict, so it is read-only in effect because no other
  // reference to this dict is handed out.
  py::dict flags;
  for (const DerivedFlagName& flag : kDerivedFlagNames)
    flags[py::str(std::string(flag.name))] = flag.bit;
  // Read-only, like the bits it names.
  module.attr("DERIVED_FLAGS") = py::module_::import("types").attr("MappingProxyType")(flags);
  module.def(
      "array_dtype", [](std::string_view name) { return array_dtype(name); }, py::arg("name"),
      "The NumPy dtype of the output array `name` (or of \"derived\").");
}

}  // namespace tarn::python
