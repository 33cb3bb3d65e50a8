/*
 * Turns a tarn::Error into a Python exception object in one place, exception_object, and uses it
 * for both ways out: raise for binding code that holds an Error, and a translator for one thrown
 * through a bound function. File errors become OSError or a subclass, engine errors the module's
 * own type. register_errors must run before either route meets an engine error, because it sets
 * the pointer they build that exception from.
 */
#include "errors.hpp"

#include <cerrno>
#include <cstring>

namespace py = pybind11;

namespace tarn::python {
namespace {

PyObject* engine_error_type = nullptr;  // owned by the module for the life of the interpreter

// Zero means the error carries no operating system code, so the fallback stands in: FileNotFound
// with code 0 gives ENOENT, while a recorded EACCES is kept and becomes PermissionError.
int errno_of(const Error& error, int fallback) {
  const int code = error.os_error().value();
  return code != 0 ? code : fallback;
}

// OSError(errno, strerror, filename) returns the matching subclass (FileNotFoundError, ...).
py::object os_error(int code, const Error& error) {
  py::object filename =
      error.path().empty()
          ? py::object(py::none())
          : py::reinterpret_steal<py::object>(PyUnicode_DecodeFSDefault(error.path().c_str()));
  return py::reinterpret_borrow<py::object>(PyExc_OSError)(code, std::strerror(code), filename);
}

}  // namespace

py::object exception_object(const Error& error) {
  switch (error.code()) {
    case ErrorCode::FileNotFound:
      return os_error(errno_of(error, ENOENT), error);
    case ErrorCode::NotAFile:
      return os_error(errno_of(error, EISDIR), error);
    case ErrorCode::ReadFailed:
      return os_error(errno_of(error, EIO), error);
    case ErrorCode::EngineNotFound:
    case ErrorCode::EngineInvalid:
    case ErrorCode::BackendUnsupported:
      break;
  }
  return py::reinterpret_borrow<py::object>(engine_error_type)(error.what());
}

void raise(const Error& error) {
  py::object exception = exception_object(error);
  // The type is read from the object, since calling OSError may have returned a subclass.
  // error_already_set takes over the pending Python error, so it must be set before the throw.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

void register_errors(py::module_& module) {
  // Never destroyed: the type lives as long as the interpreter that may still raise it.
  auto& engine_error = *new py::exception<Error>(module, "EngineError", PyExc_RuntimeError);
  engine_error.doc() =
      "No usable Tarn engine library: none found in any place searched (the message lists them),\n"
      "an incompatible one, or the AVX2 build forced on a processor without AVX2.";
  engine_error_type = engine_error.ptr();
  // An exception that is not a tarn::Error leaves through the rethrow, and pybind11 then offers it
  // to the next translator.
  py::register_exception_translator([](std::exception_ptr pending) {
    if (!pending) return;
    try {
      std::rethrow_exception(pending);
    } catch (const Error& error) {
      py::object exception = exception_object(error);
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    }
  });
}

}  // namespace tarn::python
