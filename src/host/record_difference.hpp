// The first difference between two records, as the writer's check reports it: settings, counters
// (the two path counters aside, which tell only which reader took a line) and every element of
// every array, field by field; reals by their bits, texts by their bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "tarn/beatmap_view.hpp"
#include "tarn/engine.h"
#include "tarn/record_shape.hpp"

namespace tarn::writing {

struct Difference {
  std::string field;   // "Title", "HitObjects.Time", "HitObjects" (a count)
  int64_t index;       // the element, or -1
  bool count = false;  // the arrays differ in length: index is the first element that differs
};

template <typename T>
bool same_value(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, StrView>) {
    return text(a) == text(b);
  } else if constexpr (std::is_floating_point_v<T>) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  } else {
    return a == b;
  }
}

// Field by field, except the fields `skip` names (pool indexes, compared through what they
// name, and fields the reader derives, which no line holds).
template <typename Element>
bool same_element(const Element& a, const Element& b,
                  std::initializer_list<std::string_view> skip = {}) {
  bool same = true;
  visit_arrays([&](auto array) {
    using Array = decltype(array);
    if constexpr (std::is_same_v<typename Array::Element, Element>) {
      if constexpr (Array::kind == FieldKind::Record) {
        Array::visit_elements([&](auto field) {
          // The names are looked at only for a field that differs.
          if (!same || same_value(field.of(a), field.of(b))) return;
          for (const std::string_view name : skip)
            if (field.name == name) return;
          same = false;
        });
      } else {
        same = same_value(a, b);
      }
    }
  });
  return same;
}

std::optional<Difference> first_difference(const Beatmap& got, const Beatmap& want);

}  // namespace tarn::writing
