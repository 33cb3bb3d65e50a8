/*
 * Turns single elements and settings of a record into the text of their lines. Values are checked
 * as they are written, and one the line cannot hold ends the call with a WriteError naming its
 * field and index. context_for() gives the version and time offset that most of the append
 * functions take, and a slider draws its points and segments from the map's shared tables. Line
 * ends are left to the caller. A refusal can come after part of a line has been appended, so a
 * caller that catches one must discard the output.
 */
#include "writer_lines.hpp"

#include <cmath>
#include <span>

#include "tarn/beatmap_view.hpp"
#include "tarn/record_shape.hpp"
#include "tarn/writer.hpp"
#include "writer_numbers.hpp"

namespace tarn::writing {

namespace {

// The largest 32-bit signed integer; it bounds times, beat lengths and velocity presets alike.
constexpr double kTimeLimit = 2147483647.0;
constexpr float kPositionLimit = 131072.0f;

// Settings pass an index of -1 cast to size_t; the cast back makes it -1 again, and the message
// then shows no index.
[[noreturn]] void refuse(std::string_view field, std::size_t index, const std::string& why) {
  throw WriteError(std::string(field), static_cast<int64_t>(index), why);
}

// A time as the line holds it: the offset taken back off, and the reader's sum giving the value.
double written_time(double time, const LineContext& context, std::string_view field,
                    std::size_t index) {
  if (!std::isfinite(time)) refuse(field, index, "is not a finite time");
  // The limit applies to the number in the line, not to the value in the record: in version 4,
  // time 1024 is written 1000.
  const double written = time - context.offset;
  if (std::fabs(written) > kTimeLimit) refuse(field, index, "is beyond +-2147483647 ms");
  // The subtraction can round. In version 4 a time of 1e-20 becomes -24, which reads back as 0, so
  // it is refused rather than changed.
  if (written + context.offset != time)
    refuse(field, index, "cannot be written exactly with the time offset of this format version");
  return written;
}

void append_time(Appender& out, double time, const LineContext& context, std::string_view field,
                 std::size_t index) {
  out.real(written_time(time, context, field, index));
}

void check_position(float value, const LineContext& context, std::string_view field,
                    std::size_t index) {
  // Must come before the cast below: converting a float outside the int32 range, or NaN, is
  // undefined.
  if (!std::isfinite(value) || std::fabs(value) > kPositionLimit)
    refuse(field, index, "is not a position within +-131072");
  // Within the limit, a whole position converts to an integer and back unchanged.
  if (context.version < 128 && static_cast<float>(static_cast<int32_t>(value)) != value)
    refuse(field, index, "is fractional; format versions below 128 keep whole positions");
}

// For text that is one column among others, where a comma would start the next column.
void append_text(Appender& out, StrView text, std::string_view field, std::size_t index) {
  check_one_line(text, field, static_cast<int64_t>(index), true);
  out.put(tarn::text(text));
}

bool is_curve_letter(uint8_t c) { return c == 'B' || c == 'C' || c == 'L' || c == 'P'; }

// Writes the letter, followed directly by the degree if there is one: "L", "B" or "B3". Without
// has_degree the value of degree is ignored.
void append_curve(Appender& out, uint8_t letter, bool has_degree, uint32_t degree,
                  std::string_view field, std::size_t index) {
  if (!is_curve_letter(letter)) refuse(field, index, "is not one of the curve letters B, C, L, P");
  out.put(static_cast<char>(letter));
  if (has_degree) {
    if (letter != 'B' || degree < 1 || degree > 2147483647u)
      refuse(field, index, "has a degree, which only a B curve of degree 1 or more can have");
    out.integer(degree);
  }
}

// Writes what follows the comma after HitSound: the curve with its points, the slides, the length,
// then up to three text columns. The ranges and the segment chain are checked before any of it is
// written.
void append_slider_tail(Appender& out, const EditableBeatmap& map, const HitObject& object,
                        std::size_t index, const LineContext& context) {
  // Negative is tested first, as the cast would turn it into a huge index.
  if (object.SliderIndex < 0 || static_cast<std::size_t>(object.SliderIndex) >= map.sliders.size())
    refuse("HitObjects.SliderIndex", index, "names no slider of Sliders");
  const std::size_t si = static_cast<std::size_t>(object.SliderIndex);
  const Slider& s = map.sliders[si];
  // Added in 64 bits: in 32 bits 4294967295 + 2 would wrap to 1 and pass. subspan() below does no
  // range check, so both tests have to come before it.
  if (uint64_t{s.FirstPoint} + s.PointCount > map.control_points.size())
    refuse("Sliders.PointCount", si, "runs past ControlPoints");
  if (uint64_t{s.FirstSegment} + s.SegmentCount > map.path_segments.size())
    refuse("Sliders.SegmentCount", si, "runs past PathSegments");
  const auto points = std::span(map.control_points).subspan(s.FirstPoint, s.PointCount);
  const auto segments = std::span(map.path_segments).subspan(s.FirstSegment, s.SegmentCount);

  if (segments.empty()) {
    append_curve(out, s.CurveType, false, 0, "Sliders.CurveType", si);
  } else {
    if (context.version < 128)
      refuse("Sliders.SegmentCount", si, "path segments need format version 128 or later");
    // The line has one place for the first letter, so CurveType and the first segment must agree
    // on it.
    if (segments[0].Type != s.CurveType || segments[0].FirstPoint != 0)
      refuse("PathSegments.Type", s.FirstSegment,
             "the first segment must start at point 0 with the slider's CurveType");
    for (std::size_t k = 1; k < segments.size(); ++k) {
      const PathSegment& before = segments[k - 1];
      // Neighbouring segments share a point. With 4 points, a first segment of 3 from point 0 ends
      // at point 2, where the second must start. Fewer than 2 points would let two segments start
      // at the same point, but the loop below writes at most one letter in front of each point.
      if (before.PointCount < 2 ||
          segments[k].FirstPoint != before.FirstPoint + before.PointCount - 1)
        refuse("PathSegments.FirstPoint", s.FirstSegment + k,
               "a segment must start at the last point of the one before it");
    }
    const PathSegment& last = segments.back();
    // Holds the chain to the slider's points: in the example above the second segment has 2 points
    // from point 2, and 2 + 2 is 4.
    if (uint64_t{last.FirstPoint} + last.PointCount != points.size())
      refuse("PathSegments.PointCount", s.FirstSegment + segments.size() - 1,
             "the last segment must end at the slider's last point");
    append_curve(out, segments[0].Type, segments[0].HasDegree != 0, segments[0].Degree,
                 "PathSegments.Type", s.FirstSegment);
  }
  // The first segment's letter is already written, so the search starts with the second.
  std::size_t next_segment = 1;
  for (std::size_t j = 0; j < points.size(); ++j) {
    // The letter goes in front of the segment's first point, and the shared point is written once.
    // A B segment over points 0 to 2 and an L segment over 2 to 3 give B|p0|p1|L|p2|p3.
    if (next_segment < segments.size() && segments[next_segment].FirstPoint == j) {
      const PathSegment& g = segments[next_segment];
      out.put('|');
      append_curve(out, g.Type, g.HasDegree != 0, g.Degree, "PathSegments.Type",
                   s.FirstSegment + next_segment);
      ++next_segment;
    }
    // Checked first, then written in one go: a point is the bulk of a slider's line.
    const ControlPoint& point = points[j];
    check_position(point.X, context, "ControlPoints.X", s.FirstPoint + j);
    check_position(point.Y, context, "ControlPoints.Y", s.FirstPoint + j);
    // Room for two numbers and the two separators. Nothing else may be written to out until
    // commit(), which takes the end of what was written.
    char* p = out.room(2 * kNumberRoom + 2);
    *p++ = '|';
    p = put_float(p, point.X);
    *p++ = ':';
    out.commit(put_float(p, point.Y));
  }
  out.put(',');
  if (s.Slides < 1 || s.Slides > 9000) refuse("Sliders.Slides", si, "is not within 1 to 9000");
  out.integer(s.Slides);
  out.put(',');
  // Put as a negated range so that NaN, which fails each comparison, is refused too.
  if (!(s.Length >= 0.0 && s.Length <= 131072.0))
    refuse("Sliders.Length", si, "is not a length within 0 to 131072");
  out.real(s.Length);
  const StrView tail[] = {s.EdgeSounds, s.EdgeSets, object.HitSample};
  const std::string_view names[] = {"Sliders.EdgeSounds", "Sliders.EdgeSets",
                                    "HitObjects.HitSample"};
  // Empty columns at the end are dropped with their commas, but one in front of a filled column
  // must keep its comma, or the columns would shift. With only HitSample set to "0:0" the line
  // ends in ",,,0:0".
  std::size_t used = 3;
  while (used > 0 && tail[used - 1].length == 0) --used;
  for (std::size_t k = 0; k < used; ++k) {
    out.put(',');
    // The first two texts belong to the slider, HitSample to the hit object, so errors carry the
    // matching index.
    append_text(out, tail[k], names[k], k == 2 ? index : si);
  }
}

}  // namespace

// Versions up to 4 are read with 24 ms added to each time, which the writer takes off again.
LineContext context_for(int32_t version) { return {version, version <= 4 ? 24.0 : 0.0}; }

void check_one_line(StrView text, std::string_view field, int64_t index, bool comma_ends_it) {
  for (const char c : tarn::text(text)) {
    // Where char is signed, bytes above 127 are negative and pass this test, but they match none
    // of the characters below.
    if (c > ',') continue;  // every byte these tests look for is ',' or below
    if (c == '\r' || c == '\n') throw WriteError(std::string(field), index, "holds a line break");
    if (comma_ends_it && c == ',')
      throw WriteError(std::string(field), index, "holds a comma, which ends the field");
  }
}

// Writes the five columns every object has, then what its kind adds.
void append_hit_object(Appender& out, const EditableBeatmap& map, std::size_t index,
                       const LineContext& context) {
  const HitObject& o = map.hit_objects[index];
  const ObjectKind kind = kind_of(o);
  if (kind == ObjectKind::None)
    refuse("HitObjects.Type", index, "has none of the circle, slider, spinner and hold bits");
  if (o.Type == INT32_MIN) refuse("HitObjects.Type", index, "is below -2147483647");
  if (o.HitSound == INT32_MIN) refuse("HitObjects.HitSound", index, "is below -2147483647");
  // The five leading fields, checked first and then written in one go.
  check_position(o.X, context, "HitObjects.X", index);
  check_position(o.Y, context, "HitObjects.Y", index);
  // Computed before room is asked for, so a refused time leaves no half-written block.
  const double time = written_time(o.Time, context, "HitObjects.Time", index);
  // Five numbers and the four commas between them.
  char* p = out.room(5 * kNumberRoom + 4);
  p = put_float(p, o.X);
  *p++ = ',';
  p = put_float(p, o.Y);
  *p++ = ',';
  p = put_double(p, time);
  *p++ = ',';
  p = put_integer(p, o.Type);
  *p++ = ',';
  out.commit(put_integer(p, o.HitSound));
  switch (kind) {
    case ObjectKind::Circle:
      // Without a sample the line ends at HitSound, with no trailing comma.
      if (o.HitSample.length != 0) {
        out.put(',');
        append_text(out, o.HitSample, "HitObjects.HitSample", index);
      }
      break;
    case ObjectKind::Slider:
      out.put(',');
      append_slider_tail(out, map, o, index, context);
      break;
    case ObjectKind::Spinner:
    case ObjectKind::Hold:
      out.put(',');
      append_time(out, o.EndTime, context, "HitObjects.EndTime", index);
      if (o.HitSample.length != 0) {
        // A hold joins the sample to its end time with a colon, a spinner gives it a column of its
        // own: 1500:0:0 against 1500,0:0.
        out.put(kind == ObjectKind::Hold ? ':' : ',');
        append_text(out, o.HitSample, "HitObjects.HitSample", index);
      }
      break;
    case ObjectKind::None:
      break;
  }
}

void append_timing_point(Appender& out, const TimingPoint& p, std::size_t index,
                         const LineContext& context) {
  append_time(out, p.Time, context, "TimingPoints.Time", index);
  out.put(',');
  // NaN is a value the format can carry, but only on an inherited point; it is handled apart
  // because the range test below would refuse it.
  if (std::isnan(p.BeatLength)) {
    if (p.Uninherited) refuse("TimingPoints.BeatLength", index, "is NaN on an uninherited point");
    out.put("nan");
  } else {
    if (!(std::fabs(p.BeatLength) <= kTimeLimit))
      refuse("TimingPoints.BeatLength", index, "is beyond +-2147483647");
    out.real(p.BeatLength);
  }
  out.put(',');
  if (p.Meter < 0) refuse("TimingPoints.Meter", index, "is negative");
  out.integer(p.Meter);
  const int32_t columns[] = {p.SampleSet, p.SampleIndex, p.Volume};
  const std::string_view names[] = {"TimingPoints.SampleSet", "TimingPoints.SampleIndex",
                                    "TimingPoints.Volume"};
  for (std::size_t k = 0; k < 3; ++k) {
    if (columns[k] == INT32_MIN) refuse(names[k], index, "is below -2147483647");
    out.put(',');
    out.integer(columns[k]);
  }
  if (p.SampleSet < 0 || p.SampleSet > 3) refuse(names[0], index, "is not within 0 to 3");
  // Any nonzero Uninherited is written as 1.
  out.put(p.Uninherited ? ",1," : ",0,");
  if (p.Effects == INT32_MIN) refuse("TimingPoints.Effects", index, "is below -2147483647");
  out.integer(p.Effects);
}

void append_break(Appender& out, const BreakPeriod& b, std::size_t index,
                  const LineContext& context) {
  // The leading 2 is the event type that marks a break.
  out.put("2,");
  append_time(out, b.StartTime, context, "Breaks.StartTime", index);
  out.put(',');
  append_time(out, b.EndTime, context, "Breaks.EndTime", index);
}

void append_colour(Appender& out, ComboColour colour, std::size_t index) {
  if (colour > 0xFFFFFFu) refuse("ComboColours", index, "has bits above 0x00RRGGBB");
  out.put("Combo");
  // The numbers run from 1 to 8 and start over: index 7 gives Combo8, index 8 gives Combo1.
  out.integer(static_cast<int64_t>(index % 8 + 1));  // the number does not pick the slot
  out.put(" : ");
  // Red is in the top byte, then green and blue: 0xFF8000 is written 255,128,0.
  out.integer(colour >> 16);
  out.put(',');
  out.integer((colour >> 8) & 0xFF);
  out.put(',');
  out.integer(colour & 0xFF);
}

void append_velocity_presets(std::string& out, const EditableBeatmap& map) {
  for (std::size_t k = 0; k < map.velocity_presets.size(); ++k) {
    const double v = map.velocity_presets[k];
    // Negated so that NaN is refused along with infinities and values too large.
    if (!(std::fabs(v) <= kTimeLimit))
      refuse("VelocityPresets", k, "is not a finite number within +-2147483647");
    if (k != 0) out.push_back(',');
    append_double(out, v);
  }
}

void append_setting_value(std::string& out, const Beatmap& fields, std::string_view name,
                          const LineContext& context) {
  // Finds the setting by name; the kind is known at compile time, so only the branch fitting the
  // field's type is compiled. A name that matches no setting appends nothing.
  visit_settings([&](auto field) {
    if (field.name != name) return;
    constexpr FieldKind kind = decltype(field)::kind;
    const auto& value = field.of(fields);
    if constexpr (kind == FieldKind::Text) {
      // Commas are allowed here, unlike in append_text(): the value runs to the end of the line.
      check_one_line(value, name, -1, false);
      const std::string_view t = tarn::text(value);
      if (!t.empty() &&
          (t.front() == ' ' || t.front() == '\t' || t.back() == ' ' || t.back() == '\t'))
        refuse(name, static_cast<std::size_t>(-1),
               "starts or ends with white space, which is trimmed");
      out.append(t);
    } else if constexpr (kind == FieldKind::Bool) {
      out.push_back(value ? '1' : '0');
    } else if constexpr (kind == FieldKind::Double || kind == FieldKind::Single) {
      if (!std::isfinite(value))
        refuse(name, static_cast<std::size_t>(-1), "is not a finite number");
      if constexpr (kind == FieldKind::Single)
        append_single(out, value);
      else
        append_double(out, value);
    } else if constexpr (kind == FieldKind::Int32 || kind == FieldKind::Int64) {
      int64_t v = value;
      // PreviewTime is a time and needs the offset taken off, except that -1 stands for no preview
      // and is written as it is. In version 4, 5000 becomes 4976, while 23 would become -1 and
      // lose its meaning, so it is refused.
      if (name == "PreviewTime" && context.offset != 0 && v != -1) {
        v -= static_cast<int64_t>(context.offset);
        if (v == -1)
          refuse(name, static_cast<std::size_t>(-1),
                 "cannot be written in this format version (its text would mean no preview)");
      }
      append_integer(out, v);
    }
  });
}

void append_event_file(std::string& out, StrView file, std::string_view field) {
  // A comma is refused even though the name is written in quotes. The check runs first, so a
  // refusal leaves out untouched.
  check_one_line(file, field, -1, true);
  out.push_back('"');
  out.append(tarn::text(file));
  out.push_back('"');
}

}  // namespace tarn::writing
