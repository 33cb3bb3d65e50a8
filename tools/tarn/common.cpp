#include "common.hpp"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace tarn::tool {
namespace {

std::string lower_without_separators(std::string word) {
  std::string out;
  for (char c : word)
    if (c != '-' && c != '_' && c != ' ')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A section's name on the command line: its header word in lower case ("hitobjects").
std::string command_line_name(Section section) {
  const std::string_view header = section_header(section);
  return lower_without_separators(std::string(header.substr(1, header.size() - 2)));
}

Section section_named_on_command_line(const std::string& key) {
  for (unsigned s = 1; s <= kSectionCount; ++s)
    if (key == command_line_name(static_cast<Section>(s))) return static_cast<Section>(s);
  return Section::None;
}

}  // namespace

std::optional<Engine> load_engine(bool scalar) {
  try {
    EngineOptions options;
    if (scalar) options.backend = Backend::Scalar;
    return Engine::load(options);
  } catch (const Error& e) {
    std::cerr << "tarn: " << e.what() << "\n";
    return std::nullopt;
  }
}

ParseFlags parse_section_names(const std::string& list) {
  ParseFlags flags = 0;
  std::stringstream in(list);
  std::string word;
  while (std::getline(in, word, ',')) {
    const std::string key = lower_without_separators(word);
    if (key.empty()) continue;
    if (key == "all") {
      flags |= ParseAllSections;
      continue;
    }
    const std::string british = key == "colors" ? "colours" : key;
    const Section section = section_named_on_command_line(british);
    if (section == Section::None)
      throw std::invalid_argument("unknown section \"" + word +
                                  "\" (known: " + section_names_help() + ")");
    flags |= section_flag(section);
  }
  return flags;
}

std::string section_names_help() {
  std::string out;
  for (unsigned s = 1; s <= kSectionCount; ++s) {
    out += command_line_name(static_cast<Section>(s));
    out += ',';
  }
  return out + "all";
}

std::optional<Buffer> read_input(const std::filesystem::path& path) {
  try {
    return Buffer::open_file(path);
  } catch (const Error& e) {
    std::cerr << "tarn: " << e.what() << "\n";
    return std::nullopt;
  }
}

void warn_if_not_beatmap(const std::filesystem::path& path, const Preamble& preamble,
                         int32_t assumed_version, std::ostream& err) {
  if (preamble.looks_like_beatmap) {
    if (!preamble.version_line)
      err << "tarn: note: " << path.string() << ": no version line; format version "
          << assumed_version << " assumed\n";
    return;
  }
  err << "tarn: warning: " << path.string()
      << ": no \"osu file format v\" version line and no section header found; "
         "not a beatmap? (parsed anyway)\n";
}

}  // namespace tarn::tool
