/*
 * Turns one line of comma-separated columns into a TimingPoint. In the vector build the decoder
 * tries first, and a false from it only hands the line on, so rejection is always the general
 * reader's decision. That reader moves one pointer from column to column, stops at the first
 * broken rule, and copies its local point to the caller once the checks that span columns have
 * passed.
 */
#include "timing/timing_point_line.h"

#include <cmath>
#include <cstdint>

#include "simd/scan.h"
#include "timing/beat_length.h"
#include "timing/timing_point_decoder.h"
#include "values/integers.h"
#include "values/limits.h"
#include "values/reals.h"
#include "values/whitespace.h"

namespace tarn {

namespace {

constexpr double kTimeLimit = kMagnitudeLimitReal;

// An integer column must be one integer with nothing but ASCII space around it.
inline bool read_whole_int(const unsigned char* first, const unsigned char* end, int64_t* out) {
  return parse_int_prefix(first, end, out) == end;
}

}  // namespace

bool read_timing_point_general(const unsigned char* first, const unsigned char* end,
                               TimingPoint* out) {
  // Columns 3 to 8 may be missing from the end of the line, and these values then stand: "500,300"
  // gives meter 4, volume 100 and an uninherited point.
  TimingPoint point{};
  point.Meter = 4;
  point.SampleSet = 0;
  point.SampleIndex = 0;
  point.Volume = 100;
  point.Uninherited = true;
  point.Effects = 0;

  const unsigned char* p = parse_real_prefix(first, end, &point.Time);
  // The negated test refuses NaN as well.
  if (p == first || !(std::fabs(point.Time) <= kTimeLimit)) return false;
  p = skip_ascii_space(p, end);
  if (p == end || *p != ',') return false;

  const unsigned char* const beat_first = p + 1;
  p = parse_beat_length(beat_first, end, &point.BeatLength);
  if (p == beat_first) return false;

  // Trailing space is already consumed by parse_beat_length, so p is at the end or must be on a
  // comma; "500,300x" fails here.
  if (p != end) {
    if (*p != ',') return false;
    // Columns 3 to 8; p is on the comma before the column.
    for (int column = 3; column <= 8; ++column) {
      const unsigned char* const a = p + 1;
      const unsigned char* const b = simd::find_byte(a, end, ',');
      // This also refuses a trailing comma, where a and b both equal end.
      if (a == b) return false;
      int64_t v = 0;
      switch (column) {
        case 3:
          if (*a == '0') {
            // A leading "0" is kept only when the column is one whole integer; otherwise the
            // meter falls back to 4 without rejecting the line.
            point.Meter = read_whole_int(a, b, &v) ? static_cast<int32_t>(v) : 4;
          } else {
            // A column " 0" lands here and is refused, while "0" above gives meter 0.
            if (!read_whole_int(a, b, &v) || v <= 0) return false;
            point.Meter = static_cast<int32_t>(v);
          }
          break;
        case 4:
          if (!read_whole_int(a, b, &v)) return false;
          point.SampleSet = static_cast<int32_t>(v);
          break;
        case 5:
          if (!read_whole_int(a, b, &v)) return false;
          point.SampleIndex = static_cast<int32_t>(v);
          break;
        case 6:
          if (!read_whole_int(a, b, &v)) return false;
          point.Volume = static_cast<int32_t>(v);
          break;
        case 7:
          // Only the first byte counts: "10" sets the flag, " 1" clears it.
          point.Uninherited = *a == '1';
          break;
        case 8:
          if (!read_whole_int(a, b, &v)) return false;
          point.Effects = static_cast<int32_t>(v);
          break;
      }
      // After column 8 the loop ends even when b is on a comma, so further columns are ignored.
      if (b == end) break;
      p = b;
    }
  }

  // Has to wait for column 7: "500,nan" is refused because the default is uninherited.
  if (point.Uninherited && std::isnan(point.BeatLength)) return false;
  if (point.SampleSet < 0 || point.SampleSet > 3) return false;
  *out = point;
  return true;
}

bool read_timing_point(const unsigned char* first, const unsigned char* end,
                       [[maybe_unused]] const unsigned char* buffer_end, TimingPoint* out) {
#if TARN_AVX2
  if (decode_timing_point_line(first, end, buffer_end, out)) return true;
#endif
  return read_timing_point_general(first, end, out);
}

}  // namespace tarn
