// SampleSet and Countdown: a number or table words.
#include "keyvalue/enum_fields.h"

#include <cstring>

#include "keyvalue/field_handlers.h"
#include "keyvalue/key_tables.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

// The whole text is an optional sign and digits, within the full int32 range (so -2147483648 is
// a number here, unlike in the integer fields). Anything else is left to the word reader.
std::optional<int32_t> read_whole_number(const unsigned char* p, const unsigned char* last) {
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (p == last) return std::nullopt;
  uint64_t magnitude = 0;
  for (; p != last; ++p) {
    const unsigned d = static_cast<unsigned>(*p) - '0';
    if (d > 9) return std::nullopt;
    // Checked before each step, so the 64-bit accumulator never overflows.
    constexpr uint64_t kLimit = 0x1999999999999999u;
    if (magnitude > kLimit || (magnitude == kLimit && d > 5)) return std::nullopt;
    magnitude = magnitude * 10 + d;
  }
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  return static_cast<int32_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace

std::optional<int32_t> parse_enum_field(StrView value, const EnumTable& table) {
  const StrView trimmed = trim_ascii_space(value);
  if (trimmed.length == 0) return std::nullopt;
  const unsigned char* p = trimmed.data;
  const unsigned char* const last = view_end(trimmed);

  if (const std::optional<int32_t> number = read_whole_number(p, last)) return number;

  uint32_t result = 0;
  while (true) {
    const auto* comma =
        static_cast<const unsigned char*>(std::memchr(p, ',', static_cast<std::size_t>(last - p)));
    const unsigned char* piece_end = comma != nullptr ? comma : last;
    const StrView piece = trim_ascii_space(make_view(p, piece_end));
    // The lookup refuses empty and over-long pieces before hashing.
    const EnumEntry* entry = table_lookup(table, piece.data, piece.length);
    if (entry == nullptr) return std::nullopt;
    result |= entry->value;
    if (comma == nullptr) break;
    p = skip_ascii_space(comma + 1, last);
    if (p == last) return std::nullopt;  // a "," with nothing after it
  }
  return static_cast<int32_t>(result);
}

bool handle_sample_set(Beatmap* out, uint64_t length, const unsigned char* text) {
  // A list is never a sample set, whatever its words.
  if (length != 0 && std::memchr(text, ',', length) != nullptr) return false;
  const std::optional<int32_t> v = parse_enum_field(StrView{length, text}, SampleSetTable);
  if (!v || *v < 0 || *v > 3) return false;
  out->SampleSet = *v;
  return true;
}

bool handle_countdown(Beatmap* out, uint64_t length, const unsigned char* text) {
  const std::optional<int32_t> v = parse_enum_field(StrView{length, text}, CountdownTable);
  if (!v) return false;
  out->Countdown = *v;
  return true;
}

}  // namespace tarn
