// Python exceptions for the host library's errors.
//
//   FileNotFound         FileNotFoundError (errno ENOENT, filename set)
//   NotAFile             IsADirectoryError (errno EISDIR)
//   ReadFailed           OSError with the operating system's errno (so PermissionError etc.)
//   Engine* / Backend*   tarn.EngineError, whose message lists the places searched
#pragma once

#include <pybind11/pybind11.h>

#include "tarn/error.hpp"

namespace tarn::python {

// Creates tarn.EngineError in the module and routes tarn::Error through the table above.
void register_errors(pybind11::module_& module);

// The exception object for an error, not raised: parse_many hands it back in the file's place.
pybind11::object exception_object(const Error& error);

// Raises the exception object of an error (the GIL must be held).
[[noreturn]] void raise(const Error& error);

}  // namespace tarn::python
