/*
 * Turns the Python-side section and backend arguments into parse flags and a loaded engine,
 * raising a Python TypeError or ValueError for input it can't use. The two entry points are
 * independent of each other and may be called in either order. Section choices are computed afresh
 * on each call, while explicitly named backends share engines held in function-level statics
 * behind a mutex.
 */
#include "parse_settings.hpp"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tarn/section_names.hpp"

namespace py = pybind11;

namespace tarn::python {
namespace {

// Lowercases the word and drops separators, so "AVX-2" and "avx_2" both become "avx2". The cast to
// unsigned char matters because std::tolower is undefined for negative char values.
std::string normalised(const std::string& word) {
  std::string out;
  for (char c : word)
    if (c != '-' && c != '_' && c != ' ')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

[[noreturn]] void unknown_section(std::string_view word) {
  throw py::value_error("unknown section " +
                        py::repr(py::str(word.data(), word.size())).cast<std::string>() +
                        " (known: " + section_option_names() + ")");
}

}  // namespace

ParseOptions parse_options(const py::object& sections) {
  ParseOptions options;
  if (sections.is_none()) return options;
  ParseFlags flags = 0;
  // Tested before the iterable case because a str is itself iterable and would be read one
  // character at a time.
  if (py::isinstance<py::str>(sections)) {
    const std::string list = sections.cast<std::string>();
    const SectionList read = read_section_list(list);
    if (!read.ok()) unknown_section(read.unknown);
    flags = read.flags;
  } else if (py::isinstance<py::iterable>(sections) && !py::isinstance<py::bytes>(sections)) {
    // Flags are combined with OR, so order and duplicates make no difference. An empty iterable
    // leaves flags at 0, unlike None, which returns the default options.
    for (py::handle item : sections) {
      if (!py::isinstance<py::str>(item))
        throw py::type_error("section names must be str, got " +
                             py::repr(item).cast<std::string>());
      const std::string word = item.cast<std::string>();
      const std::optional<ParseFlags> named = section_flags_named(word);
      if (!named) unknown_section(word);
      flags |= *named;
    }
  } else {
    throw py::type_error("sections must be None, a str or an iterable of str, got " +
                         py::repr(sections).cast<std::string>());
  }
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
      // A value made only of separators, such as "--", normalises to empty and passes like an
      // unset variable.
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
  // Slot 0 holds the scalar engine and slot 1 the AVX2 one. The lock is held through the load, so
  // a second caller waits and then finds the slot filled.
  std::optional<Engine>& slot = loaded[chosen == Backend::Avx2 ? 1 : 0];
  if (!slot) {
    EngineOptions options;
    options.backend = chosen;
    slot = Engine::load(options);
  }
  // The reference outlives the lock because a filled slot is never assigned again.
  return *slot;
}

}  // namespace tarn::python
