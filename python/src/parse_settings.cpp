#include "parse_settings.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace py = pybind11;

namespace tarn::python {
namespace {

struct SectionName {
  const char* name;
  ParseFlags flags;
};
constexpr SectionName kSectionNames[] = {
    {"general", ParseGeneral},       {"editor", ParseEditor},  {"metadata", ParseMetadata},
    {"difficulty", ParseDifficulty}, {"events", ParseEvents},  {"timingpoints", ParseTimingPoints},
    {"colours", ParseColours},       {"colors", ParseColours}, {"hitobjects", ParseHitObjects},
    {"all", ParseAllSections},
};

constexpr const char* kKnownSections =
    "general, editor, metadata, difficulty, events, timing_points, colours, hit_objects, all";

std::string normalised(const std::string& word) {
  std::string out;
  for (char c : word)
    if (c != '-' && c != '_' && c != ' ')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

ParseFlags flags_of(const std::string& word) {
  const std::string key = normalised(word);
  for (const SectionName& s : kSectionNames)
    if (key == s.name) return s.flags;
  throw py::value_error("unknown section " + py::repr(py::str(word)).cast<std::string>() +
                        " (known: " + kKnownSections + ")");
}

}  // namespace

ParseOptions parse_options(const py::object& sections) {
  ParseOptions options;
  if (sections.is_none()) return options;
  std::vector<std::string> words;
  if (py::isinstance<py::str>(sections)) {
    const std::string list = sections.cast<std::string>();
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = list.find(',', start);
      std::string word = list.substr(start, comma - start);
      if (!normalised(word).empty()) words.push_back(std::move(word));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else if (py::isinstance<py::iterable>(sections) && !py::isinstance<py::bytes>(sections)) {
    for (py::handle item : sections) {
      if (!py::isinstance<py::str>(item))
        throw py::type_error("section names must be str, got " +
                             py::repr(item).cast<std::string>());
      words.push_back(item.cast<std::string>());
    }
  } else {
    throw py::type_error("sections must be None, a str or an iterable of str, got " +
                         py::repr(sections).cast<std::string>());
  }
  ParseFlags flags = 0;
  for (const std::string& word : words) flags |= flags_of(word);
  // An unknown section header never ends the parse, as in the default options.
  options.flags = flags | ContinuePastUnknownSections;
  return options;
}

const Engine& engine_for(const py::object& backend) {
  if (backend.is_none()) {
    // The host takes an unknown TARN_BACKEND for "choose by the processor"; from Python a
    // misspelt build name is an error, as an unknown backend argument is.
    if (const char* forced = std::getenv("TARN_BACKEND")) {
      const std::string name = normalised(forced);
      if (!name.empty() && name != "auto" && name != "avx2" && name != "scalar")
        throw py::value_error("unknown TARN_BACKEND " +
                              py::repr(py::str(forced)).cast<std::string>() +
                              " in the environment (known: \"avx2\", \"scalar\", \"auto\")");
    }
    return Engine::shared();
  }
  if (!py::isinstance<py::str>(backend))
    throw py::type_error("backend must be None, \"avx2\" or \"scalar\", got " +
                         py::repr(backend).cast<std::string>());
  const std::string name = normalised(backend.cast<std::string>());
  Backend chosen;
  if (name == "avx2") {
    chosen = Backend::Avx2;
  } else if (name == "scalar") {
    chosen = Backend::Scalar;
  } else {
    throw py::value_error("unknown backend " + py::repr(backend).cast<std::string>() +
                          " (known: \"avx2\", \"scalar\")");
  }
  // One engine per build for the life of the process; a failed load is tried again next time.
  static std::mutex mutex;
  static std::optional<Engine> loaded[2];
  std::lock_guard lock(mutex);
  std::optional<Engine>& slot = loaded[chosen == Backend::Avx2 ? 1 : 0];
  if (!slot) {
    EngineOptions options;
    options.backend = chosen;
    slot = Engine::load(options);
  }
  return *slot;
}

}  // namespace tarn::python
