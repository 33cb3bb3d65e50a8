// Caller bytes held for the life of a parse result: a Python buffer export (bytes, bytearray,
// memoryview, mmap, or anything else with the buffer protocol). While the export is held a
// bytearray cannot be resized and an mmap cannot be closed, so the views of the result stay
// inside live memory.
#pragma once

#include <Python.h>

#include <span>

namespace tarn::python {

class BorrowedInput {
 public:
  // Acquires a contiguous, read-only export of `source`; raises TypeError when it has none.
  // The GIL must be held here and in the destructor.
  explicit BorrowedInput(PyObject* source);
  ~BorrowedInput();
  BorrowedInput(const BorrowedInput&) = delete;
  BorrowedInput& operator=(const BorrowedInput&) = delete;

  // True when Python code may write to the bytes meanwhile (a bytearray, a writable mmap).
  bool writable() const noexcept { return !view_.readonly; }

  std::span<const unsigned char> bytes() const noexcept {
    return {static_cast<const unsigned char*>(view_.buf), static_cast<std::size_t>(view_.len)};
  }

 private:
  Py_buffer view_{};
};

}  // namespace tarn::python
