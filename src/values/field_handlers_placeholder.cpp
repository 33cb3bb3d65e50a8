// Placeholder definitions: every value is rejected until the field handlers are written.
#include "values/field_handlers.h"

namespace tarn {

// The parameters here and below are unnamed because no body reads them: the result is false for a
// null pointer, a zero length or a well-formed value alike, and the Beatmap keeps what it held
// before the call.
bool handle_audio_filename(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_audio_lead_in(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_preview_time(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_countdown_offset(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_countdown(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_sample_set(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_sample_volume(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_samples_match_playback_rate(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_stack_leniency(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_mode(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_letterbox_in_breaks(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_widescreen_storyboard(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_epilepsy_warning(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_special_style(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_use_skin_sprites(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_overlay_position(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_skin_preference(Beatmap*, uint64_t, const unsigned char*) { return false; }
// No bytes are scanned, so a long text costs the same as an empty one and no partial result is
// left in the Beatmap.
bool handle_bookmarks(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_distance_spacing(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_beat_divisor(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_grid_size(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_timeline_zoom(Beatmap*, uint64_t, const unsigned char*) { return false; }
// These functions have external linkage, so another definition with the same signature elsewhere
// in the program would clash with this one; delete the line here in the same change that adds the
// other.
bool handle_title_unicode(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_title(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_artist_unicode(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_artist(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_creator(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_version(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_source(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_tags(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_beatmap_set_id(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_beatmap_id(Beatmap*, uint64_t, const unsigned char*) { return false; }
// No range check or clamp takes place: 5 and 500 both give false, and no default is written in
// place of the refused value.
bool handle_hp_drain_rate(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_circle_size(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_overall_difficulty(Beatmap*, uint64_t, const unsigned char*) { return false; }
bool handle_slider_multiplier(Beatmap*, uint64_t, const unsigned char*) { return false; }
// Parameter types are part of a C++ function's identity: changing them in this definition alone
// would create an overload and leave calls to the declared signature without a definition at link
// time.
bool handle_slider_tick_rate(Beatmap*, uint64_t, const unsigned char*) { return false; }

}  // namespace tarn
