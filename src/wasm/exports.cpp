// The C face of the WebAssembly module for the JavaScript package (js/). It is a host like any
// other: it sizes the record by the sizing pass, calls the engine through its C ABI, and works out
// the derived timing with the host's own code. What it adds is the hand-over to JavaScript:
//
//  - a schema (JSON text), generated from the record's lists (tarn/record_shape.hpp), naming every
//    setting and counter with its kind and offset in the record, and every array with its columns;
//  - after a parse, every array's fields gathered into packed columns (one per field, in schema
//    order), so that the JavaScript side copies each column out of the module's memory with one
//    slice and never reads element records field by field. Text fields become pairs of 32-bit
//    numbers: the view's start in the input and its length.
//
// One parse is held at a time: the next parse (or tarn_wasm_release) frees it. The module is
// single-threaded, as every WebAssembly instance is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/capacity.hpp"
#include "tarn/derived.hpp"
#include "tarn/engine.h"
#include "tarn/geometry.hpp"
#include "tarn/parsed_beatmap.hpp"
#include "tarn/record_shape.hpp"

#define TARN_WASM_EXPORT extern "C" __attribute__((used, visibility("default")))

namespace tarn::wasm {
namespace {

// Inputs above this many bytes are refused (the JavaScript side throws RangeError before calling
// in). 64 MiB is far above any real map; the record arrays for it fit in 32-bit memory whatever
// the input holds.
constexpr uint32_t kInputLimit = 64u << 20;

// One packed column: `count` values of `size` bytes at `data` (8-aligned).
struct Column {
  uint32_t data;
  uint32_t count;
};

// What a parse hands to JavaScript: the record (settings and counters are read from it at the
// schema's offsets), the column table, and what the sizing pass learned.
struct Result {
  uint32_t record;   // const Beatmap*
  uint32_t columns;  // const Column*, one per column of the schema
  uint32_t column_count;
  uint32_t lines;  // lines of the input, as the sizing pass counts them
  uint32_t looks_like_beatmap;
  uint32_t version_line;
  uint32_t packed;  // every column, one after another: JavaScript copies them out in one piece
  uint32_t packed_size;
};

// What tarn_wasm_geometry hands over: three arrays of records (fields at the schema's offsets)
// and, per hit object, where its path points and its events start (object_count + 1 offsets
// each: object i has [offsets[i], offsets[i + 1])).
struct GeometryResult {
  uint32_t objects;  // const ObjectGeometry*, one per hit object
  uint32_t object_count;
  uint32_t path_points;  // const PathPoint*
  uint32_t path_point_count;
  uint32_t path_offsets;  // const uint32_t*
  uint32_t events;        // const ObjectEvent*
  uint32_t event_count;
  uint32_t event_offsets;  // const uint32_t*
};

struct Held {
  Beatmap record{};
  void* arrays = nullptr;  // the record's arrays, sized by the sizing pass
  void* packed = nullptr;  // every column
  std::size_t packed_size = 0;
  std::vector<Column> columns;
  std::vector<DerivedObject> derived;
  MapGeometry geometry;
  std::vector<uint32_t> path_offsets;
  std::vector<uint32_t> event_offsets;
  uint64_t capacities[kArrayCount] = {};
  Result result{};
  GeometryResult geometry_result{};
};

Held* held = nullptr;

void release_held() {
  if (held == nullptr) return;
  std::free(held->arrays);
  std::free(held->packed);
  delete held;
  held = nullptr;
}

std::size_t round8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

// ---- The schema ----------------------------------------------------------------------------

std::string_view kind_name(FieldKind kind) {
  switch (kind) {
    case FieldKind::Int32:
      return "Int32";
    case FieldKind::Int64:
      return "Int64";
    case FieldKind::UInt8:
      return "UInt8";
    case FieldKind::UInt32:
      return "UInt32";
    case FieldKind::Bool:
      return "Bool";
    case FieldKind::Double:
      return "Double";
    case FieldKind::Single:
      return "Single";
    case FieldKind::Float:
      return "Float";
    case FieldKind::Letter:
      return "Letter";
    case FieldKind::Colour:
      return "Colour";
    case FieldKind::Text:
      return "Text";
    case FieldKind::Record:
      return "Record";
  }
  return "?";
}

// Bytes one value of a kind takes in a packed column (a Text value is its start and length).
template <FieldKind K>
constexpr std::size_t column_size() {
  if constexpr (K == FieldKind::Text) {
    return 8;
  } else {
    return sizeof(typename KindType<K>::type);
  }
}

// JavaScript's names: "hit_objects" -> "hitObjects"; an element's "EndTime" -> "endTime",
// "X" -> "x".
std::string camel_from_snake(std::string_view snake) {
  std::string out;
  bool upper = false;
  for (char c : snake) {
    if (c == '_') {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return out;
}

std::string camel_from_pascal(std::string_view name) {
  std::string out(name);
  if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z')
    out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return out;
}

void append_field(std::string& json, std::string_view name, const std::string& key, FieldKind kind,
                  std::size_t offset, std::size_t size) {
  json += "{\"name\":\"" + std::string(name) + "\",\"key\":\"" + key + "\",\"kind\":\"" +
          std::string(kind_name(kind)) + "\",\"offset\":" + std::to_string(offset) +
          ",\"size\":" + std::to_string(size) + "}";
}

// Columns are numbered in the order the schema lists them; gather_columns walks the same order.
std::string build_schema() {
  std::string json = "{\"recordSize\":" + std::to_string(sizeof(Beatmap)) +
                     ",\"inputLimit\":" + std::to_string(kInputLimit) + ",\"settings\":[";
  bool first = true;
  visit_settings([&](auto field) {
    if (!first) json += ",";
    first = false;
    constexpr FieldKind k = decltype(field)::kind;
    append_field(json, field.name, camel_from_snake(field.snake), k, field.offset,
                 sizeof(typename decltype(field)::Type));
  });
  json += "],\"counters\":[";
  first = true;
  visit_counters([&](auto field) {
    if (!first) json += ",";
    first = false;
    append_field(json, field.name, camel_from_snake(field.snake), decltype(field)::kind,
                 field.offset, sizeof(typename decltype(field)::Type));
  });
  json += "],\"arrays\":[";
  first = true;
  uint32_t column = 0;
  visit_arrays([&](auto array) {
    using A = decltype(array);
    using Element = typename A::Element;
    if (!first) json += ",";
    first = false;
    json += "{\"name\":\"" + std::string(array.name) + "\",\"key\":\"" +
            camel_from_snake(array.snake) + "\",\"kind\":\"" + std::string(kind_name(A::kind)) +
            "\",\"elementSize\":" + std::to_string(sizeof(Element)) + ",\"fields\":[";
    if constexpr (A::kind == FieldKind::Record) {
      bool first_field = true;
      A::visit_elements([&](auto field) {
        if (!first_field) json += ",";
        first_field = false;
        constexpr FieldKind k = decltype(field)::kind;
        append_field(json, field.name, camel_from_pascal(field.name), k, field.offset,
                     column_size<k>());
        json.back() = ',';
        json += "\"column\":" + std::to_string(column++) + "}";
      });
    } else {
      append_field(json, array.name, "value", A::kind, 0, column_size<A::kind>());
      json.back() = ',';
      json += "\"column\":" + std::to_string(column++) + "}";
    }
    json += "]}";
  });
  // The derived timing of each object (tarn/derived.hpp), gathered the same way. Its fields are
  // listed here, beside the struct they describe, as the host's other faces of it list them.
  json +=
      "],\"derived\":{\"elementSize\":" + std::to_string(sizeof(DerivedObject)) + ",\"fields\":[";
  first = true;
  const auto record_field = [&](std::string_view name, std::string_view kind, std::size_t offset,
                                std::size_t size) {
    if (!first) json += ",";
    first = false;
    json += "{\"name\":\"" + std::string(name) + "\",\"key\":\"" + camel_from_pascal(name) +
            "\",\"kind\":\"" + std::string(kind) + "\",\"offset\":" + std::to_string(offset) +
            ",\"size\":" + std::to_string(size) + "}";
  };
#define TARN_DERIVED_FIELD(Name, Kind) \
  record_field(#Name, #Kind, offsetof(DerivedObject, Name), sizeof(DerivedObject::Name));
  TARN_DERIVED_FIELD(TimingPointIndex, Int32)
  TARN_DERIVED_FIELD(UninheritedPointIndex, Int32)
  TARN_DERIVED_FIELD(BeatLength, Double)
  TARN_DERIVED_FIELD(SliderVelocity, Double)
  TARN_DERIVED_FIELD(SlideDuration, Double)
  TARN_DERIVED_FIELD(EndTime, Double)
  TARN_DERIVED_FIELD(ComboIndex, Int64)
  TARN_DERIVED_FIELD(ComboColourIndex, Int64)
  TARN_DERIVED_FIELD(ComboNumber, Int32)
  TARN_DERIVED_FIELD(Flags, UInt16)
  TARN_DERIVED_FIELD(Kiai, UInt8)
#undef TARN_DERIVED_FIELD
  json += "],\"flags\":[";
  first = true;
  for (const DerivedFlagName& f : kDerivedFlagNames) {
    if (!first) json += ",";
    first = false;
    json += "{\"name\":\"" + std::string(f.name) + "\",\"bit\":" + std::to_string(f.bit) + "}";
  }
  json += "]},\"geometry\":{";
  // The slider geometry's records (tarn/geometry.hpp), listed the same way.
  const auto record_list = [&](std::string_view key, std::size_t element_size, auto&& fields) {
    json += "\"" + std::string(key) + "\":{\"elementSize\":" + std::to_string(element_size) +
            ",\"fields\":[";
    first = true;
    fields();
    json += "]},";
  };
#define TARN_RECORD_FIELD(Record, Name, Kind) \
  record_field(#Name, #Kind, offsetof(Record, Name), sizeof(Record::Name));
  record_list("objects", sizeof(ObjectGeometry), [&] {
    TARN_RECORD_FIELD(ObjectGeometry, EndX, Double)
    TARN_RECORD_FIELD(ObjectGeometry, EndY, Double)
    TARN_RECORD_FIELD(ObjectGeometry, PathLength, Double)
    TARN_RECORD_FIELD(ObjectGeometry, Flags, UInt16)
  });
  record_list("pathPoints", sizeof(PathPoint), [&] {
    TARN_RECORD_FIELD(PathPoint, X, Double)
    TARN_RECORD_FIELD(PathPoint, Y, Double)
    TARN_RECORD_FIELD(PathPoint, Distance, Double)
  });
  record_list("events", sizeof(ObjectEvent), [&] {
    TARN_RECORD_FIELD(ObjectEvent, Time, Double)
    TARN_RECORD_FIELD(ObjectEvent, X, Double)
    TARN_RECORD_FIELD(ObjectEvent, Y, Double)
    TARN_RECORD_FIELD(ObjectEvent, Span, Int32)
    TARN_RECORD_FIELD(ObjectEvent, Kind, UInt8)
  });
#undef TARN_RECORD_FIELD
  json += "\"flags\":[";
  first = true;
  for (const GeometryFlagName& f : kGeometryFlagNames) {
    if (!first) json += ",";
    first = false;
    json += "{\"name\":\"" + std::string(f.name) + "\",\"bit\":" + std::to_string(f.bit) + "}";
  }
  json += "],\"eventKinds\":[";
  first = true;
  for (std::string_view name : kEventKindNames) {
    if (!first) json += ",";
    first = false;
    json += "\"" + std::string(name) + "\"";
  }
  json += "]},\"columnCount\":" + std::to_string(column) + "}";
  return json;
}

// ---- Columns -------------------------------------------------------------------------------

// Packs element field `Field` of `count` elements into `out` (column_size bytes a value).
template <typename Field, typename Element>
void pack_field(const Element* elements, uint64_t count, const unsigned char* input,
                unsigned char* out) {
  constexpr FieldKind k = Field::kind;
  for (uint64_t i = 0; i < count; ++i) {
    const auto& value = Field::of(elements[i]);
    if constexpr (k == FieldKind::Text) {
      const uint32_t pair[2] = {value.length == 0 ? 0u : static_cast<uint32_t>(value.data - input),
                                static_cast<uint32_t>(value.length)};
      std::memcpy(out + i * 8, pair, 8);
    } else {
      std::memcpy(out + i * sizeof(value), &value, sizeof(value));
    }
  }
}

// False when memory runs out.
bool gather_columns(Held& h, const unsigned char* input) {
  // Sizes first, then one block for them all.
  std::size_t total = 0;
  visit_arrays([&](auto array) {
    using A = decltype(array);
    const uint64_t n = A::of(h.record).count;
    if constexpr (A::kind == FieldKind::Record) {
      A::visit_elements(
          [&](auto field) { total += round8(n * column_size<decltype(field)::kind>()); });
    } else {
      total += round8(n * column_size<A::kind>());
    }
  });
  h.packed = std::malloc(total == 0 ? 8 : total);
  if (h.packed == nullptr) return false;
  h.packed_size = total;
  auto* next = static_cast<unsigned char*>(h.packed);
  const auto add = [&](uint64_t n, std::size_t size) {
    h.columns.push_back(
        Column{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(next)), static_cast<uint32_t>(n)});
    unsigned char* at = next;
    next += round8(n * size);
    return at;
  };
  visit_arrays([&](auto array) {
    using A = decltype(array);
    const auto& out = A::of(h.record);
    if constexpr (A::kind == FieldKind::Record) {
      A::visit_elements([&](auto field) {
        using F = decltype(field);
        unsigned char* at = add(out.count, column_size<F::kind>());
        pack_field<F>(out.data, out.count, input, at);
      });
    } else {
      unsigned char* at = add(out.count, column_size<A::kind>());
      if (out.count != 0) std::memcpy(at, out.data, out.count * column_size<A::kind>());
    }
  });
  return true;
}

}  // namespace
}  // namespace tarn::wasm

using namespace tarn;
using namespace tarn::wasm;

TARN_WASM_EXPORT void* tarn_wasm_alloc(uint32_t size) { return std::malloc(size == 0 ? 1 : size); }

TARN_WASM_EXPORT void tarn_wasm_free(void* p) { std::free(p); }

// The schema as NUL-terminated JSON, built once.
TARN_WASM_EXPORT const char* tarn_wasm_schema() {
  static const std::string schema = build_schema();
  return schema.c_str();
}

TARN_WASM_EXPORT void tarn_wasm_release() { release_held(); }

// Parses input[0, length) with these flags (the host's defaults when flags is 0) and returns the
// Result, or 0 when the input is over the limit or memory runs out.
TARN_WASM_EXPORT const Result* tarn_wasm_parse(const unsigned char* input, uint32_t length,
                                               uint32_t flags) {
  release_held();
  if (length > kInputLimit) return nullptr;
  held = new Held;
  const std::span<const unsigned char> bytes(input, length);
  const Survey s = survey(bytes);
  const Capacities& c = s.capacities;
  // The record's arrays in one block, each 8-aligned, in record order.
  std::size_t total = 0;
  const uint64_t caps[] = {c.breaks,  c.combo_colours, c.timing_points,  c.hit_objects,
                           c.sliders, c.path_segments, c.control_points, c.velocity_presets};
  static_assert(std::size(caps) == kArrayCount, "one capacity per array, in record order");
  std::copy(std::begin(caps), std::end(caps), held->capacities);
  std::size_t index = 0;
  visit_arrays([&](auto array) {
    using Element = typename decltype(array)::Element;
    total += round8(caps[index++] * sizeof(Element));
  });
  held->arrays = std::malloc(total == 0 ? 8 : total);
  if (held->arrays == nullptr) {
    release_held();
    return nullptr;
  }
  held->record = default_record();
  auto* next = static_cast<unsigned char*>(held->arrays);
  index = 0;
  visit_arrays([&](auto array) {
    using A = decltype(array);
    using Element = typename A::Element;
    A::of(held->record) = {reinterpret_cast<Element*>(next), caps[index]};
    next += round8(caps[index++] * sizeof(Element));
  });
  const ParseFlags parse_flags =
      flags != 0 ? flags : (ParseAllSections | ContinuePastUnknownSections);
  tarn_engine_v2()->parse(input, length, &held->record, parse_flags, 0);
  if (!gather_columns(*held, input)) {
    release_held();
    return nullptr;
  }
  Result& r = held->result;
  r.record = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&held->record));
  r.columns = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(held->columns.data()));
  r.column_count = static_cast<uint32_t>(held->columns.size());
  r.lines = static_cast<uint32_t>(s.lines);
  r.looks_like_beatmap = s.looks_like_beatmap() ? 1 : 0;
  r.version_line = s.version_line ? 1 : 0;
  r.packed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(held->packed));
  r.packed_size = static_cast<uint32_t>(held->packed_size);
  return &r;
}

// Runs the engine again on the held parse's input (the same bytes, at the same place) into the
// held arrays, without sizing or gathering: the engine's own cost, for the benchmark. Returns 0
// when nothing is held.
TARN_WASM_EXPORT uint32_t tarn_wasm_engine_only(const unsigned char* input, uint32_t length) {
  if (held == nullptr) return 0;
  Beatmap& r = held->record;
  const Beatmap arrays = r;
  r = default_record();
  std::size_t index = 0;
  visit_arrays([&](auto array) {
    using A = decltype(array);
    A::of(r) = {A::of(arrays).data, held->capacities[index++]};
  });
  tarn_engine_v2()->parse(input, length, &r, ParseAllSections | ContinuePastUnknownSections, 0);
  return static_cast<uint32_t>(r.HitObjects.count);
}

// The derived timing of the held parse, one DerivedObject per hit object (elementSize bytes
// each, fields at the schema's offsets), or 0 when nothing is held.
TARN_WASM_EXPORT const DerivedObject* tarn_wasm_derive() {
  if (held == nullptr) return nullptr;
  held->derived.resize(static_cast<std::size_t>(held->record.HitObjects.count));
  derive_objects(held->record, std::span<DerivedObject>(held->derived));
  return held->derived.data();
}

// The slider geometry of the held parse (paths, events, end positions), or 0 when nothing is held.
TARN_WASM_EXPORT const GeometryResult* tarn_wasm_geometry() {
  if (held == nullptr) return nullptr;
  Held& h = *held;
  h.geometry = compute_geometry(h.record);
  const auto narrow = [](const std::vector<uint64_t>& offsets, std::vector<uint32_t>& out) {
    out.assign(offsets.begin(), offsets.end());
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out.data()));
  };
  const auto address = [](const auto& v) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v.data()));
  };
  GeometryResult& r = h.geometry_result;
  r.objects = address(h.geometry.objects);
  r.object_count = static_cast<uint32_t>(h.geometry.objects.size());
  r.path_points = address(h.geometry.path_points);
  r.path_point_count = static_cast<uint32_t>(h.geometry.path_points.size());
  r.path_offsets = narrow(h.geometry.path_offsets, h.path_offsets);
  r.events = address(h.geometry.events);
  r.event_count = static_cast<uint32_t>(h.geometry.events.size());
  r.event_offsets = narrow(h.geometry.event_offsets, h.event_offsets);
  return &r;
}
