// NumPy views of the record's output arrays (and of the derived timing values): structured dtypes
// laid over the element records, read-only, with the parse result as their base so that an array
// keeps the result (and the input its views point into) alive.
//
// Field names are the record's own (Time, EndTime, SliderIndex, ...). View fields (a hit object's
// HitSample, a slider's EdgeSounds and EdgeSets) are pointers into the input and are left out of
// the dtypes; the result gives them per element and as offsets into the input instead.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <span>
#include <string_view>
#include <vector>

#include "tarn/record_table.h"

namespace tarn::python {

// The names of the arrays, in record order.
inline constexpr std::string_view kArrayNames[] = {
#define TARN_ARRAY_NAME(Name, snake, Element, Kind, ELEMENTS) #snake,
    TARN_RECORD_ARRAYS(TARN_ARRAY_NAME)
#undef TARN_ARRAY_NAME
};

// The array of derived timing values (one element per hit object), computed from the record on
// first use rather than a part of it; its dtype is the DerivedObject record's, field for field.
inline constexpr std::string_view kDerivedArrayName = "derived";

// The dtype of an array's elements by name (the record's arrays and the derived one); raises
// ValueError naming an unknown array.
pybind11::dtype array_dtype(std::string_view name);

// A structured dtype: fields by name, NumPy format and offset, over records of `itemsize` bytes.
pybind11::dtype structured_dtype(pybind11::sequence names, pybind11::sequence formats,
                                 pybind11::sequence offsets, std::size_t itemsize);

// A read-only view of `count` elements at `data`, owned by `owner`.
pybind11::array read_only_view(const pybind11::dtype& dtype, const void* data, std::size_t count,
                               std::size_t stride, pybind11::handle owner);

// A read-only view of any shape, owned by `owner`.
pybind11::array read_only_nd_view(const pybind11::dtype& dtype, const void* data,
                                  std::vector<pybind11::ssize_t> shape,
                                  std::vector<pybind11::ssize_t> strides, pybind11::handle owner);

// Raises ValueError naming the bad array name and listing the known ones.
[[noreturn]] void unknown_array(std::string_view name);

}  // namespace tarn::python
