// The hit-sample grammar read field by field, byte by byte, with none of the shortcuts of
// hitobjects/hit_sample.h (nor its general reading, which takes some of them): what every
// shortcut there is compared with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarn::test {

inline bool sample_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }
inline bool sample_digit(char c) { return c >= '0' && c <= '9'; }

// Up to field_limit fields of optional space, an optional sign, digits (value at most
// 2147483647 whatever the sign) and optional space, separated by ":"; after the field_limit-th
// ":" anything. Empty text is valid; otherwise at least two fields.
inline bool reference_hit_sample(std::string_view text, int field_limit) {
  if (text.empty()) return true;
  std::size_t i = 0;
  int colons = 0;
  for (;;) {
    while (i < text.size() && sample_space(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digits = i;
    uint64_t value = 0;
    for (; i < text.size() && sample_digit(text[i]); ++i) {
      if (value <= 2147483647) value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    if (i == digits || value > 2147483647) return false;
    while (i < text.size() && sample_space(text[i])) ++i;
    if (i == text.size()) return colons >= 1;
    if (text[i] != ':') return false;
    if (++colons == field_limit) return true;
    ++i;
  }
}

// A hit sample as the object tails take it: the range up to its first ",", read with limit 4.
struct ReferenceCut {
  bool ok;
  std::string_view text;
};
inline ReferenceCut reference_cut(std::string_view range) {
  const std::string_view text = range.substr(0, range.find(','));
  return {reference_hit_sample(text, 4), text};
}

// Edge sets: the first `entries` "|"-separated entries; an empty one passes, any other is a hit
// sample with limit 4.
inline bool reference_edge_sets(std::string_view sets, uint64_t entries) {
  for (uint64_t e = 0; e < entries; ++e) {
    const std::size_t bar = sets.find('|');
    const std::string_view entry = sets.substr(0, bar);
    if (!entry.empty() && !reference_hit_sample(entry, 4)) return false;
    if (bar == std::string_view::npos) return true;
    sets.remove_prefix(bar + 1);
  }
  return true;
}

// The common head "d:d:d:", one to seven digits and ":" at the start of a range: the offset just
// past that ":", else 0.
inline uint64_t reference_volume_fields_end(std::string_view range) {
  for (std::size_t i = 0; i < 6; ++i)
    if (i >= range.size() || (i % 2 == 0 ? !sample_digit(range[i]) : range[i] != ':')) return 0;
  std::size_t digits = 0;
  while (6 + digits < range.size() && sample_digit(range[6 + digits])) ++digits;
  if (digits < 1 || digits > 7 || 6 + digits >= range.size() || range[6 + digits] != ':') return 0;
  return 7 + digits;
}

}  // namespace tarn::test
