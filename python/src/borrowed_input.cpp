#include "borrowed_input.hpp"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace tarn::python {

BorrowedInput::BorrowedInput(PyObject* source) {
  // PyBUF_SIMPLE asks for one contiguous run of bytes; a strided memoryview refuses it.
  if (PyObject_GetBuffer(source, &view_, PyBUF_SIMPLE) != 0) {
    PyErr_Clear();
    throw py::type_error(
        "source must be a path (str or os.PathLike) or contiguous bytes (bytes, bytearray, "
        "memoryview, mmap), got " +
        std::string(Py_TYPE(source)->tp_name));
  }
}

BorrowedInput::~BorrowedInput() { PyBuffer_Release(&view_); }

}  // namespace tarn::python
