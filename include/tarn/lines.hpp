// Walks an input line by line with the engine's own line rules, and tells for every line which
// section it belongs to. The sizing pass and the command-line tool use it; it allocates nothing.
//
// Line rules: a line runs up to the first CR or LF, or to the input end; CR LF is one terminator;
// a UTF-8 byte-order mark at the very start is skipped. A header line starts with "[" and, once
// trailing tabs and spaces are removed, is at least 2 bytes long and ends with "]". The section a
// header names is found by exact, case-sensitive comparison of the whole line (trailing blanks
// included), so "[General] " is a header that names no section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace tarn {

// The values are the section's bit in ParseFlags. None: the preamble, or a header naming no
// section.
enum class Section : uint8_t {
  None = 0,
  General = 1,
  Editor = 2,
  Metadata = 3,
  Difficulty = 4,
  Events = 5,
  TimingPoints = 6,
  Colours = 7,
  HitObjects = 8,
};

inline constexpr uint64_t section_flag(Section s) {
  return s == Section::None ? 0 : uint64_t{1} << static_cast<unsigned>(s);
}

// The header text of a section, with its brackets ("[HitObjects]"); empty for None.
inline constexpr std::string_view section_header(Section s) {
  constexpr std::string_view names[] = {
      "",         "[General]",      "[Editor]",  "[Metadata]",  "[Difficulty]",
      "[Events]", "[TimingPoints]", "[Colours]", "[HitObjects]"};
  return names[static_cast<unsigned>(s)];
}

struct Line {
  std::string_view text;  // the line without its terminator; never empty
  uint64_t number;        // 1-based, counting CR LF, lone CR and lone LF as one line end each
  Section section;        // the section the line is in (for a header: the section it names)
  bool header;            // a section header line
  bool preamble;          // before the first header line
};

inline bool is_header_text(std::string_view line) {
  if (line.empty() || line.front() != '[') return false;
  std::size_t n = line.size();
  while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
  return n >= 2 && line[n - 1] == ']';
}

inline Section section_named(std::string_view header) {
  for (unsigned s = 1; s <= 8; ++s)
    if (header == section_header(static_cast<Section>(s))) return static_cast<Section>(s);
  return Section::None;
}

// Calls visit(const Line&) for every non-empty line of the input, in order.
template <typename Visitor>
void for_each_line(std::span<const unsigned char> input, Visitor&& visit) {
  const unsigned char* p = input.data();
  const unsigned char* const end = p + input.size();
  if (input.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
  // The next CR and LF are cached so that a file without one of them costs one search, not one
  // per line.
  auto find = [end](const unsigned char* from, unsigned char byte) {
    const void* hit =
        from < end ? std::memchr(from, byte, static_cast<std::size_t>(end - from)) : nullptr;
    return hit ? static_cast<const unsigned char*>(hit) : end;
  };
  const unsigned char* next_cr = find(p, '\r');
  const unsigned char* next_lf = find(p, '\n');
  uint64_t number = 1;
  Section section = Section::None;
  bool preamble = true;
  while (p < end) {
    if (next_cr < p) next_cr = find(p, '\r');
    if (next_lf < p) next_lf = find(p, '\n');
    const unsigned char* e = next_cr < next_lf ? next_cr : next_lf;
    if (e > p) {
      Line line{{reinterpret_cast<const char*>(p), static_cast<std::size_t>(e - p)},
                number,
                section,
                false,
                preamble};
      if (is_header_text(line.text)) {
        section = section_named(line.text);
        preamble = false;
        line.section = section;
        line.header = true;
        line.preamble = false;
      }
      visit(static_cast<const Line&>(line));
    }
    if (e == end) break;
    ++number;
    p = (*e == '\r' && end - e >= 2 && e[1] == '\n') ? e + 2 : e + 1;
  }
}

}  // namespace tarn
