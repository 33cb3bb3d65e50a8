#include "record_views.hpp"

#include <bit>
#include <optional>
#include <string>

#include "record_arrays.hpp"
#include "tarn/record_shape.hpp"

namespace py = pybind11;

namespace tarn::python {
namespace {

// The view fields, by the names text_spans() accepts.
enum class ViewField { HitSample, EdgeSounds, EdgeSets };

ViewField view_field(std::string_view name) {
  if (name == "hit_sample") return ViewField::HitSample;
  if (name == "edge_sounds") return ViewField::EdgeSounds;
  if (name == "edge_sets") return ViewField::EdgeSets;
  throw py::value_error("unknown view field '" + std::string(name) +
                        "' (known: hit_sample, edge_sounds, edge_sets)");
}

const py::dtype& float32() {
  static auto* dtype = new py::dtype("<f4");
  return *dtype;
}

}  // namespace

// Offsets (from the input's first byte; -1 for a view with no bytes) and lengths of one view
// field over all elements.
py::tuple text_spans(const ParsedBeatmap& map, std::string_view name) {
  const ViewField field = view_field(name);
  const std::size_t count =
      field == ViewField::HitSample ? map.hit_objects().size() : map.sliders().size();
  py::array_t<int64_t> offsets(static_cast<py::ssize_t>(count));
  py::array_t<int64_t> lengths(static_cast<py::ssize_t>(count));
  int64_t* offset = offsets.mutable_data();
  int64_t* length = lengths.mutable_data();
  const unsigned char* base = map.input().data();
  for (std::size_t i = 0; i < count; ++i) {
    const StrView v = field == ViewField::HitSample    ? map.hit_objects()[i].HitSample
                      : field == ViewField::EdgeSounds ? map.sliders()[i].EdgeSounds
                                                       : map.sliders()[i].EdgeSets;
    offset[i] = v.data != nullptr ? static_cast<int64_t>(v.data - base) : -1;
    length[i] = static_cast<int64_t>(v.length);
  }
  return py::make_tuple(offsets, lengths);
}

py::array array_view(const BeatmapResult& result, std::string_view name, py::handle owner) {
  if (name == kDerivedArrayName) return derived_view(result, owner);
  const ParsedBeatmap& map = result.parsed();
  const py::dtype dtype = array_dtype(name);
  auto view = [&](auto span) {
    return read_only_view(dtype, span.data(), span.size(), sizeof(span[0]), owner);
  };
  std::optional<py::array> found;
  visit_arrays([&](auto array) {
    if (array.snake != name) return;
    if constexpr (decltype(array)::kind == FieldKind::Colour)
      found = colour_view(map.elements(array), owner);
    else
      found = view(map.elements(array));
  });
  if (!found) unknown_array(name);
  return *found;
}

// The derived values are worked out once per result, straight into the memory the view shows,
// with the GIL released: a long map costs no other Python thread its turn.
py::array derived_view(const BeatmapResult& result, py::handle owner) {
  std::span<const DerivedObject> values;
  {
    py::gil_scoped_release release;
    values = result.derived();
  }
  return read_only_view(array_dtype(kDerivedArrayName), values.data(), values.size(),
                        sizeof(DerivedObject), owner);
}

// Packed 0x00RRGGBB colours as an (n, 3) uint8 view of red, green, blue, no copy: in the
// little-endian word the bytes lie as blue, green, red, 0, so each row starts at the red byte and
// steps back one byte per column.
py::array colour_view(std::span<const uint32_t> colours, py::handle owner) {
  static_assert(std::endian::native == std::endian::little);
  static auto* uint8 = new py::dtype("u1");
  const auto* red =
      colours.empty() ? nullptr : reinterpret_cast<const unsigned char*>(colours.data()) + 2;
  return read_only_nd_view(*uint8, red, {static_cast<py::ssize_t>(colours.size()), 3},
                           {static_cast<py::ssize_t>(sizeof(uint32_t)), -1}, owner);
}

// A run of control points as an (n, 2) float32 view.
py::array point_view(std::span<const ControlPoint> points, py::handle owner) {
  return read_only_nd_view(float32(), points.data(), {static_cast<py::ssize_t>(points.size()), 2},
                           {static_cast<py::ssize_t>(sizeof(ControlPoint)), sizeof(float)}, owner);
}

// Every slider's points and where each slider's run starts (n + 1 offsets, the last one the
// total), so that np.split(points, starts[1:-1]) gives one array per slider. The engine stores
// the sliders' points one after another in slider order, so this is a view of the pool; should
// a pool ever hold points of no slider, the runs are gathered into a new array instead.
py::tuple all_slider_points(const ParsedBeatmap& map, py::handle owner) {
  const auto sliders = map.sliders();
  py::array_t<int64_t> starts(static_cast<py::ssize_t>(sliders.size() + 1));
  int64_t* start = starts.mutable_data();
  bool consecutive = true;
  uint64_t total = 0;
  for (std::size_t i = 0; i < sliders.size(); ++i) {
    start[i] = static_cast<int64_t>(total);
    consecutive = consecutive && sliders[i].FirstPoint == total;
    total += sliders[i].PointCount;
  }
  start[sliders.size()] = static_cast<int64_t>(total);
  consecutive = consecutive && total == map.control_points().size();
  if (consecutive) return py::make_tuple(point_view(map.control_points(), owner), starts);
  py::array_t<float> gathered({static_cast<py::ssize_t>(total), py::ssize_t{2}});
  float* out = gathered.mutable_data();
  for (const Slider& slider : sliders)
    for (const ControlPoint& p : map.points(slider)) *out++ = p.X, *out++ = p.Y;
  return py::make_tuple(gathered, starts);
}

}  // namespace tarn::python
