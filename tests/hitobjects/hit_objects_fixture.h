// Helpers for the [HitObjects] suites: a file around some lines, parsed as usual or against
// unmapped pages (support/parse.h).
#pragma once

#include <string>
#include <string_view>

#include "support/parse.h"

namespace tarn::test {

// "osu file format v<version>", a [HitObjects] header and the lines, each ended by LF.
inline std::string hit_objects_file(std::string_view lines, int version = 14) {
  std::string text = "osu file format v" + std::to_string(version) + "\n[HitObjects]\n";
  text += lines;
  return text;
}

inline Parsed parse_hit_objects(std::string_view lines, int version = 14,
                                const Capacities& capacities = {}) {
  return parse(hit_objects_file(lines, version), ParseHitObjects, capacities);
}

// A whole text (usually hit_objects_file) parsed for [HitObjects] with its last byte, and the
// last element of every array, right before an unmapped page.
inline Parsed parse_at_page_end(std::string_view text, const Capacities& capacities = {}) {
  return parse_guarded(text, ParseHitObjects, capacities);
}

}  // namespace tarn::test
