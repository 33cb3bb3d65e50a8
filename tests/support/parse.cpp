/*
 * Runs the engine on a text and returns a record that owns its output arrays and keeps its input
 * alive. Both parse functions store the input and its owner in the record before the engine runs,
 * because the views it writes can point into those bytes. The line-end check builds on the heap
 * version: it splits a text into lines, joins them again with other endings and compares the
 * resulting records.
 */
#include "support/parse.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "support/guard_pages.h"
#include "support/record_compare.h"

namespace tarn::test {

Parsed parse(std::string_view text, ParseFlags flags, const Capacities& capacities,
             const Beatmap& preset) {
  Parsed r(capacities, preset);
  // The copy lets callers pass a temporary string, as differences_across_line_ends does with join.
  auto copy = std::make_shared<const std::string>(text);
  // An empty text goes to the engine as a null pointer with length 0.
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

std::string differences_across_line_ends(std::string_view text, ParseFlags flags) {
  std::vector<std::string_view> lines;
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", p), text.size());
    lines.push_back(text.substr(p, end - p));
    // CR LF counts as one end: in "a\r\nb" the first line ends at 1 and the next starts at 3.
    p = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  const auto join = [&](auto ending_of, bool final_end) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      out += lines[i];
      if (i + 1 < lines.size() || final_end) out += ending_of(i);
    }
    return out;
  };
  const Parsed reference = parse(join([](std::size_t) { return "\n"; }, true), flags);
  std::string differences;
  for (const char* name : {"LF", "CR LF", "CR", "mixed"}) {
    const std::string_view kind = name;
    const auto ending_of = [&](std::size_t i) -> const char* {
      if (kind == "LF") return "\n";
      if (kind == "CR LF") return "\r\n";
      if (kind == "CR") return "\r";
      static const char* const rotation[] = {"\n", "\r\n", "\r"};
      return rotation[i % 3];
    };
    for (bool final_end : {true, false}) {
      const Parsed variant = parse(join(ending_of, final_end), flags);
      const std::string d = compare_records(reference.map, reference.input, variant.map,
                                            variant.input, Views::ByText);
      if (!d.empty()) {
        differences += std::string(name) + (final_end ? "" : ", no final line end") + ":\n" + d;
      }
    }
  }
  return differences;
}

bool points_into_input(const Parsed& parsed, StrView v) {
  const unsigned char* first = parsed.input.data;
  const unsigned char* last = first + parsed.input.length;
  // An empty view exactly at the input's end still counts as inside.
  return first != nullptr && v.data >= first && v.data + v.length <= last;
}

}  // namespace tarn::test
