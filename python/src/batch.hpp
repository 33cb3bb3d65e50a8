// tarn.parse_many: files parsed on a pool of C++ threads, handed back in input order.
//
// Workers read and parse without the GIL. They run at most a few files per thread ahead of the
// consumer, so a long batch holds a bounded number of results at once; the iterator waits,
// without the GIL, for the next file in order.
#pragma once

#include <pybind11/pybind11.h>

namespace tarn::python {

void bind_batch(pybind11::module_& module);

}  // namespace tarn::python
