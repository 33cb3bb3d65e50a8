// JSON values for what a beatmap may hold but JSON cannot say directly.
//
// Strings: a view holding valid UTF-8 becomes a JSON string. Any other byte sequence becomes an
// object {"text": <the bytes with each byte that starts no valid sequence replaced by one U+FFFD
// (tarn::repaired_utf8)>, "hex": <every byte as two lower-case hex digits>}, so nothing is lost
// and nothing throws.
// Numbers: non-finite doubles become the strings "NaN", "Infinity" and "-Infinity"; single
// precision values, whether held as float or widened to double, are written with the fewest
// digits that read back as the same float (0.7, not 0.699999988079071).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "tarn/utf8.hpp"

namespace tarn::tool {

using Json = nlohmann::ordered_json;

Json json_text(std::string_view bytes);
Json json_number(double value);
Json json_number(float value);
// A field the engine reads in single precision and stores widened: written as the float it holds,
// or in full when it holds a value no float has (a host default such as 0.7 as a double).
Json json_single(double widened);

// The summary visitors' values (tarn/summary.hpp) as JSON: texts by json_text, the rest as is.
template <typename Value>
Json json_value(const Value& value) {
  if constexpr (std::is_same_v<Value, std::string_view>) {
    return json_text(value);
  } else {
    return value;
  }
}

// Printable text for a terminal: valid UTF-8 as is except control characters, which (like
// invalid bytes) are written as \xNN escapes; at most `limit` bytes of the input are shown.
std::string printable(std::string_view bytes, std::size_t limit = 160);

}  // namespace tarn::tool
