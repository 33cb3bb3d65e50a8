// Text of a view that may not be valid UTF-8 (the engine stores bytes as they are): the rule by
// which the tool and the Python package show it, so that both show the same text. Each maximal
// run of bytes that begins a valid sequence but does not finish it, and each byte that can begin
// none, becomes one U+FFFD: the rule of Python's bytes.decode("utf-8", "replace") (and of the
// Unicode standard's recommended practice), so text shown by the tool equals Python's own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

struct Utf8Prefix {
  std::size_t valid;  // length of the valid sequence at the start, or 0
  std::size_t taken;  // bytes one replacement character stands for when it is not valid (>= 1)
};

// The sequence at the start of a non-empty `s`: how long it is when valid (rejecting overlong
// forms, surrogates and code points above U+10FFFF), else the length of its longest start that
// some valid sequence shares (at least one byte).
constexpr Utf8Prefix utf8_prefix_length(std::string_view s) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(0);
  if (c < 0x80) return {1, 1};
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
    return {0, 1};
  }
  // The second byte has the lead's own range; later ones any continuation byte.
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= s.size()) return {0, i};
    const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (byte(i) < lo || byte(i) > hi) return {0, i};
  }
  return {n, n};
}

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one (or `s` is
// empty).
constexpr std::size_t utf8_sequence_length(std::string_view s) noexcept {
  return s.empty() ? 0 : utf8_prefix_length(s).valid;
}

constexpr bool is_valid_utf8(std::string_view bytes) noexcept {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = utf8_sequence_length(bytes.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// `bytes` with every ill-formed run replaced by U+FFFD, as Python's decoder replaces it.
inline std::string repaired_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + 16);
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Prefix at = utf8_prefix_length(bytes.substr(i));
    if (at.valid == 0)
      text += "\xEF\xBF\xBD";
    else
      text.append(bytes.substr(i, at.valid));
    i += at.taken;
  }
  return text;
}

}  // namespace tarn
