#include "json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tarn::tool {
namespace {

// Length of the valid UTF-8 sequence at the start of `s` (rejecting overlong forms, surrogates
// and code points above U+10FFFF), or 0 when it is not one.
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
  if (s.size() < n) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = utf8_sequence(bytes.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

Json json_text(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return Json(std::string(bytes));
  std::string text, hex;
  static constexpr char digits[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = utf8_sequence(bytes.substr(i));
    if (n == 0) {
      text += "\xEF\xBF\xBD";
      ++i;
    } else {
      text.append(bytes.substr(i, n));
      i += n;
    }
  }
  Json object = Json::object();
  object["text"] = std::move(text);
  object["hex"] = std::move(hex);
  return object;
}

Json json_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

Json json_number(float value) {
  if (!std::isfinite(value)) return json_number(static_cast<double>(value));
  char digits[64];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits - 1, value);
  *end = '\0';
  // The shortest text that reads back as this float, then the double nearest to that text.
  return std::strtod(digits, nullptr);
}

Json json_single(double widened) {
  const float narrow = static_cast<float>(widened);
  if (static_cast<double>(narrow) == widened) return json_number(narrow);
  return json_number(widened);
}

std::string printable(std::string_view bytes, std::size_t limit) {
  std::string out;
  static constexpr char digits[] = "0123456789abcdef";
  const std::string_view shown = bytes.substr(0, limit);
  for (std::size_t i = 0; i < shown.size();) {
    const unsigned char c = static_cast<unsigned char>(shown[i]);
    const std::size_t n = utf8_sequence(shown.substr(i));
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
  if (bytes.size() > limit) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

}  // namespace tarn::tool
