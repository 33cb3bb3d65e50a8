// Real-number fields. Double-precision fields keep the full conversion; single-precision fields
// hold exactly the float nearest to the text, widened, so 5.1 is stored as 5.099999904632568.
#include <optional>

#include "keyvalue/field_handlers.h"
#include "values/reals.h"

namespace tarn {
namespace {

RealField read_double(uint64_t length, const unsigned char* text) {
  return parse_real_field(StrView{length, text});
}

std::optional<float> read_float(uint64_t length, const unsigned char* text) {
  return parse_float_field(StrView{length, text});
}

// Negative zero and every negative value become +0.
bool store_positive_or_zero(double* field, uint64_t length, const unsigned char* text) {
  const RealField v = read_double(length, text);
  if (!v.ok) return false;
  *field = v.value > 0.0 ? v.value : 0.0;
  return true;
}

bool store_clamped_double(double* field, double low, double high, uint64_t length,
                          const unsigned char* text) {
  const RealField v = read_double(length, text);
  if (!v.ok) return false;
  *field = v.value < low ? low : (v.value < high ? v.value : high);
  return true;
}

// The rating reader: single precision, clamped to 0 to 10 on the float, then widened.
bool store_rating(double* field, uint64_t length, const unsigned char* text) {
  const RealField v = parse_rating(length, text);
  if (!v.ok) return false;
  *field = v.value;
  return true;
}

bool store_widened(double* field, uint64_t length, const unsigned char* text) {
  const std::optional<float> v = read_float(length, text);
  if (!v) return false;
  *field = static_cast<double>(*v);
  return true;
}

}  // namespace

bool handle_distance_spacing(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_positive_or_zero(&out->DistanceSpacing, length, text);
}

bool handle_timeline_zoom(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_positive_or_zero(&out->TimelineZoom, length, text);
}

bool handle_slider_multiplier(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_clamped_double(&out->SliderMultiplier, 0.4, 3.6, length, text);
}

bool handle_slider_tick_rate(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_clamped_double(&out->SliderTickRate, 0.5, 8.0, length, text);
}

bool handle_hp_drain_rate(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_rating(&out->HPDrainRate, length, text);
}

bool handle_overall_difficulty(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_rating(&out->OverallDifficulty, length, text);
}

// Clamped at the end of the parse, once Mode is known.
bool handle_circle_size(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_widened(&out->CircleSize, length, text);
}

bool handle_stack_leniency(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_widened(&out->StackLeniency, length, text);
}

}  // namespace tarn
