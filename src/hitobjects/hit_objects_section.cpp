#include "hitobjects/decimal_leading_fields.h"
#include "hitobjects/fast_leading_fields.h"
#include "hitobjects/hit_object_kind.h"
#include "hitobjects/hit_object_line.h"
#include "hitobjects/hit_objects.h"
#include "hitobjects/hit_sample.h"
#include "hitobjects/object_tail.h"
#include "hitobjects/slider_tail.h"
#include "hitobjects/store_hit_object.h"
#include "text/format_version.h"
#include "text/line_scanner.h"

namespace tarn {
namespace {

// The state of one call: where objects go, and the tallies added to the record at the end.
struct SectionReader {
  Beatmap* out;
  HitObjectCounts* counts;
  double time_offset;  // converted once, exactly
  bool previous_spinner;
  uint32_t rejected = 0;
  uint32_t fast = 0;

  void store(const HitObject& object) {
    if (!store_hit_object(out, counts, object, time_offset, &previous_spinner)) ++rejected;
  }

  void read_general_line(const unsigned char* first, const unsigned char* end) {
    const std::optional<HitObject> object = read_hit_object_line(out, counts, first, end);
    if (object) {
      store(*object);
    } else {
      ++rejected;
    }
  }

#if TARN_AVX2
  // The fields are known: nothing can fail but room.
  void store_circle(const LeadingFields& fields, StrView hit_sample) {
    if (!tarn::store_circle(out, counts, fields.x, fields.y, fields.type, fields.hit_sound,
                            fields.time, hit_sample, time_offset, &previous_spinner)) {
      ++rejected;
    }
  }

  // A line whose five leading fields the vector reader has read; it is finished exactly as the
  // general reader would finish it. Returns the line end.
  const unsigned char* read_fast_line(const LeadingFields& fields, const LineWindow& window,
                                      const unsigned char* line, const unsigned char* input_last) {
    ++fast;
    const unsigned char* end = line_end_after_window(window, line, input_last);
    finish_line(fields, end, input_last);
    return end;
  }

  // The rest of a line whose five leading fields are read, exactly as read_hit_object_line goes
  // on after them. Circles, sliders and holds go straight to their slots once their tails are
  // read: no object is built first.
  [[gnu::always_inline]] void finish_line(const LeadingFields& fields, const unsigned char* end,
                                          const unsigned char* input_last) {
    const unsigned char* p = fields.after_hit_sound;
    const HitObjectKind kind = hit_object_kind(fields.type);
    if (kind == HitObjectKind::Circle) {
      // What read_object_tail does for a circle, with the object stored by store_circle.
      StrView hit_sample{0, nullptr};
      if (p == end || (*p == ',' && read_object_hit_sample(p + 1, end, &hit_sample))) {
        store_circle(fields, hit_sample);
      } else {
        ++rejected;
      }
      return;
    }
    if (kind == HitObjectKind::Slider) {
      // Straight to the slider reader, with the checks read_object_tail would make first; the
      // reader fills in only the slider index and the hit sample.
      HitObject tail;
      if (has_room_for_hit_object(out, counts) && p != end && *p == ',' &&
          read_slider_tail(out, counts, &tail, p + 1, end, input_last)) {
        tarn::store_slider(out, counts, fields.x, fields.y, fields.type, fields.hit_sound,
                           fields.time, tail.SliderIndex, tail.HitSample, time_offset,
                           &previous_spinner);
      } else {
        ++rejected;
      }
      return;
    }
    if (kind == HitObjectKind::Hold) {
      // The tail reader fills in the end time (from the start time when there is none) and the
      // hit sample.
      HitObject tail;
      tail.Time = fields.time;
      tail.HitSample = StrView{0, nullptr};
      if (has_room_for_hit_object(out, counts) && read_hold_tail(&tail, p, end)) {
        tarn::store_hold(out, counts, fields.x, fields.y, fields.type, fields.hit_sound,
                         fields.time, tail.EndTime, tail.HitSample, time_offset, &previous_spinner);
      } else {
        ++rejected;
      }
      return;
    }
    HitObject object =
        make_hit_object(fields.x, fields.y, fields.time, fields.type, fields.hit_sound);
    if (read_object_tail(out, counts, &object, p, end)) {
      store(object);
    } else {
      ++rejected;
    }
  }

  // A line of the general path. Its five leading fields are read from the window when their
  // shapes allow (decimal_leading_fields.h), and the rest is finished as a fast line's. Kept out
  // of line: the loop of the fast lines stays small.
  // The window comes as its two parts, which travel in registers where the whole would not.
  [[gnu::noinline]] const unsigned char* read_other_line(__m256i window_bytes, uint32_t window_ends,
                                                         const unsigned char* line,
                                                         const unsigned char* input_last) {
    const LineWindow window{window_bytes, window_ends};
    const unsigned char* end = line_end_after_window(window, line, input_last);
    LeadingFields fields;
    if (!read_window_decimal_leading_fields(
            window, line, positions_keep_fractions(out->FormatVersion), &fields)) {
      read_general_line(line, end);
      return end;
    }
    ++out->HitObjectGeneralPathCount;
    finish_line(fields, end, input_last);
    return end;
  }
#endif
};

}  // namespace

const unsigned char* parse_hit_objects_section(Beatmap* out, HitObjectCounts* counts,
                                               const unsigned char* first,
                                               const unsigned char* last, int32_t time_offset) {
  SectionReader reader{out, counts, static_cast<double>(time_offset),
                       last_stored_is_spinner(out, counts)};
  const auto on_content = [&](const ScannedLine& line) {
    reader.read_general_line(line.first, line.end);
  };
#if TARN_AVX2
  // The first 32 bytes of a line that starts with a digit serve the line-end search and the fast
  // reading alike.
  const auto on_digit_line = [&](const unsigned char* line) {
    const LineWindow window = load_line_window(line, last);
    LeadingFields fields;
    const unsigned char* end;
    if (read_window_leading_fields(window, line, &fields) == FastLeadingFields::Matched) {
      end = reader.read_fast_line(fields, window, line, last);
    } else {
      end = reader.read_other_line(window.bytes, window.ends, line, last);
    }
    return next_line_start(end, last);
  };
  const unsigned char* const p = walk_section_lines(first, last, on_content, on_digit_line);
#else
  const unsigned char* const p = walk_section_lines(first, last, on_content);
#endif
  out->HitObjectFastPathCount += reader.fast;
  out->ErrorCount += reader.rejected;
  return p;
}

}  // namespace tarn
