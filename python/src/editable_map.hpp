// tarn.EditableMap, Beatmap.edit() and tarn.write (editable_map.cpp).
#pragma once

#include <pybind11/pybind11.h>

#include <tuple>
#include <vector>

#include "tarn/editable.hpp"
#include "tarn/record_shape.hpp"

namespace tarn::python {

// The vector of an EditableBeatmap that holds one array descriptor's elements.
template <typename Array>
auto& vector_of_map(EditableBeatmap& map) {
#define TARN_TIE_ARRAY(Name, snake, Element, Kind, ELEMENTS) , map.snake
  auto all = [](auto&, auto&... v) {
    return std::tie(v...);
  }(map TARN_RECORD_ARRAYS(TARN_TIE_ARRAY));
#undef TARN_TIE_ARRAY
  return std::get<std::vector<typename Array::Element>&>(all);
}

// Registers EditableMap, Beatmap.edit and write; after the Beatmap class is bound.
void bind_editable(pybind11::module_& module);

}  // namespace tarn::python
