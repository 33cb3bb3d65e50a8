// Signatures inspect.signature can read for the module's functions and methods.
#pragma once

#include <pybind11/pybind11.h>

namespace tarn::python {

// Rewrites the docstring of every pybind11 function in `scope` (a class or the module) that
// starts with pybind11's own signature line ("frame(self: handle, name: str) -> object") into
// CPython's text-signature form ("frame($self, name)\n--\n\n"), which builtins expose as
// __text_signature__. Docstrings already in that form, overloads and signatures whose defaults
// are not Python literals are left as they are.
void add_text_signatures(pybind11::handle scope);

}  // namespace tarn::python
