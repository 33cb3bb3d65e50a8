#include "text_signatures.hpp"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace py = pybind11;

namespace tarn::python {
namespace {

// The arguments of a signature split at its top-level commas (types may hold commas inside
// brackets, defaults inside quotes).
std::vector<std::string_view> arguments(std::string_view list) {
  std::vector<std::string_view> out;
  int depth = 0;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[' || c == '(' || c == '{') {
      ++depth;
    } else if (c == ']' || c == ')' || c == '}') {
      --depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < list.size()) out.push_back(list.substr(start));
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// "name: type = default" -> "name=default"; nothing when the default is no literal.
std::optional<std::string> text_argument(std::string_view argument) {
  argument = trimmed(argument);
  const std::size_t equals = argument.find(" = ");
  std::string_view head = argument.substr(0, equals);
  const std::size_t colon = head.find(':');
  const std::string name(trimmed(head.substr(0, colon)));
  if (equals == std::string_view::npos) return name;
  const std::string_view value = trimmed(argument.substr(equals + 3));
  if (value.find('<') != std::string_view::npos) return std::nullopt;  // a repr, not a literal
  return name + "=" + std::string(value);
}

// pybind11's docstring "name(args) -> ret\n\nrest" in text-signature form, or nothing.
std::optional<std::string> text_signature(const char* doc, std::string_view name) {
  if (doc == nullptr) return std::nullopt;
  const std::string_view text(doc);
  if (text.find("\n--\n\n") != std::string_view::npos) return std::nullopt;
  if (!text.starts_with(std::string(name) + "(")) return std::nullopt;
  const std::size_t line_end = text.find('\n');
  const std::string_view line = text.substr(0, line_end);
  const std::size_t close = line.rfind(") -> ");
  if (close == std::string_view::npos) return std::nullopt;
  std::string signature = std::string(name) + "(";
  bool first = true;
  for (std::string_view argument :
       arguments(line.substr(name.size() + 1, close - name.size() - 1))) {
    // A method's self stays a plain first parameter: inspect drops it from bound methods.
    std::optional<std::string> text_arg = text_argument(argument);
    if (!text_arg) return std::nullopt;
    if (!first) signature += ", ";
    signature += *text_arg;
    first = false;
  }
  signature += ")\n--\n\n";
  if (line_end != std::string_view::npos) {
    std::string_view rest = text.substr(line_end + 1);
    while (rest.starts_with("\n")) rest.remove_prefix(1);
    signature += rest;
  }
  return signature;
}

}  // namespace

void add_text_signatures(py::handle scope) {
  const py::dict members = scope.attr("__dict__");
  for (auto [key, value] : members) {
    PyObject* object = value.ptr();
    if (PyInstanceMethod_Check(object)) object = PyInstanceMethod_GET_FUNCTION(object);
    if (!PyCFunction_Check(object)) continue;
    PyMethodDef* def = reinterpret_cast<PyCFunctionObject*>(object)->m_ml;
    const std::optional<std::string> doc =
        text_signature(def->ml_doc, key.cast<std::string_view>());
    // Kept for the life of the process, as the function itself is.
    if (doc) def->ml_doc = strdup(doc->c_str());
  }
}

}  // namespace tarn::python
