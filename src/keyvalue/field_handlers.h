// Handlers of the key/value sections: each stores one field of the record from a value that the
// key/value loop has already trimmed. They return false when the value is rejected; the field
// then keeps what it held and the caller counts the error.
#pragma once

#include <cstdint>

#include "tarn/engine.h"

namespace tarn {

using FieldHandler = bool (*)(Beatmap* out, uint64_t length, const unsigned char* text);

// [General]
bool handle_audio_filename(Beatmap* out, uint64_t length, const unsigned char* text);
// The number is stored as read, with no range of its own, so a negative lead-in is kept.
bool handle_audio_lead_in(Beatmap* out, uint64_t length, const unsigned char* text);
// Reads FormatVersion from the record, so that field must be set before this handler runs; the
// stored time may differ from the number in the text.
bool handle_preview_time(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_countdown_offset(Beatmap* out, uint64_t length, const unsigned char* text);
// Accepts any int32 number, or words joined by commas; unlike SampleSet, the result is not checked
// against the four known values.
bool handle_countdown(Beatmap* out, uint64_t length, const unsigned char* text);
// Takes one word or one number, and the result must be 0 to 3: "Soft" stores 2, while "4" and
// "Normal,Soft" are rejected.
bool handle_sample_set(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_sample_volume(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_samples_match_playback_rate(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_stack_leniency(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_mode(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_letterbox_in_breaks(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_widescreen_storyboard(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_epilepsy_warning(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_special_style(Beatmap* out, uint64_t length, const unsigned char* text);
// Cannot fail: an empty value stores false, and "10" stores true because its first byte is "1".
bool handle_use_skin_sprites(Beatmap* out, uint64_t length, const unsigned char* text);
// Stores a pointer and a length, not a copy, so the input buffer must outlive the use of this
// field; an empty value is accepted and replaces an earlier one.
bool handle_overlay_position(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_skin_preference(Beatmap* out, uint64_t length, const unsigned char* text);

// [Editor]
bool handle_bookmarks(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_distance_spacing(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_beat_divisor(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_grid_size(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_timeline_zoom(Beatmap* out, uint64_t length, const unsigned char* text);

// [Metadata]
bool handle_title_unicode(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_title(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_artist_unicode(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_artist(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_creator(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_version(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_source(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_tags(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_beatmap_set_id(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_beatmap_id(Beatmap* out, uint64_t length, const unsigned char* text);

// [Difficulty]
bool handle_hp_drain_rate(Beatmap* out, uint64_t length, const unsigned char* text);
// Unlike the two ratings around it, this one is not limited to 0 to 10 when stored, so "12" is
// held as 12 until the end of the parse.
bool handle_circle_size(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_overall_difficulty(Beatmap* out, uint64_t length, const unsigned char* text);
// Numbers outside the range are moved to its nearest end and count as success: "5" stores 3.6 and
// "0.1" stores 0.4.
bool handle_slider_multiplier(Beatmap* out, uint64_t length, const unsigned char* text);
bool handle_slider_tick_rate(Beatmap* out, uint64_t length, const unsigned char* text);

}  // namespace tarn
