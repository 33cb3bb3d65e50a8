#include "text_decoding.hpp"

#include <string>

namespace py = pybind11;

namespace tarn::python {
py::str decode_text(std::string_view bytes) {
  const auto size = static_cast<py::ssize_t>(bytes.size());
  // Python's own decoder with its "replace" handler: one U+FFFD per maximal ill-formed run, the
  // rule tarn/utf8.hpp gives the tool.
  if (PyObject* s = PyUnicode_DecodeUTF8(bytes.data(), size, "replace"))
    return py::reinterpret_steal<py::str>(s);
  throw py::error_already_set();
}

}  // namespace tarn::python
