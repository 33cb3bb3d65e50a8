// Section names are the header words of the engine's own section table (text/lines.h), so a
// section added there is named here with no second list.
#include "tarn/section_names.hpp"

#include <cctype>

#include "text/lines.h"

namespace tarn {
namespace {

// Lower case, without the separators a name may carry.
std::string folded(std::string_view word) {
  std::string out;
  for (const char c : word)
    if (c != '-' && c != '_' && c != ' ')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view header_word(Section section) {
  const std::string_view header = section_header(section);
  return header.substr(1, header.size() - 2);
}

}  // namespace

std::optional<ParseFlags> section_flags_named(std::string_view name) {
  const std::string key = folded(name);
  if (key == "all") return ParseAllSections;
  if (key == "colors") return section_flag(Section::Colours);
  for (unsigned s = 1; s <= kSectionCount; ++s)
    if (key == folded(header_word(static_cast<Section>(s))))
      return section_flag(static_cast<Section>(s));
  return std::nullopt;
}

SectionList read_section_list(std::string_view list) {
  SectionList result;
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    if (!folded(item).empty()) {
      const std::optional<ParseFlags> flags = section_flags_named(item);
      if (!flags) {
        result.unknown = item;
        return result;
      }
      result.flags |= *flags;
    }
    if (comma == std::string_view::npos) return result;
    list.remove_prefix(comma + 1);
  }
}

std::string section_option_names() {
  // The header words in snake case: "TimingPoints" is written timing_points.
  std::string out;
  for (unsigned s = 1; s <= kSectionCount; ++s) {
    const std::string_view word = header_word(static_cast<Section>(s));
    for (std::size_t i = 0; i < word.size(); ++i) {
      const auto c = static_cast<unsigned char>(word[i]);
      if (i != 0 && std::isupper(c)) out += '_';
      out += static_cast<char>(std::tolower(c));
    }
    out += ", ";
  }
  return out + "all";
}

}  // namespace tarn
