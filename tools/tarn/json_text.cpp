/*
 * Converts raw bytes and floating-point numbers into values that JSON can hold, and bytes into
 * text fit for a terminal. The single-precision forms first find the shortest decimal and then go
 * through the double form, so NaN and the infinities are handled in one place.
 */
#include "json_text.hpp"

#include <cmath>

#include "tarn/single_decimal.hpp"

namespace tarn::tool {

Json json_text(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return Json(std::string(bytes));
  std::string hex;
  static constexpr char digits[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    // High half first: the byte 0xE9 adds "e9".
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  Json object = Json::object();
  object["text"] = repaired_utf8(bytes);
  object["hex"] = std::move(hex);
  return object;
}

Json json_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

Json json_number(float value) {
  // The shortest text that reads back as this float, then the double nearest to that text.
  return json_number(shortest_decimal(value));
}

Json json_single(double widened) { return json_number(shortest_decimal_of_widened(widened)); }

std::string printable(std::string_view bytes, std::size_t limit) {
  std::string out;
  static constexpr char digits[] = "0123456789abcdef";
  const std::string_view shown = bytes.substr(0, limit);
  for (std::size_t i = 0; i < shown.size();) {
    const unsigned char c = static_cast<unsigned char>(shown[i]);
    // The limit may cut a multi-byte character in two; its leftover bytes then form no valid
    // sequence and are escaped one by one, as control characters are (0x1B becomes \x1b).
    const std::size_t n = utf8_sequence_length(shown.substr(i));
    if (n > 1 || (n == 1 && c >= 0x20 && c != 0x7F)) {
      out.append(shown.substr(i, n));
      i += n;
    } else {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
      ++i;
    }
  }
  // Gives the full input size, not the number of bytes left out.
  if (bytes.size() > limit) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

}  // namespace tarn::tool
