/*
 * Adds slider geometry to the Beatmap class that is already bound, as NumPy views over the vectors
 * of one MapGeometry. Each accessor gets that geometry through geometry_of, then wraps a vector's
 * memory with a dtype laid out like its struct and passes the Beatmap as the view's owner. Data of
 * varying length per hit object is one flat array plus offsets, so the same object index works in
 * the objects, path offsets and event offsets.
 */
#include "geometry_arrays.hpp"

#include <pybind11/numpy.h>

#include <cstddef>
#include <string>

#include "beatmap_result.hpp"
#include "record_arrays.hpp"
#include "tarn/geometry.hpp"

namespace py = pybind11;

namespace tarn::python {
namespace {

// The geometry of the whole map, computed on first use with the GIL released.
const MapGeometry& geometry_of(py::handle self) {
  // The cast touches a Python object, so it comes before the GIL is released. The returned
  // reference points into the BeatmapResult, so self must outlive its use.
  const BeatmapResult& result = self.cast<const BeatmapResult&>();
  py::gil_scoped_release release;
  return result.geometry();
}

const py::dtype& point_dtype() {
  // Allocated once and never deleted, so no Python reference is dropped during static destruction,
  // when the interpreter may be gone. Field offsets and item size come from the struct, which
  // keeps the dtype in step with its layout; a new type for a member must also be changed in the
  // format strings.
  static auto* dtype = new py::dtype(structured_dtype(
      py::make_tuple("X", "Y", "Distance"), py::make_tuple("<f8", "<f8", "<f8"),
      py::make_tuple(offsetof(PathPoint, X), offsetof(PathPoint, Y), offsetof(PathPoint, Distance)),
      sizeof(PathPoint)));
  return *dtype;
}

const py::dtype& event_dtype() {
  // The named fields take 8 + 8 + 8 + 4 + 1 = 29 bytes, but a struct with doubles is padded to its
  // alignment. The item size must therefore be sizeof(ObjectEvent), or every element after the
  // first would be read from the wrong place.
  static auto* dtype = new py::dtype(
      structured_dtype(py::make_tuple("Time", "X", "Y", "Span", "Kind"),
                       py::make_tuple("<f8", "<f8", "<f8", "<i4", "u1"),
                       py::make_tuple(offsetof(ObjectEvent, Time), offsetof(ObjectEvent, X),
                                      offsetof(ObjectEvent, Y), offsetof(ObjectEvent, Span),
                                      offsetof(ObjectEvent, Kind)),
                       sizeof(ObjectEvent)));
  return *dtype;
}

const py::dtype& object_dtype() {
  static auto* dtype = new py::dtype(structured_dtype(
      py::make_tuple("EndX", "EndY", "PathLength", "Flags"),
      py::make_tuple("<f8", "<f8", "<f8", "<u2"),
      py::make_tuple(offsetof(ObjectGeometry, EndX), offsetof(ObjectGeometry, EndY),
                     offsetof(ObjectGeometry, PathLength), offsetof(ObjectGeometry, Flags)),
      sizeof(ObjectGeometry)));
  return *dtype;
}

const py::dtype& uint64() {
  static auto* dtype = new py::dtype("<u8");
  return *dtype;
}

const py::dtype& float64() {
  static auto* dtype = new py::dtype("<f8");
  return *dtype;
}

// Both views get self as owner, so either one can outlive the tuple. The offsets have one more
// entry than there are hit objects, which lets the last object's range end at offsets[i + 1] like
// the others.
template <typename T>
py::tuple flat(const std::vector<T>& values, const py::dtype& dtype,
               const std::vector<uint64_t>& offsets, py::handle self) {
  return py::make_tuple(read_only_view(dtype, values.data(), values.size(), sizeof(T), self),
                        read_only_view(uint64(), offsets.data(), offsets.size(), 8, self));
}

}  // namespace

void bind_geometry(py::module_& module) {
  // Borrows the existing class object, so the methods below extend it and the type is not
  // registered twice. The attribute lookup throws if Beatmap is not in the module yet.
  auto cls = py::reinterpret_borrow<py::class_<BeatmapResult>>(module.attr("Beatmap"));
  cls.def(
      "slider_path",
      [](py::handle self, py::ssize_t index) {
        const MapGeometry& g = geometry_of(self);
        // Signed, so that -n can be compared with a negative index. With n = 5, indexes -5 to 4
        // pass and -1 becomes 4, while -6 and 5 raise.
        const auto n = static_cast<py::ssize_t>(g.objects.size());
        if (index < -n || index >= n)
          throw py::index_error("hit object index " + std::to_string(index) + " out of range (" +
                                std::to_string(n) + " hit objects)");
        const auto i = static_cast<std::size_t>(index < 0 ? index + n : index);
        const BeatmapResult& result = self.cast<const BeatmapResult&>();
        if (kind_of(result.parsed().hit_objects()[i]) != ObjectKind::Slider)
          throw py::value_error("hit object " + std::to_string(i) + " is not a slider");
        // Equal neighbouring offsets mean no points: with offsets 0, 0, 12, object 0 gives shape
        // (0, 2) and object 1 gives the 12 points from 0 to 11.
        const PathPoint* first = g.path_points.data() + g.path_offsets[i];
        const auto count = static_cast<py::ssize_t>(g.path_offsets[i + 1] - g.path_offsets[i]);
        // The row stride is the whole struct, so Distance is stepped over without a copy. This
        // needs X to be the first member of PathPoint and Y to follow 8 bytes later; reordering
        // them would silently change what the columns hold.
        return read_only_nd_view(float64(), first, {count, 2},
                                 {static_cast<py::ssize_t>(sizeof(PathPoint)), 8}, self);
      },
      py::arg("index"),
      R"doc(The path of hit object `index` (a slider) as an (n, 2) float64 read-only view (X, Y).

The curve as drawn, in playfield pixels, fitted to the slider's Length (see tarn/geometry.hpp for
the rules). ValueError when the object is not a slider; an empty (0, 2) array when its path is
unusable (geometry["Flags"] says why). The geometry of the whole map is computed once, on first
use, with the GIL released; the view's base keeps this Beatmap alive.)doc");
  cls.def(
      "paths",
      [](py::handle self) {
        const MapGeometry& g = geometry_of(self);
        return flat(g.path_points, point_dtype(), g.path_offsets, self);
      },
      R"doc((points, offsets): every slider's path as one structured array and its offsets.

points has the fields X, Y, Distance (float64; Distance along the path); offsets (uint64) has
one entry per hit object plus one: object i's points are points[offsets[i]:offsets[i + 1]]
(none for objects that are not sliders). Read-only views, computed once.)doc");
  cls.def(
      "events",
      [](py::handle self) {
        const MapGeometry& g = geometry_of(self);
        return flat(g.events, event_dtype(), g.event_offsets, self);
      },
      R"doc((events, offsets): every slider's events in time order, and their offsets.

events has the fields Time, X, Y (float64), Span (int32, the 0-based slide) and Kind (uint8,
an index into tarn.EVENT_KINDS: Head, Tick, Repeat, LastTick, Tail); object i's events are
events[offsets[i]:offsets[i + 1]] (none for objects that are not sliders). frame("events")
gives the same as a DataFrame with the object index beside each event.)doc");
  cls.def_property_readonly(
      "geometry",
      [](py::handle self) {
        const MapGeometry& g = geometry_of(self);
        // One element per hit object, sliders or not, so this view needs no offsets.
        return read_only_view(object_dtype(), g.objects.data(), g.objects.size(),
                              sizeof(ObjectGeometry), self);
      },
      R"doc(One element per hit object: EndX, EndY (where it ends: a slider's ball at its end,
every other object's own position), PathLength (a slider's path as drawn) and Flags (why a path,
position or events are missing: test against tarn.GEOMETRY_FLAGS).)doc");

  py::dict flags;
  for (const GeometryFlagName& flag : kGeometryFlagNames)
    flags[py::str(std::string(flag.name))] = flag.bit;
  // The proxy is a read-only view of the dict, so Python code cannot change the flag bits through
  // the module attribute.
  module.attr("GEOMETRY_FLAGS") = py::module_::import("types").attr("MappingProxyType")(flags);
  // An event's Kind is used as an index into this tuple, so the order of kEventKindNames must
  // follow the Kind values.
  py::tuple kinds(kEventKindNames.size());
  for (std::size_t i = 0; i < kEventKindNames.size(); ++i)
    kinds[i] = py::str(std::string(kEventKindNames[i]));
  module.attr("EVENT_KINDS") = kinds;
}

}  // namespace tarn::python
