#include "engine/driver.h"

#include <cstring>

#include "keyvalue/colours.h"
#include "text/line_scanner.h"
#include "text/section_id.h"
#include "text/section_table.h"
#include "timing/events.h"
#include "timing/timing_points.h"

namespace tarn {
namespace {

constexpr unsigned char kVersionMagic[] = "osu file format v";
constexpr std::size_t kVersionMagicLength = sizeof(kVersionMagic) - 1;  // 17

// Walks the lines before the first header line; returns that header's start, or last.
const unsigned char* read_preamble(Beatmap* out, const unsigned char* p,
                                   const unsigned char* last) {
  while (p < last) {
    if (*p == '\r' || *p == '\n') {
      ++p;
      continue;
    }
    const ScannedLine line = scan_line(p, last);
    if (line.kind == LineKind::Header) return p;
    if (line.kind == LineKind::Content) read_version_line(out, line.first, line.end);
    p = line.next;
  }
  return last;
}

// Hands one requested section to its parser; returns where the section loop goes on.
const unsigned char* parse_section(Beatmap* out, DriverState& state, SectionId id,
                                   const unsigned char* body, const unsigned char* last,
                                   int32_t time_offset) {
  switch (id) {
    case SectionId::General:
    case SectionId::Editor:
    case SectionId::Metadata:
    case SectionId::Difficulty:
      return walk_section_lines(body, last, [&](const ScannedLine& line) {
        parse_key_value_line(out, &state.key_values, id, line.first, line.end);
      });
    case SectionId::Colours:
      return walk_section_lines(body, last, [&](const ScannedLine& line) {
        parse_colour_line(out, &state.combo_colours, line.first, line.end);
      });
    case SectionId::Events:
      return parse_events_section(out, &state.breaks, body, last, time_offset);
    case SectionId::TimingPoints:
      return parse_timing_points_section(out, &state.timing_points, body, last, time_offset);
    case SectionId::HitObjects:
      return parse_hit_objects_section(out, &state.hit_objects, body, last, time_offset);
  }
  return find_next_section(body, last);
}

// p is the start of a header line. Parses, skips or stops, section by section.
void run_sections(Beatmap* out, DriverState& state, const unsigned char* p,
                  const unsigned char* last, ParseFlags flags, int32_t time_offset) {
  uint64_t remaining = flags & ParseAllSections;
  const bool continue_past_unknown = (flags & ContinuePastUnknownSections) != 0;
  while (p < last) {
    const unsigned char* end = simd::find_line_end(p, last);
    const unsigned char* body = next_line_start(end, last);
    const EnumEntry* entry = table_lookup(SectionTable, p, static_cast<uint64_t>(end - p));
    if (entry == nullptr) {
      if (!continue_past_unknown && remaining == 0) return;
      p = find_next_section(body, last);
      continue;
    }
    const auto id = static_cast<SectionId>(entry->value);
    if ((flags & section_bit(id)) == 0) {
      if (remaining == 0) return;
      p = find_next_section(body, last);
      continue;
    }
    remaining &= ~section_bit(id);
    p = parse_section(out, state, id, body, last, time_offset);
  }
}

}  // namespace

void read_version_line(Beatmap* out, const unsigned char* first, const unsigned char* end) {
  if (end - first <= 16) return;
  const unsigned char* p = first;
  const unsigned char* magic = nullptr;
  while (end - p >= static_cast<std::ptrdiff_t>(kVersionMagicLength)) {
    const auto* o = static_cast<const unsigned char*>(
        std::memchr(p, 'o', static_cast<std::size_t>(end - p) - kVersionMagicLength + 1));
    if (o == nullptr) break;
    if (std::memcmp(o, kVersionMagic, kVersionMagicLength) == 0) {
      magic = o;
      break;
    }
    p = o + 1;
  }
  if (magic == nullptr) return;
  p = magic + kVersionMagicLength;
  if (p == end) return;

  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // Saturating: past the int32 range the magnitude stops growing, however many digits follow.
  const int64_t cap = negative ? int64_t{2147483648} : int64_t{2147483647};
  int64_t magnitude = 0;
  const unsigned char* digits = p;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > cap) magnitude = cap;
  }
  if (p == digits) return;
  out->FormatVersion = static_cast<int32_t>(negative ? -magnitude : magnitude);
}

void parse_beatmap(const unsigned char* data, std::size_t length, Beatmap* out, ParseFlags flags,
                   int32_t /*reserved*/) {
  DriverState state;
  if (length == 0) {
    // Nothing is read; only the presets and the counts are written.
    const uint64_t presets = (flags & ParseEditor) ? write_default_velocity_presets(out) : 0;
    out->Breaks.count = 0;
    out->ComboColours.count = 0;
    out->TimingPoints.count = 0;
    out->HitObjects.count = 0;
    out->Sliders.count = 0;
    out->PathSegments.count = 0;
    out->ControlPoints.count = 0;
    out->VelocityPresets.count = presets;
    return;
  }

  const unsigned char* p = data;
  const unsigned char* const last = data + length;
  if (length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;

  p = read_preamble(out, p, last);
  if (p < last) {
    // Fixed once, from the version known when the first section starts.
    const int32_t time_offset = out->FormatVersion <= 4 ? 24 : 0;
    run_sections(out, state, p, last, flags, time_offset);
  }
  run_end_step(out, state, flags);
}

}  // namespace tarn
