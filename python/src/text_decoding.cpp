#include "text_decoding.hpp"

#include <string>

namespace py = pybind11;

namespace tarn::python {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when there is none.
std::size_t utf8_sequence(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < n || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

}  // namespace

py::str decode_text(std::string_view bytes) {
  const auto size = static_cast<py::ssize_t>(bytes.size());
  if (PyObject* s = PyUnicode_DecodeUTF8(bytes.data(), size, nullptr))
    return py::reinterpret_steal<py::str>(s);
  PyErr_Clear();
  std::string repaired;
  repaired.reserve(bytes.size() + 16);
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = utf8_sequence(bytes.substr(i));
    if (n == 0) {
      repaired += "\xEF\xBF\xBD";
      ++i;
    } else {
      repaired.append(bytes.substr(i, n));
      i += n;
    }
  }
  return py::str(repaired);
}

}  // namespace tarn::python
