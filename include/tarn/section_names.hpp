// Section names as options take them: the tool's --sections and the Python package's sections=.
//
// A name is a section's header word ("HitObjects") in any letter case, with "_", "-" and spaces
// ignored ("hit_objects", "Hit-Objects", "hitobjects"); "colors" also names [Colours], and "all"
// names every section.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tarn/engine.h"
#include "tarn/export.hpp"

namespace tarn {

// The ParseFlags bits of one name, or nothing when it names no section (nor does an empty name).
TARN_API std::optional<ParseFlags> section_flags_named(std::string_view name);

struct SectionList {
  ParseFlags flags = 0;      // the sections named
  std::string_view unknown;  // the first item that names no section; empty when every one does
  bool ok() const noexcept { return unknown.empty(); }
};
// A comma-separated list of names; empty items (nothing but "_", "-" and spaces) are skipped.
TARN_API SectionList read_section_list(std::string_view list);

// The names for messages and help: "general, editor, ..., timing_points, colours, hit_objects,
// all".
TARN_API std::string section_option_names();

}  // namespace tarn
