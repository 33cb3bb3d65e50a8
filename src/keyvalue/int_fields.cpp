// Integer and flag fields of [General], [Editor] and [Metadata]. All share the whole-value integer
// grammar and differ only in what they store.
#include <optional>

#include "keyvalue/field_handlers.h"
#include "text/format_version.h"
#include "values/integers.h"

namespace tarn {
namespace {

// The handlers in this file get their number through here, so none sees a value outside int32. An
// empty result means the text was rejected, and the caller must return false before touching its
// field.
std::optional<int32_t> read_int(uint64_t length, const unsigned char* text) {
  return parse_int_field(StrView{length, text});
}

// Flags accept any number; only 1 means true.
bool store_flag(bool* field, uint64_t length, const unsigned char* text) {
  // "0", "2" and "-1" all store false and return true, so they add no error; only text the reader
  // refuses leaves the flag as it was.
  const std::optional<int32_t> v = read_int(length, text);
  if (!v) return false;
  *field = *v == 1;
  return true;
}

bool store_int(int32_t* field, uint64_t length, const unsigned char* text) {
  const std::optional<int32_t> v = read_int(length, text);
  if (!v) return false;
  *field = *v;
  return true;
}

// The fields are 64-bit but the text is still read as int32, so an ID above 2147483647 never
// reaches them.
bool store_int64(int64_t* field, uint64_t length, const unsigned char* text) {
  const std::optional<int32_t> v = read_int(length, text);
  if (!v) return false;
  *field = *v;  // sign-extended
  return true;
}

}  // namespace

bool handle_audio_lead_in(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_int(&out->AudioLeadIn, length, text);
}

bool handle_preview_time(Beatmap* out, uint64_t length, const unsigned char* text) {
  const std::optional<int32_t> v = read_int(length, text);
  if (!v) return false;
  // Shifted like every time of an old format, except -1, which means "no preview". The sum
  // wraps in 32 bits, as the format's own arithmetic does.
  const int32_t offset = old_format_time_offset(out->FormatVersion);
  // With an offset of 10, 100 would be stored as 110 and 2147483647 as -2147483639. The sum is
  // done on unsigned values because signed overflow is undefined in C++. Without the test for -1,
  // that marker would become 9 and look like a real time.
  if (offset != 0 && *v != -1) {
    out->PreviewTime =
        static_cast<int32_t>(static_cast<uint32_t>(*v) + static_cast<uint32_t>(offset));
  } else {
    out->PreviewTime = *v;
  }
  return true;
}

bool handle_countdown_offset(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_int(&out->CountdownOffset, length, text);
}

bool handle_sample_volume(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_int(&out->SampleVolume, length, text);
}

// Stores 0 to 3 only. For "-1" the cast gives 4294967295, which fails the same test as "4", and
// Mode keeps its earlier value. The empty result is tested first, so it is never dereferenced.
bool handle_mode(Beatmap* out, uint64_t length, const unsigned char* text) {
  const std::optional<int32_t> v = read_int(length, text);
  // Unsigned comparison: negative modes fail with the ones above 3.
  if (!v || static_cast<uint32_t>(*v) > 3u) return false;
  out->Mode = *v;
  return true;
}

bool handle_letterbox_in_breaks(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_flag(&out->LetterboxInBreaks, length, text);
}

bool handle_widescreen_storyboard(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_flag(&out->WidescreenStoryboard, length, text);
}

bool handle_epilepsy_warning(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_flag(&out->EpilepsyWarning, length, text);
}

bool handle_special_style(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_flag(&out->SpecialStyle, length, text);
}

bool handle_samples_match_playback_rate(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_flag(&out->SamplesMatchPlaybackRate, length, text);
}

bool handle_grid_size(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_int(&out->GridSize, length, text);
}

bool handle_beat_divisor(Beatmap* out, uint64_t length, const unsigned char* text) {
  const std::optional<int32_t> v = read_int(length, text);
  if (!v) return false;
  // 0 and -5 become 1, 100 becomes 64 and 16 stays, so the stored divisor is never zero or
  // negative.
  out->BeatDivisor = *v < 1 ? 1 : (*v > 64 ? 64 : *v);
  return true;
}

bool handle_beatmap_id(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_int64(&out->BeatmapID, length, text);
}

bool handle_beatmap_set_id(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_int64(&out->BeatmapSetID, length, text);
}

}  // namespace tarn
