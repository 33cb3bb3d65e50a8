#include "support/parse.h"

#include <string>

#include "engine/driver.h"
#include "support/guard_pages.h"

namespace tarn::test {

Parsed parse(std::string_view text, ParseFlags flags, const Capacities& capacities,
             const Beatmap& preset) {
  Parsed r(capacities, preset);
  auto copy = std::make_shared<const std::string>(text);
  r.input = {copy->empty() ? nullptr : reinterpret_cast<const unsigned char*>(copy->data()),
             copy->size()};
  r.input_owner = std::move(copy);
  parse_beatmap(r.input.data, r.input.length, &r.map, flags, 0);
  return r;
}

Parsed parse_guarded(std::string_view text, ParseFlags flags, const Capacities& capacities,
                     const Beatmap& preset) {
  Parsed r(capacities, preset);
  auto guarded = std::make_shared<const GuardedInput>(text, Edge::Back);
  r.input = guarded->span();
  r.input_owner = std::move(guarded);
  parse_beatmap(r.input.data, r.input.length, &r.map, flags, 0);
  return r;
}

bool points_into_input(const Parsed& parsed, StrView v) {
  const unsigned char* first = parsed.input.data;
  const unsigned char* last = first + parsed.input.length;
  return first != nullptr && v.data >= first && v.data + v.length <= last;
}

}  // namespace tarn::test
