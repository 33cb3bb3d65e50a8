#include "record_arrays.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tarn/derived.hpp"
#include "tarn/engine.h"
#include "tarn/record_shape.hpp"

namespace py = pybind11;

namespace tarn::python {
namespace {

// The NumPy type of one value of each kind; text views (pointers into the input) have none and
// are left out of the dtypes.
const char* numpy_format(FieldKind kind) {
  switch (kind) {
    case FieldKind::Int32:
      return "<i4";
    case FieldKind::Int64:
      return "<i8";
    case FieldKind::UInt8:
      return "u1";
    case FieldKind::UInt32:
    case FieldKind::Colour:  // packed 0x00RRGGBB
      return "<u4";
    case FieldKind::Bool:
      return "?";
    case FieldKind::Double:
    case FieldKind::Single:
      return "<f8";
    case FieldKind::Float:
      return "<f4";
    case FieldKind::Letter:
      return "S1";
    case FieldKind::Text:
    case FieldKind::Record:
      break;
  }
  return nullptr;
}

// A structured dtype over an element record: its fields at their offsets, its own itemsize.
template <typename Array>
py::dtype record_dtype(Array array) {
  py::list names, formats, offsets;
  array.visit_elements([&](auto field) {
    if (const char* format = numpy_format(decltype(field)::kind)) {
      names.append(std::string(field.name));
      formats.append(format);
      offsets.append(field.offset);
    }
  });
  return structured_dtype(names, formats, offsets, sizeof(typename Array::Element));
}

py::dtype make_dtype(std::string_view name) {
  if (name == kDerivedArrayName) {
    // The derived values' record is not the engine's; its dtype comes from its own fields.
    // Registered once: array_dtype keeps what this returns.
    PYBIND11_NUMPY_DTYPE(DerivedObject, TimingPointIndex, UninheritedPointIndex, BeatLength,
                         SliderVelocity, SlideDuration, EndTime, ComboIndex, ComboColourIndex,
                         ComboNumber, Flags, Kiai, Padding);
    return py::dtype::of<DerivedObject>();
  }
  std::optional<py::dtype> found;
  visit_arrays([&](auto array) {
    if (array.snake != name) return;
    if constexpr (decltype(array)::kind == FieldKind::Record)
      found = record_dtype(array);
    else if constexpr (decltype(array)::kind == FieldKind::Colour)
      found = py::dtype("u1");  // shown as (n, 3) rows of red, green, blue (colour_view)
    else
      found = py::dtype(numpy_format(decltype(array)::kind));
  });
  if (!found) unknown_array(name);
  return *found;
}

}  // namespace

void unknown_array(std::string_view name) {
  std::string known;
  for (std::string_view n : kArrayNames) {
    if (!known.empty()) known += ", ";
    known += n;
  }
  known += ", ";
  known += kDerivedArrayName;
  throw py::value_error("unknown array '" + std::string(name) + "' (known: " + known + ")");
}

py::dtype structured_dtype(py::sequence names, py::sequence formats, py::sequence offsets,
                           std::size_t itemsize) {
  py::dict layout;
  layout["names"] = names;
  layout["formats"] = formats;
  layout["offsets"] = offsets;
  layout["itemsize"] = itemsize;
  return py::dtype::from_args(layout);
}

py::dtype array_dtype(std::string_view name) {
  // Built once per name; kept for the life of the interpreter.
  static auto* cache = new py::dict();
  py::str key(name.data(), name.size());
  if (cache->contains(key)) return (*cache)[key].cast<py::dtype>();
  py::dtype dtype = make_dtype(name);
  (*cache)[key] = dtype;
  return dtype;
}

py::array read_only_view(const py::dtype& dtype, const void* data, std::size_t count,
                         std::size_t stride, py::handle owner) {
  return read_only_nd_view(dtype, data, {static_cast<py::ssize_t>(count)},
                           {static_cast<py::ssize_t>(stride)}, owner);
}

py::array read_only_nd_view(const py::dtype& dtype, const void* data,
                            std::vector<py::ssize_t> shape, std::vector<py::ssize_t> strides,
                            py::handle owner) {
  // NumPy copies when given no pointer; an empty array still needs one to stay a view.
  static const std::max_align_t empty{};
  const void* at = data != nullptr ? data : &empty;
  py::array view(dtype, std::move(shape), std::move(strides), at, owner);
  py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return view;
}

}  // namespace tarn::python
