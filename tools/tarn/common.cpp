/*
 * Gives the subcommands their engine, their input bytes and their messages about doubtful input.
 * Engine and input loading turn tarn errors into a line on standard error and an empty optional,
 * while section parsing and read_standard_input throw. A flag set by claim_standard_input decides
 * whether later reads of standard input are refused.
 */
#include "common.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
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

namespace {
// Needed because descriptor 0 is valid again once /dev/null holds it, and reading it would look
// like empty input.
bool standard_input_closed = false;
}  // namespace

void claim_standard_input() noexcept {
  // F_GETFD only queries the descriptor; EBADF is the one failure that means it isn't open, so any
  // other result leaves it alone.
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
  // Tested first, so an input with neither version line nor section header gets the warning alone,
  // not the version note as well.
  if (!preamble.looks_like_beatmap) return not_a_beatmap_warning(name, input.empty());
  if (preamble.version_line) return {};
  return "tarn: note: " + name + ": no version line; format version " +
         std::to_string(assumed_version) + " assumed\n";
}

}  // namespace tarn::tool
