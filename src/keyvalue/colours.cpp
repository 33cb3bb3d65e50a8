// [Colours]: "key : red,green,blue[,alpha]". The colour is checked before the key, so a
// malformed colour counts whatever its key; only Combo1 to Combo8 are kept.
#include "keyvalue/colours.h"

#include <cstring>
#include <optional>

#include "values/integers.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

const unsigned char* find(const unsigned char* first, const unsigned char* last, unsigned char c) {
  return static_cast<const unsigned char*>(
      std::memchr(first, c, static_cast<std::size_t>(last - first)));
}

// Unlike other sections, a "//" anywhere starts a comment.
const unsigned char* cut_comment(const unsigned char* first, const unsigned char* last) {
  for (const unsigned char* p = first; p < last; ++p) {
    p = find(p, last, '/');
    if (p == nullptr) break;
    if (last - p >= 2 && p[1] == '/') return p;
  }
  return last;
}

// Reads "r,g,b" with an optional ignored fourth field; packs 0x00RRGGBB.
std::optional<ComboColour> read_colour(StrView value) {
  const unsigned char* p = value.data;
  const unsigned char* const last = view_end(value);
  uint32_t colour = 0;
  for (int component = 0; component < 3; ++component) {
    const unsigned char* comma = find(p, last, ',');
    const unsigned char* end = comma != nullptr ? comma : last;
    if (p == end) return std::nullopt;
    int64_t v = 0;
    const unsigned char* after = parse_int_prefix(p, end, &v);
    if (after == p || skip_blanks(after, end) != end) return std::nullopt;
    // As unsigned, so negative components fail with the ones above 255.
    if (static_cast<uint32_t>(v) > 255u) return std::nullopt;
    colour = (colour << 8) | static_cast<uint32_t>(v);
    if (component < 2) {
      if (comma == nullptr) return std::nullopt;
      p = comma + 1;
    } else if (comma != nullptr && find(comma + 1, last, ',') != nullptr) {
      return std::nullopt;  // more than four fields
    }
  }
  return colour;
}

// Combo1 to Combo8, ASCII space allowed around the number.
bool is_combo_key(StrView key) {
  constexpr std::size_t kPrefix = 5;
  if (key.length < kPrefix || std::memcmp(key.data, "Combo", kPrefix) != 0) return false;
  const std::optional<int32_t> n =
      parse_int_field(StrView{key.length - kPrefix, key.data + kPrefix});
  return n && *n >= 1 && *n <= 8;
}

}  // namespace

void parse_colour_line(Beatmap* out, uint64_t* colour_count, const unsigned char* first,
                       const unsigned char* last) {
  last = cut_comment(first, last);
  const unsigned char* colon = find(first, last, ':');
  if (colon == nullptr) {
    ++out->ErrorCount;
    return;
  }
  const StrView value = trim_blanks(make_view(colon + 1, last));
  if (value.length == 0) {
    ++out->ErrorCount;
    return;
  }
  const std::optional<ComboColour> colour = read_colour(value);
  if (!colour) {
    ++out->ErrorCount;
    return;
  }
  if (!is_combo_key(trim_blanks(make_view(first, colon)))) return;  // valid, but not kept
  if (*colour_count >= out->ComboColours.count) {
    ++out->ErrorCount;
    return;
  }
  out->ComboColours.data[(*colour_count)++] = *colour;
}

}  // namespace tarn
