#include "record_arrays.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "tarn/derived.hpp"
#include "tarn/engine.h"

namespace py = pybind11;

namespace tarn::python {
namespace {

struct Field {
  const char* name;
  const char* format;
  std::size_t offset;
};

py::dtype structured(const std::vector<Field>& fields, std::size_t itemsize) {
  py::list names, formats, offsets;
  for (const Field& f : fields) {
    names.append(f.name);
    formats.append(f.format);
    offsets.append(f.offset);
  }
  py::dict layout;
  layout["names"] = names;
  layout["formats"] = formats;
  layout["offsets"] = offsets;
  layout["itemsize"] = itemsize;
  return py::dtype::from_args(layout);
}

#define TARN_FIELD(type, field, format) \
  Field { #field, format, offsetof(type, field) }

py::dtype make_dtype(std::string_view name) {
  if (name == "breaks")
    return structured(
        {TARN_FIELD(BreakPeriod, StartTime, "<f8"), TARN_FIELD(BreakPeriod, EndTime, "<f8")},
        sizeof(BreakPeriod));
  if (name == "combo_colours") return py::dtype("<u4");  // packed 0x00RRGGBB
  if (name == "timing_points")
    return structured(
        {TARN_FIELD(TimingPoint, Time, "<f8"), TARN_FIELD(TimingPoint, BeatLength, "<f8"),
         TARN_FIELD(TimingPoint, Meter, "<i4"), TARN_FIELD(TimingPoint, SampleSet, "<i4"),
         TARN_FIELD(TimingPoint, SampleIndex, "<i4"), TARN_FIELD(TimingPoint, Volume, "<i4"),
         TARN_FIELD(TimingPoint, Uninherited, "?"), TARN_FIELD(TimingPoint, Effects, "<i4")},
        sizeof(TimingPoint));
  if (name == "hit_objects")
    return structured(
        {TARN_FIELD(HitObject, X, "<f4"), TARN_FIELD(HitObject, Y, "<f4"),
         TARN_FIELD(HitObject, Type, "<i4"), TARN_FIELD(HitObject, HitSound, "<i4"),
         TARN_FIELD(HitObject, Time, "<f8"), TARN_FIELD(HitObject, EndTime, "<f8"),
         TARN_FIELD(HitObject, SliderIndex, "<i4"), TARN_FIELD(HitObject, NewCombo, "u1"),
         TARN_FIELD(HitObject, ComboOffset, "u1")},
        sizeof(HitObject));
  if (name == "sliders")
    return structured({TARN_FIELD(Slider, FirstPoint, "<u4"), TARN_FIELD(Slider, PointCount, "<u4"),
                       TARN_FIELD(Slider, FirstSegment, "<u4"),
                       TARN_FIELD(Slider, SegmentCount, "<u4"), TARN_FIELD(Slider, Slides, "<u4"),
                       TARN_FIELD(Slider, CurveType, "S1"), TARN_FIELD(Slider, Length, "<f8")},
                      sizeof(Slider));
  if (name == "path_segments")
    return structured(
        {TARN_FIELD(PathSegment, Type, "S1"), TARN_FIELD(PathSegment, Degree, "<u4"),
         TARN_FIELD(PathSegment, HasDegree, "u1"), TARN_FIELD(PathSegment, FirstPoint, "<u4"),
         TARN_FIELD(PathSegment, PointCount, "<u4")},
        sizeof(PathSegment));
  if (name == "control_points")
    return structured({TARN_FIELD(ControlPoint, X, "<f4"), TARN_FIELD(ControlPoint, Y, "<f4")},
                      sizeof(ControlPoint));
  if (name == "velocity_presets") return py::dtype("<f8");
  if (name == kDerivedArrayName)
    return structured(
        {TARN_FIELD(DerivedObject, TimingPointIndex, "<i4"),
         TARN_FIELD(DerivedObject, UninheritedPointIndex, "<i4"),
         TARN_FIELD(DerivedObject, BeatLength, "<f8"),
         TARN_FIELD(DerivedObject, SliderVelocity, "<f8"),
         TARN_FIELD(DerivedObject, SlideDuration, "<f8"), TARN_FIELD(DerivedObject, EndTime, "<f8"),
         TARN_FIELD(DerivedObject, ComboIndex, "<i8"),
         TARN_FIELD(DerivedObject, ComboColourIndex, "<i8"),
         TARN_FIELD(DerivedObject, ComboNumber, "<i4"), TARN_FIELD(DerivedObject, Flags, "<u2"),
         TARN_FIELD(DerivedObject, Kiai, "u1"), TARN_FIELD(DerivedObject, Padding, "u1")},
        sizeof(DerivedObject));
  unknown_array(name);
}

#undef TARN_FIELD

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
