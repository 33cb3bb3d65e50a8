// The record's shape for C++: the lists of tarn/record_table.h as compile-time visitors, and the
// checks that the lists and the structs of tarn/engine.h agree.
//
//   tarn::visit_settings([&](auto field) {
//     // field.name ("Title"), field.snake ("title"), decltype(field)::kind (FieldKind::Text),
//     // field.of(map) (the field of a Beatmap, by reference)
//   });
//
// visit_settings and visit_counters go over the scalar fields; visit_arrays over the output
// arrays, whose descriptors also walk their element's fields (visit_elements). Each visitor is
// called with a value of a distinct type per field, so a generic lambda sees every field with its
// own C++ type and its kind as a constant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tarn/capacity.hpp"
#include "tarn/engine.h"
#include "tarn/record_table.h"

namespace tarn {

enum class FieldKind : uint8_t {
  Int32,
  Int64,
  UInt8,
  UInt32,
  Bool,
  Double,
  Single,
  Float,
  Letter,
  Colour,
  Text,
  Record,  // an array's elements that are records with fields of their own
};

// The C++ type that holds a value of each kind.
template <FieldKind K>
struct KindType;
template <>
struct KindType<FieldKind::Int32> {
  using type = int32_t;
};
template <>
struct KindType<FieldKind::Int64> {
  using type = int64_t;
};
template <>
struct KindType<FieldKind::UInt8> {
  using type = uint8_t;
};
template <>
struct KindType<FieldKind::UInt32> {
  using type = uint32_t;
};
template <>
struct KindType<FieldKind::Bool> {
  using type = bool;
};
template <>
struct KindType<FieldKind::Double> {
  using type = double;
};
template <>
struct KindType<FieldKind::Single> {
  using type = double;
};
template <>
struct KindType<FieldKind::Float> {
  using type = float;
};
template <>
struct KindType<FieldKind::Letter> {
  using type = uint8_t;
};
template <>
struct KindType<FieldKind::Colour> {
  using type = uint32_t;
};
template <>
struct KindType<FieldKind::Text> {
  using type = StrView;
};
template <>
struct KindType<FieldKind::Record> {
  using type = void;
};  // checked field by field

template <typename Member>
struct MemberTraits;
template <typename Owner, typename T>
struct MemberTraits<T Owner::*> {
  using owner = Owner;
  using type = T;
};

// One field of a record (the Beatmap or an element record).
template <auto Member, FieldKind Kind>
struct FieldDescriptor {
  using Owner = typename MemberTraits<decltype(Member)>::owner;
  using Type = typename MemberTraits<decltype(Member)>::type;
  static constexpr FieldKind kind = Kind;
  static_assert(std::is_same_v<Type, typename KindType<Kind>::type>,
                "a field's kind does not match its type in tarn/engine.h");

  std::string_view name;   // the record's name (Title)
  std::string_view snake;  // lower case with underscores (title); the element's name for fields
                           // of element records
  std::size_t offset;      // in Owner

  static Type& of(Owner& owner) noexcept { return owner.*Member; }
  static const Type& of(const Owner& owner) noexcept { return owner.*Member; }
};

// One output array of the Beatmap; Elements walks its element's fields.
template <auto Member, FieldKind Kind, typename Elements, uint64_t Capacities::*Capacity>
struct ArrayDescriptor {
  using Array = typename MemberTraits<decltype(Member)>::type;
  using Element = std::remove_pointer_t<decltype(Array::data)>;
  static constexpr FieldKind kind = Kind;
  static_assert(Kind == FieldKind::Record || std::is_same_v<Element, typename KindType<Kind>::type>,
                "an array's kind does not match its element type in tarn/engine.h");

  using Type = Array;
  std::string_view name;
  std::string_view snake;
  std::size_t offset;  // of the OutArray in Beatmap

  static Array& of(Beatmap& map) noexcept { return map.*Member; }
  static const Array& of(const Beatmap& map) noexcept { return map.*Member; }
  static uint64_t& capacity(Capacities& c) noexcept { return c.*Capacity; }
  static uint64_t capacity(const Capacities& c) noexcept { return c.*Capacity; }
  template <typename Visitor>
  static constexpr void visit_elements(Visitor&& visit) {
    Elements::visit(visit);
  }
};

namespace record_detail {

#define TARN_DESCRIBE_FIELD(Name, snake, Kind)                                  \
  visit(::tarn::FieldDescriptor<&Beatmap::Name, FieldKind::Kind>{#Name, #snake, \
                                                                 offsetof(Beatmap, Name)});
#define TARN_DESCRIBE_ELEMENT_FIELD(Element, Name, Kind)                          \
  visit(::tarn::FieldDescriptor<&Element::Name, FieldKind::Kind>{#Name, #Element, \
                                                                 offsetof(Element, Name)});
#define TARN_DESCRIBE_ELEMENTS(Name, snake, Element, Kind, ELEMENTS) \
  struct Name##Elements {                                            \
    template <typename Visitor>                                      \
    static constexpr void visit([[maybe_unused]] Visitor& visit) {   \
      ELEMENTS(TARN_DESCRIBE_ELEMENT_FIELD)                          \
    }                                                                \
  };
TARN_RECORD_ARRAYS(TARN_DESCRIBE_ELEMENTS)
#undef TARN_DESCRIBE_ELEMENTS

}  // namespace record_detail

// Calls visit(field) for every setting, in record order.
template <typename Visitor>
constexpr void visit_settings(Visitor&& visit) {
  TARN_RECORD_SETTINGS(TARN_DESCRIBE_FIELD)
}

// Calls visit(field) for every counter, in record order.
template <typename Visitor>
constexpr void visit_counters(Visitor&& visit) {
  TARN_RECORD_COUNTERS(TARN_DESCRIBE_FIELD)
}

// Calls visit(array) for every output array, in record order.
template <typename Visitor>
constexpr void visit_arrays(Visitor&& visit) {
#define TARN_DESCRIBE_ARRAY(Name, snake, Element, Kind, ELEMENTS)                               \
  visit(::tarn::ArrayDescriptor<&Beatmap::Name, FieldKind::Kind, record_detail::Name##Elements, \
                                &Capacities::snake>{#Name, #snake, offsetof(Beatmap, Name)});
  TARN_RECORD_ARRAYS(TARN_DESCRIBE_ARRAY)
#undef TARN_DESCRIBE_ARRAY
}

#undef TARN_DESCRIBE_FIELD
#undef TARN_DESCRIBE_ELEMENT_FIELD

// Number of scalar fields of each kind of list, and of arrays.
#define TARN_COUNT_ONE(...) +1
inline constexpr std::size_t kSettingCount = 0 TARN_RECORD_SETTINGS(TARN_COUNT_ONE);
inline constexpr std::size_t kCounterCount = 0 TARN_RECORD_COUNTERS(TARN_COUNT_ONE);
inline constexpr std::size_t kArrayCount = 0 TARN_RECORD_ARRAYS(TARN_COUNT_ONE);
#undef TARN_COUNT_ONE

namespace record_detail {

// The number of members of an aggregate: the most initialisers T{...} accepts. Each initialiser
// converts to whatever member it meets, so brace elision never spreads one over two members.
struct AnyValue {
  template <typename T>
  constexpr operator T() const noexcept;
};
template <typename T, typename Indices, typename = void>
struct InitialisableWith : std::false_type {};
template <typename T, std::size_t... I>
struct InitialisableWith<T, std::index_sequence<I...>,
                         std::void_t<decltype(T{(void(I), AnyValue{})...})>> : std::true_type {};
template <typename T, std::size_t N = 0>
constexpr std::size_t member_count() {
  if constexpr (InitialisableWith<T, std::make_index_sequence<N + 1>>::value)
    return member_count<T, N + 1>();
  else
    return N;
}

// Walks a list of fields in the order given, checking that each starts where the one before it
// ends (after the alignment padding the compiler puts there) and that the last one ends the
// struct. With the member count, that proves the list names every member, in order.
struct LayoutCheck {
  std::size_t end = 0;
  std::size_t fields = 0;
  bool ordered = true;
  template <typename Field>
  constexpr void operator()(const Field& field) {
    using T = typename Field::Type;
    const std::size_t padded = (end + alignof(T) - 1) / alignof(T) * alignof(T);
    ordered = ordered && field.offset == padded;
    end = field.offset + sizeof(T);
    ++fields;
  }
};

template <typename Struct, typename Walk>
constexpr bool lists_every_member(Walk walk) {
  LayoutCheck check;
  walk(check);
  return check.ordered && check.fields == member_count<Struct>() &&
         (check.end + alignof(Struct) - 1) / alignof(Struct) * alignof(Struct) == sizeof(Struct);
}

}  // namespace record_detail

static_assert(record_detail::lists_every_member<Beatmap>([](auto& check) {
                visit_settings(check);
                visit_arrays(check);
                visit_counters(check);
              }),
              "tarn/record_table.h does not list every field of Beatmap in order");
#define TARN_CHECK_ELEMENTS(Name, snake, Element, Kind, ELEMENTS)                          \
  static_assert(FieldKind::Kind != FieldKind::Record ||                                    \
                    record_detail::lists_every_member<Element>(                            \
                        [](auto& check) { record_detail::Name##Elements::visit(check); }), \
                "tarn/record_table.h does not list every field of " #Element " in order");
TARN_RECORD_ARRAYS(TARN_CHECK_ELEMENTS)
#undef TARN_CHECK_ELEMENTS

}  // namespace tarn
