// Every text view of a record whose arrays are vectors (the editable copy and its source), found
// through the record's shape, so a text field added to the record is rebased and copied too.
#pragma once

#include <tuple>
#include <vector>

#include "tarn/engine.h"
#include "tarn/record_shape.hpp"

namespace tarn {

// The arrays of an object with one vector member per output array (named as in the record), as
// a tuple of references: every element type is distinct, so std::get by type finds each.
template <typename Object>
auto array_vectors(Object& object) {
#define TARN_TIE_ARRAY(Name, snake, Element, Kind, ELEMENTS) , object.snake
  return
      [](auto&, auto&... v) { return std::tie(v...); }(object TARN_RECORD_ARRAYS(TARN_TIE_ARRAY));
#undef TARN_TIE_ARRAY
}

// The vector of one array descriptor (from visit_arrays).
template <typename Array, typename Object>
auto& vector_of(Object& object) {
  return std::get<std::vector<typename Array::Element>&>(array_vectors(object));
}

// Calls f(StrView&) for every text setting of settings and every text field of every element.
template <typename Object, typename F>
void for_each_view(Beatmap& settings, Object& arrays, F&& f) {
  visit_settings([&](auto field) {
    if constexpr (decltype(field)::kind == FieldKind::Text) f(field.of(settings));
  });
  visit_arrays([&](auto array) {
    using Array = decltype(array);
    if constexpr (Array::kind == FieldKind::Record) {
      auto& elements = vector_of<Array>(arrays);
      Array::visit_elements([&](auto element_field) {
        if constexpr (decltype(element_field)::kind == FieldKind::Text)
          for (auto& e : elements) f(element_field.of(e));
      });
    }
  });
}

}  // namespace tarn
