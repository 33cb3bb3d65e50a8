#include "engines.h"

#include <cstring>
#include <type_traits>

#include "tarn/record_shape.hpp"

namespace tarn::test {

const std::vector<Engine>& runnable_engines() {
  static const std::vector<Engine> engines = [] {
    std::vector<Engine> list{Engine::load(with_backend(Backend::Scalar))};
    if (cpu_supports_avx2()) list.push_back(Engine::load(with_backend(Backend::Avx2)));
    return list;
  }();
  return engines;
}

ReferenceParse parse_with_room(const Engine& engine, std::string_view text, ParseFlags flags) {
  std::string input(text);
  const InputSpan span{
      input.empty() ? nullptr : reinterpret_cast<const unsigned char*>(input.data()), input.size()};
  ReferenceParse r{std::move(input), OwnedRecord(capacities_for_input(span), default_record())};
  const InputSpan in = r.span();
  engine.descriptor().parse(in.data, in.length, &r.record.map, flags, 0);
  return r;
}

// RecordFields shows every field of Beatmap but the arrays; it adds no member and derives from
// Beatmap alone, so its Beatmap is its first byte.
static_assert(std::is_standard_layout_v<RecordFields> && sizeof(RecordFields) == sizeof(Beatmap));

Beatmap engine_record_of(const BeatmapView& map) {
  Beatmap b;
  std::memcpy(&b, &map.record(), sizeof b);
  // The view hands out spans of const elements; the engine's record holds the same arrays.
  visit_arrays([&](auto array) {
    const auto elements = map.elements(array);
    array.of(b) = {const_cast<typename decltype(array)::Element*>(elements.data()),
                   elements.size()};
  });
  return b;
}

}  // namespace tarn::test
