/*
 * Turns a parsed map into one JSON object by walking the record's field descriptors at compile
 * time. Settings come first, then the arrays, their sizes and the counters. Each value passes
 * through value_json, which picks the JSON form from the descriptor's kind; sliders also gain
 * their own points and segments through add_path.
 */
#include "record_json.hpp"

#include <type_traits>

#include "tarn/record_shape.hpp"

namespace tarn::tool {
namespace {

Json letter(uint8_t c) { return json_text(std::string_view(reinterpret_cast<const char*>(&c), 1)); }

// One value as JSON, by its kind (tarn/record_shape.hpp).
template <FieldKind Kind, typename T>
Json value_json(const T& v) {
  // The kind decides, not the C++ type, so an integer holding a colour becomes an array: 0xFF8000
  // gives [255, 128, 0].
  if constexpr (Kind == FieldKind::Text)
    return json_text(text(v));
  else if constexpr (Kind == FieldKind::Single)
    return json_single(v);
  else if constexpr (Kind == FieldKind::Double || Kind == FieldKind::Float)
    return json_number(v);
  else if constexpr (Kind == FieldKind::Letter)
    return letter(v);
  else if constexpr (Kind == FieldKind::Colour)
    return Json::array({(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF});
  else
    return v;  // integers and bools
}

// An element record as an object of its fields.
template <typename Descriptor, typename Element>
Json element_json(const Element& e) {
  Json j = Json::object();
  Descriptor::visit_elements(
      [&](auto f) { j[std::string(f.name)] = value_json<decltype(f)::kind>(f.of(e)); });
  return j;
}

// A slider carries its own points and segments besides its fields.
void add_path(const BeatmapView& map, const Slider& s, Json& j) {
  Json points = Json::array();
  for (const ControlPoint& p : map.points(s))
    points.push_back(Json::array({json_number(p.X), json_number(p.Y)}));
  j["Points"] = std::move(points);
  Json segments = Json::array();
  for (const PathSegment& g : map.segments(s)) {
    Json k = Json::object();
    // The visitor is used here only to find the descriptor whose element is PathSegment; the other
    // arrays compile to an empty body.
    visit_arrays([&](auto array) {
      if constexpr (std::is_same_v<typename decltype(array)::Element, PathSegment>)
        k = element_json<decltype(array)>(g);
    });
    segments.push_back(std::move(k));
  }
  j["Segments"] = std::move(segments);
}

}  // namespace

Json record_json(const BeatmapView& map) {
  Json j = Json::object();
  visit_settings(
      [&](auto f) { j[std::string(f.name)] = value_json<decltype(f)::kind>(map.field(f)); });

  Json counts = Json::object();
  visit_arrays([&](auto array) {
    using Descriptor = decltype(array);
    using Element = typename Descriptor::Element;
    // The pools of path segments and control points are shown inside each slider instead.
    if constexpr (!std::is_same_v<Element, PathSegment> && !std::is_same_v<Element, ControlPoint>) {
      Json elements = Json::array();
      for (const Element& e : map.elements(array)) {
        // Only record elements have fields to visit; an array of plain values, such as colours,
        // goes straight through value_json.
        if constexpr (Descriptor::kind == FieldKind::Record) {
          Json k = element_json<Descriptor>(e);
          if constexpr (std::is_same_v<Element, Slider>) add_path(map, e, k);
          elements.push_back(std::move(k));
        } else {
          elements.push_back(value_json<Descriptor::kind>(e));
        }
      }
      j[std::string(array.name)] = std::move(elements);
    }
    // Outside the constexpr test, so the two pools skipped above are still counted.
    counts[std::string(array.name)] = map.elements(array).size();
  });
  j["Counts"] = std::move(counts);

  visit_counters([&](auto f) { j[std::string(f.name)] = map.field(f); });
  return j;
}

}  // namespace tarn::tool
