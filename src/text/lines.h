// The line, header, version-line and section rules, written once for the engine and the host
// library (the tool and the Python package reach them through the host API). The engine's line
// scanner (text/line_scanner.h) and the host's sizing pass (host/survey_walk.inc, 64 bytes at a
// time) apply them at speed; reported_lines uses the header and section rules; for_each_line
// below walks an input line by line, for the host's preamble reading (looks_like_beatmap) and for
// the tests. Internal: never installed, and no public header includes it. It uses only the
// standard library and the C ABI header, so the host compiles it exactly as the engine does.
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
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "tarn/engine.h"

namespace tarn {

// ---- Sections -------------------------------------------------------------------------------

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

inline constexpr unsigned kSectionCount = 8;

inline constexpr uint64_t section_flag(Section s) {
  return s == Section::None ? 0 : uint64_t{1} << static_cast<unsigned>(s);
}

// The header text of a section, with its brackets ("[HitObjects]"); empty for None.
inline constexpr std::string_view section_header(Section s) {
  constexpr std::string_view names[kSectionCount + 1] = {
      "",         "[General]",      "[Editor]",  "[Metadata]",  "[Difficulty]",
      "[Events]", "[TimingPoints]", "[Colours]", "[HitObjects]"};
  return names[static_cast<unsigned>(s)];
}

static_assert(section_flag(Section::General) == ParseGeneral &&
              section_flag(Section::Editor) == ParseEditor &&
              section_flag(Section::Metadata) == ParseMetadata &&
              section_flag(Section::Difficulty) == ParseDifficulty &&
              section_flag(Section::Events) == ParseEvents &&
              section_flag(Section::TimingPoints) == ParseTimingPoints &&
              section_flag(Section::Colours) == ParseColours &&
              section_flag(Section::HitObjects) == ParseHitObjects);

// The section a header line names (the whole line, trailing blanks included), or None. The
// engine finds it through a hash table of the same words (text/section_table.h).
inline constexpr Section section_named(std::string_view header) {
  for (unsigned s = 1; s <= kSectionCount; ++s)
    if (header == section_header(static_cast<Section>(s))) return static_cast<Section>(s);
  return Section::None;
}

enum class HeaderAction {
  Parse,  // read the section's lines
  Skip,   // pass over them to the next header
  Stop,   // nothing after this header is read
};

// Which sections a parse reads, decided at each header line from the parse flags: a requested
// section is read each time it appears; once every requested section has been met, the first
// header of another section (or, without ContinuePastUnknownSections, of no section) ends the
// parse.
class SectionDispatch {
 public:
  explicit constexpr SectionDispatch(ParseFlags flags)
      : flags_(flags), remaining_(flags & ParseAllSections) {}

  constexpr HeaderAction at_header(Section named) {
    if (named == Section::None) {
      return !(flags_ & ContinuePastUnknownSections) && remaining_ == 0 ? HeaderAction::Stop
                                                                        : HeaderAction::Skip;
    }
    const uint64_t bit = section_flag(named);
    if (!(flags_ & bit)) return remaining_ == 0 ? HeaderAction::Stop : HeaderAction::Skip;
    remaining_ &= ~bit;
    return HeaderAction::Parse;
  }

  // The same decision for a walk that goes on to the end of the input: the section whose lines
  // are now read, or None (skipped, or stopped for good).
  constexpr Section enter(Section named) {
    if (stopped_) return Section::None;
    switch (at_header(named)) {
      case HeaderAction::Parse:
        return named;
      case HeaderAction::Stop:
        stopped_ = true;
        return Section::None;
      case HeaderAction::Skip:
        break;
    }
    return Section::None;
  }
  // A walk through enter() has met the header that ends the parse.
  constexpr bool stopped() const { return stopped_; }

 private:
  ParseFlags flags_;
  uint64_t remaining_;
  bool stopped_ = false;
};

// ---- Lines ----------------------------------------------------------------------------------

inline constexpr bool is_line_end(unsigned char c) { return c == '\r' || c == '\n'; }

// Past the UTF-8 byte-order mark when the input starts with one.
inline const unsigned char* skip_byte_order_mark(const unsigned char* first,
                                                 const unsigned char* last) {
  return last - first >= 3 && first[0] == 0xEF && first[1] == 0xBB && first[2] == 0xBF ? first + 3
                                                                                       : first;
}

// The start of the line after the one ending at end (a CR, an LF, or last).
inline const unsigned char* next_line_start(const unsigned char* end, const unsigned char* last) {
  if (end == last) return last;
  return (end[0] == '\r' && last - end >= 2 && end[1] == '\n') ? end + 2 : end + 1;
}

inline constexpr bool is_header_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// [first, end) without its trailing tabs and spaces, for a line that ends with one. Out of line:
// headers with trailing blanks are rare, and the section loops stay small without it.
[[gnu::noinline]] inline const unsigned char* trim_header_blanks(const unsigned char* first,
                                                                 const unsigned char* end) {
  while (end != first && is_header_blank(end[-1])) --end;
  return end;
}

// [first, end) is a header line. Only tabs and spaces are trimmed, not the other ASCII space.
inline bool is_header_line(const unsigned char* first, const unsigned char* end) {
  if (first == end || *first != '[') return false;
  const unsigned char* trimmed = is_header_blank(end[-1]) ? trim_header_blanks(first, end) : end;
  return trimmed - first >= 2 && trimmed[-1] == ']';
}

enum class LineKind {
  Header,   // see is_header_line
  Ignored,  // all ASCII space, or "//" after optional leading ASCII space
  Content,
};

struct ScannedLine {
  LineKind kind;
  const unsigned char* first;    // line start
  const unsigned char* content;  // first byte that is not ASCII space (== end for blank lines)
  const unsigned char* end;      // the CR or LF that ends the line, or the input end
  const unsigned char* next;     // start of the next line
};

// Classifies the line [p, end). content_start() gives the first byte of the line that is not
// ASCII white space (bytes 9 to 13 and 32), or any position at or past end when there is none; it
// is asked only for a line whose first byte is 32 or lower.
template <typename ContentStart>
inline ScannedLine classify_line(const unsigned char* p, const unsigned char* end,
                                 const unsigned char* last, ContentStart content_start) {
  ScannedLine line{LineKind::Content, p, p, end, next_line_start(end, last)};
  const unsigned char c = *p;
  if (c == '[') {
    if (is_header_line(p, end)) line.kind = LineKind::Header;
    return line;
  }
  if (c <= 32) {
    line.content = content_start();
    if (line.content >= end) {
      line.content = end;
      line.kind = LineKind::Ignored;
      return line;
    }
  }
  if (end - line.content >= 2 && line.content[0] == '/' && line.content[1] == '/') {
    line.kind = LineKind::Ignored;
  }
  return line;
}

// classify_line with a plain byte loop, for code outside the engine's section loops.
inline ScannedLine classify_line_bytes(const unsigned char* p, const unsigned char* end,
                                       const unsigned char* last) {
  return classify_line(p, end, last, [p, end] {
    const unsigned char* q = p;
    while (q != end && (*q == ' ' || (*q >= 9 && *q <= 13))) ++q;
    return q;
  });
}

// ---- The version line -----------------------------------------------------------------------

inline constexpr std::string_view kVersionMagic = "osu file format v";

// The format version a preamble content line states: its first "osu file format v", then an
// optional sign and at least one digit. The number saturates at the int32 range however many
// digits follow.
inline std::optional<int32_t> read_format_version(const unsigned char* first,
                                                  const unsigned char* end) {
  constexpr std::size_t n = kVersionMagic.size();
  if (end - first <= static_cast<std::ptrdiff_t>(n - 1)) return std::nullopt;
  const unsigned char* p = first;
  const unsigned char* magic = nullptr;
  while (end - p >= static_cast<std::ptrdiff_t>(n)) {
    const auto* o = static_cast<const unsigned char*>(
        std::memchr(p, kVersionMagic[0], static_cast<std::size_t>(end - p) - n + 1));
    if (o == nullptr) break;
    if (std::memcmp(o, kVersionMagic.data(), n) == 0) {
      magic = o;
      break;
    }
    p = o + 1;
  }
  if (magic == nullptr) return std::nullopt;
  p = magic + n;
  if (p == end) return std::nullopt;

  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const int64_t cap = negative ? int64_t{2147483648} : int64_t{2147483647};
  int64_t magnitude = 0;
  const unsigned char* digits = p;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > cap) magnitude = cap;
  }
  if (p == digits) return std::nullopt;
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// ---- Walking an input outside the engine ----------------------------------------------------

struct Line {
  std::string_view text;  // the line without its terminator; never empty
  uint64_t number;        // 1-based, counting CR LF, lone CR and lone LF as one line end each
  Section section;        // the section the line is in (for a header: the section it names)
  bool header;            // a section header line
  bool preamble;          // before the first header line
};

// The line states the format version (the engine reads it only from a preamble content line).
inline bool is_version_line(std::string_view text) {
  const auto* first = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = first + text.size();
  return !text.empty() && classify_line_bytes(first, end, end).kind == LineKind::Content &&
         read_format_version(first, end).has_value();
}

// Calls visit(const Line&) for every non-empty line of the input, in order. A visitor that
// returns bool ends the walk by returning false.
template <typename Visitor>
void for_each_line(std::span<const unsigned char> input, Visitor&& visit) {
  const unsigned char* const end = input.data() + input.size();
  const unsigned char* p = skip_byte_order_mark(input.data(), end);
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
      if (is_header_line(p, e)) {
        section = section_named(line.text);
        preamble = false;
        line.section = section;
        line.header = true;
        line.preamble = false;
      }
      if constexpr (std::is_same_v<decltype(visit(static_cast<const Line&>(line))), bool>) {
        if (!visit(static_cast<const Line&>(line))) return;
      } else {
        visit(static_cast<const Line&>(line));
      }
    }
    if (e == end) break;
    ++number;
    p = next_line_start(e, end);
  }
}

}  // namespace tarn
