/*
 * Compares two records through their shape: settings, then arrays, then counters, keeping the
 * first mismatch in found. The visiting lambdas return nothing and so cannot end a walk early;
 * later steps test found instead.
 */
#include "record_difference.hpp"

namespace tarn::writing {

std::optional<Difference> first_difference(const Beatmap& got, const Beatmap& want) {
  std::optional<Difference> found;
  // Later calls leave found as it is; index -1 marks a field outside the arrays.
  auto note = [&](std::string field, int64_t index) {
    if (!found) found = Difference{std::move(field), index};
  };
  visit_settings([&](auto field) {
    if (!same_value(field.of(got), field.of(want))) note(std::string(field.name), -1);
  });
  visit_arrays([&](auto array) {
    const auto& a = array.of(got);
    const auto& b = array.of(want);
    const uint64_t n = a.count < b.count ? a.count : b.count;
    // With 3 elements against 4 and the first 3 equal, i stops at n = 3, the index of the extra
    // element.
    if (a.count != b.count && !found) {
      // An element lost or added: name the first one that differs, not a field of it.
      uint64_t i = 0;
      while (i < n && same_element(a.data[i], b.data[i])) ++i;
      found = Difference{std::string(array.name), static_cast<int64_t>(i), true};
    }
    // Skipped once found is set, so a length mismatch is never followed by a field comparison.
    for (uint64_t i = 0; i < n && !found; ++i) {
      using Array = decltype(array);
      if constexpr (Array::kind == FieldKind::Record) {
        Array::visit_elements([&](auto field) {
          if (!same_value(field.of(a.data[i]), field.of(b.data[i])))
            note(std::string(array.name) + "." + std::string(field.name), static_cast<int64_t>(i));
        });
      } else if (!same_value(a.data[i], b.data[i])) {
        note(std::string(array.name), static_cast<int64_t>(i));
      }
    }
  });
  visit_counters([&](auto field) {
    if (field.name == "HitObjectFastPathCount" || field.name == "HitObjectGeneralPathCount") return;
    if (!same_value(field.of(got), field.of(want))) note(std::string(field.name), -1);
  });
  return found;
}

}  // namespace tarn::writing
