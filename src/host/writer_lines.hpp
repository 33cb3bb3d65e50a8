// One line of text per element or setting, in the form the reader reads back to the same value.
// Values that no line can hold (NaN, out of range, a fractional position below format version
// 128, a separator inside a one-line text) throw WriteError naming the element and field; subtler
// cases are left to the writer's read-back check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tarn/editable.hpp"
#include "tarn/engine.h"
#include "writer_numbers.hpp"

namespace tarn::writing {

struct LineContext {
  int32_t version;  // FormatVersion of the text written
  double offset;    // its time offset (24 up to version 4), taken back off every time
};

LineContext context_for(int32_t version);

void append_hit_object(Appender& out, const EditableBeatmap& map, std::size_t index,
                       const LineContext& context);
void append_timing_point(Appender& out, const TimingPoint& point, std::size_t index,
                         const LineContext& context);
void append_break(Appender& out, const BreakPeriod& period, std::size_t index,
                  const LineContext& context);
void append_colour(Appender& out, ComboColour colour, std::size_t index);
// The value of VelocityPresets ("0.75,1,1.5").
void append_velocity_presets(std::string& out, const EditableBeatmap& map);

// The value text of a key/value setting (after "Key:"), by the setting's name.
void append_setting_value(std::string& out, const Beatmap& fields, std::string_view name,
                          const LineContext& context);

// A file name of a background or video event, quoted so that blanks at its ends survive.
void append_event_file(std::string& out, StrView file, std::string_view field);

// Throws WriteError when text holds a line break, or (for comma-separated fields) a comma.
void check_one_line(StrView text, std::string_view field, int64_t index, bool comma_ends_it);

}  // namespace tarn::writing
