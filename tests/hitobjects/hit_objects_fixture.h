// Helpers for the [HitObjects] suites: a file around some lines, and a parse whose input ends
// right before an unreadable page, so any read past the input end faults.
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

// Parses text placed at the very end of a readable page followed by an inaccessible one.
// The views of the result point into that mapping, which lives as long as the process.
Parsed parse_at_page_end(std::string_view text, const Capacities& capacities = {});

}  // namespace tarn::test
