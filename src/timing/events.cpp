#include "timing/events.h"

#include <cmath>

#include "simd/scan.h"
#include "text/line_scanner.h"
#include "timing/event_types.h"
#include "values/limits.h"
#include "values/reals.h"
#include "values/whitespace.h"

namespace tarn {

namespace {

constexpr double kTimeLimit = kMagnitudeLimitReal;

// The file-name column: the second column after the type word, blank-trimmed, without one pair
// of enclosing double quotes. Returns false when the line has no such column.
bool read_file_name(const unsigned char* text, const unsigned char* line_end, StrView* name) {
  const unsigned char* const comma = simd::find_byte(text, line_end, ',');
  if (comma == line_end) return false;
  const unsigned char* const name_first = comma + 1;
  StrView view = trim_blanks(make_view(name_first, simd::find_byte(name_first, line_end, ',')));
  if (view.length >= 2 && view.data[0] == '"' && view.data[view.length - 1] == '"') {
    view = StrView{view.length - 2, view.data + 1};
  }
  *name = view;
  return true;
}

// A break time: at least one byte consumed, magnitude at most 2147483647 (NaN fails).
const unsigned char* read_break_time(const unsigned char* first, const unsigned char* last,
                                     double* out) {
  const unsigned char* const p = parse_real_prefix(first, last, out);
  if (p == first || !(std::fabs(*out) <= kTimeLimit)) return first;
  return p;
}

// "start , end" with optional ASCII space around both; nothing may follow.
bool read_break(const unsigned char* text, const unsigned char* line_end, double* start,
                double* end) {
  const unsigned char* p = skip_ascii_space(text, line_end);
  const unsigned char* q = read_break_time(p, line_end, start);
  if (q == p) return false;
  q = skip_ascii_space(q, line_end);
  if (q == line_end || *q != ',') return false;
  p = skip_ascii_space(q + 1, line_end);
  q = read_break_time(p, line_end, end);
  if (q == p) return false;
  return skip_ascii_space(q, line_end) == line_end;
}

}  // namespace

void on_background_event(Beatmap* out, uint64_t*, const unsigned char* text,
                         const unsigned char* line_end, int32_t) {
  StrView name;
  if (read_file_name(text, line_end, &name)) out->BackgroundFile = name;
}

void on_video_event(Beatmap* out, uint64_t*, const unsigned char* text,
                    const unsigned char* line_end, int32_t) {
  StrView name;
  if (read_file_name(text, line_end, &name)) out->VideoFile = name;
}

void on_break_event(Beatmap* out, uint64_t* break_count, const unsigned char* text,
                    const unsigned char* line_end, int32_t time_offset) {
  double start = 0;
  double end = 0;
  // The capacity stays in the count word until the driver's end step.
  if (!read_break(text, line_end, &start, &end) || *break_count >= out->Breaks.count) {
    ++out->ErrorCount;
    return;
  }
  const double offset = static_cast<double>(time_offset);
  BreakPeriod& period = out->Breaks.data[(*break_count)++];
  period.StartTime = offset + start;
  const double end_time = offset + end;
  period.EndTime = end_time < period.StartTime ? period.StartTime : end_time;
}

const unsigned char* parse_events_section(Beatmap* out, uint64_t* break_count,
                                          const unsigned char* first, const unsigned char* last,
                                          int32_t time_offset) {
  if (first >= last) return first;
  constexpr uint64_t kLongestType = EventTypeTable.longest;
  return walk_section_lines(first, last, [&](const ScannedLine& line) {
    // Dispatch looks at the raw line: a space or "_" first (storyboard commands) is never ours,
    // and any other leading space stays part of the type word, which then matches nothing.
    const unsigned char c = *line.first;
    if (c == ' ' || c == '_') {
      ++out->UnhandledEventCount;
      return;
    }
    // A type word longer than the longest entry matches nothing, so the comma search stops there.
    const unsigned char* const window_end =
        line.end - line.first > static_cast<std::ptrdiff_t>(kLongestType)
            ? line.first + kLongestType + 1
            : line.end;
    const unsigned char* const comma = simd::find_byte(line.first, window_end, ',');
    const EventKeyEntry* entry =
        comma == window_end
            ? nullptr
            : table_lookup(EventTypeTable, line.first, static_cast<uint64_t>(comma - line.first));
    if (entry == nullptr) {
      ++out->UnhandledEventCount;
      return;
    }
    entry->handler(out, break_count, comma + 1, line.end, time_offset);
  });
}

}  // namespace tarn
