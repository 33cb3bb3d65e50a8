#include "common.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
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

namespace {
bool standard_input_closed = false;
}  // namespace

void claim_standard_input() noexcept {
  if (::fcntl(0, F_GETFD) != -1 || errno != EBADF) return;
  standard_input_closed = true;
  ::open("/dev/null", O_RDONLY);  // the lowest free descriptor: 0
}

Buffer read_standard_input() {
  if (standard_input_closed)
    throw Error(ErrorCode::ReadFailed, "-: standard input is closed", kStandardInput);
  return Buffer::read_to_end(0, kStandardInput);
}

std::optional<Buffer> read_input(const std::filesystem::path& path) {
  try {
    return path == kStandardInput ? read_standard_input() : Buffer::open_file(path);
  } catch (const Error& e) {
    std::cerr << "tarn: " << e.what() << "\n";
    return std::nullopt;
  }
}

std::string not_a_beatmap_warning(const std::string& name, bool empty) {
  if (empty) return "tarn: warning: " + name + ": empty input; not a beatmap (parsed anyway)\n";
  return "tarn: warning: " + name +
         ": no \"osu file format v\" version line and no section header found; not a beatmap? "
         "(parsed anyway)\n";
}

std::string preamble_message(const std::string& name, std::span<const unsigned char> input,
                             int32_t assumed_version) {
  const Preamble preamble = read_preamble(input);
  if (!preamble.looks_like_beatmap) return not_a_beatmap_warning(name, input.empty());
  if (preamble.version_line) return {};
  return "tarn: note: " + name + ": no version line; format version " +
         std::to_string(assumed_version) + " assumed\n";
}

}  // namespace tarn::tool
