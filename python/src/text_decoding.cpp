#include "text_decoding.hpp"

#include <string>

#include "tarn/utf8.hpp"

namespace py = pybind11;

namespace tarn::python {
py::str decode_text(std::string_view bytes) {
  const auto size = static_cast<py::ssize_t>(bytes.size());
  if (PyObject* s = PyUnicode_DecodeUTF8(bytes.data(), size, nullptr))
    return py::reinterpret_steal<py::str>(s);
  PyErr_Clear();
  return py::str(repaired_utf8(bytes));
}

}  // namespace tarn::python
