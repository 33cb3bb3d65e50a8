/*
 * Walks the section's lines and appends each accepted one to the caller's preallocated array,
 * continuing from the count passed in. A line that is rejected or finds the array full adds one
 * error and the walk goes on.
 */
#include "timing/timing_points.h"

#include "text/line_scanner.h"
#include "timing/timing_point_line.h"

namespace tarn {

const unsigned char* parse_timing_points_section(Beatmap* out, uint64_t* count,
                                                 const unsigned char* first,
                                                 const unsigned char* last, int32_t time_offset) {
  if (first >= last) return first;
  // The capacity stays in the count word until the driver's end step.
  const uint64_t capacity = out->TimingPoints.count;
  TimingPoint* const points = out->TimingPoints.data;
  const double offset = static_cast<double>(time_offset);
  uint32_t errors = 0;
  const unsigned char* const header = walk_section_lines(first, last, [&](const ScannedLine& line) {
    TimingPoint point;
    if (!read_timing_point(line.content, line.end, last, &point) || *count >= capacity) {
      ++errors;
      return;
    }
    // The magnitude limit was applied to the column as read, so the shifted time may exceed it:
    // 2147483647 with offset 24 stores 2147483671, which a double holds exactly.
    point.Time = offset + point.Time;
    points[(*count)++] = point;
  });
  out->ErrorCount += errors;
  return header;
}

}  // namespace tarn
