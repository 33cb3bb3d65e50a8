#include "common.hpp"

#include <iostream>
#include <stdexcept>

namespace tarn::tool {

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
  const SectionList sections = read_section_list(list);
  if (!sections.ok())
    throw std::invalid_argument("unknown section \"" + std::string(sections.unknown) +
                                "\" (known: " + section_option_names() + ")");
  return sections.flags;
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
