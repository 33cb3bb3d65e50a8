#include "engine/driver.h"

#include <cfenv>
#include <optional>

#include "keyvalue/colours.h"
#include "text/format_version.h"
#include "text/line_scanner.h"
#include "text/lines.h"
#include "text/section_table.h"
#include "timing/events.h"
#include "timing/timing_points.h"

namespace tarn {
namespace {

// Walks the lines before the first header line; returns that header's start, or last.
const unsigned char* read_preamble(Beatmap* out, const unsigned char* p,
                                   const unsigned char* last) {
  return walk_section_lines(
      p, last, [&](const ScannedLine& line) { read_version_line(out, line.first, line.end); });
}

// Hands one requested section to its parser; returns where the section loop goes on.
const unsigned char* parse_section(Beatmap* out, DriverState& state, Section id,
                                   const unsigned char* body, const unsigned char* last,
                                   int32_t time_offset) {
  switch (id) {
    case Section::General:
    case Section::Editor:
    case Section::Metadata:
    case Section::Difficulty:
      return walk_section_lines(body, last, [&](const ScannedLine& line) {
        parse_key_value_line(out, &state.key_values, id, line.first, line.end);
      });
    case Section::Colours:
      return walk_section_lines(body, last, [&](const ScannedLine& line) {
        parse_colour_line(out, &state.combo_colours, line.first, line.end);
      });
    case Section::Events:
      return parse_events_section(out, &state.breaks, body, last, time_offset);
    case Section::TimingPoints:
      return parse_timing_points_section(out, &state.timing_points, body, last, time_offset);
    case Section::HitObjects:
      return parse_hit_objects_section(out, &state.hit_objects, body, last, time_offset);
    case Section::None:
      break;
  }
  return find_next_section(body, last);
}

// p is the start of a header line. Parses, skips or stops, section by section.
void run_sections(Beatmap* out, DriverState& state, const unsigned char* p,
                  const unsigned char* last, ParseFlags flags, int32_t time_offset) {
  SectionDispatch dispatch(flags);
  while (p < last) {
    const unsigned char* end = simd::find_line_end(p, last);
    const unsigned char* body = next_line_start(end, last);
    const EnumEntry* entry = table_lookup(SectionTable, p, static_cast<uint64_t>(end - p));
    const Section named = entry == nullptr ? Section::None : static_cast<Section>(entry->value);
    switch (dispatch.at_header(named)) {
      case HeaderAction::Stop:
        return;
      case HeaderAction::Skip:
        p = find_next_section(body, last);
        break;
      case HeaderAction::Parse:
        p = parse_section(out, state, named, body, last, time_offset);
        break;
    }
  }
}

// The fast decimal readers divide an exact mantissa by an exact power of ten, which gives the
// correctly rounded value only when the processor rounds to nearest; the general conversion
// always rounds to nearest. So the whole parse runs in that mode, and the caller's mode (whatever
// it is) is given back on return: the record is the same under every rounding mode.
class RoundToNearest {
 public:
  RoundToNearest() : saved_(std::fegetround()) {
    if (saved_ != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  }
  ~RoundToNearest() {
    if (saved_ != FE_TONEAREST) std::fesetround(saved_);
  }
  RoundToNearest(const RoundToNearest&) = delete;
  RoundToNearest& operator=(const RoundToNearest&) = delete;

 private:
  int saved_;
};

}  // namespace

void read_version_line(Beatmap* out, const unsigned char* first, const unsigned char* end) {
  if (const std::optional<int32_t> version = read_format_version(first, end)) {
    out->FormatVersion = *version;
  }
}

void parse_beatmap(const unsigned char* data, std::size_t length, Beatmap* out, ParseFlags flags,
                   int32_t /*reserved*/) {
  const RoundToNearest rounding;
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

  const unsigned char* const last = data + length;
  const unsigned char* p = skip_byte_order_mark(data, last);

  p = read_preamble(out, p, last);
  if (p < last) {
    const int32_t time_offset = old_format_time_offset(out->FormatVersion);
    run_sections(out, state, p, last, flags, time_offset);
  }
  run_end_step(out, state, flags);
}

}  // namespace tarn
