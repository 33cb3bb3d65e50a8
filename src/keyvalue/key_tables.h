// The word tables of the key/value sections: the keys of each section with their field
// handlers, and the words of the SampleSet and Countdown values. Built at compile time from their
// word lists.
#pragma once

#include <array>

#include "keyvalue/field_handlers.h"
#include "text/hash_table.h"

namespace tarn {

using FieldKeyEntry = KeyEntry<FieldHandler>;

// Keep the 17 equal to the number of rows: std::array fills missing rows with empty entries, and
// extra rows do not compile.
inline constexpr auto GeneralKeyTable = make_hash_table(std::array<FieldKeyEntry, 17>{{
    {0, "AudioFilename", &handle_audio_filename, 0},
    {0, "AudioLeadIn", &handle_audio_lead_in, 0},
    {0, "PreviewTime", &handle_preview_time, 0},
    {0, "CountdownOffset", &handle_countdown_offset, 0},
    {0, "Countdown", &handle_countdown, 0},
    {0, "SampleSet", &handle_sample_set, 0},
    {0, "SampleVolume", &handle_sample_volume, 0},
    {0, "SamplesMatchPlaybackRate", &handle_samples_match_playback_rate, 0},
    {0, "StackLeniency", &handle_stack_leniency, 0},
    {0, "Mode", &handle_mode, 0},
    {0, "LetterboxInBreaks", &handle_letterbox_in_breaks, 0},
    {0, "WidescreenStoryboard", &handle_widescreen_storyboard, 0},
    {0, "EpilepsyWarning", &handle_epilepsy_warning, 0},
    {0, "SpecialStyle", &handle_special_style, 0},
    {0, "UseSkinSprites", &handle_use_skin_sprites, 0},
    {0, "OverlayPosition", &handle_overlay_position, 0},
    {0, "SkinPreference", &handle_skin_preference, 0},
}});

// A VelocityPresets row here would never be reached: the line reader compares that key first and
// looks in this table only when it differs.
inline constexpr auto EditorKeyTable = make_hash_table(std::array<FieldKeyEntry, 5>{{
    {0, "Bookmarks", &handle_bookmarks, 0},
    {0, "DistanceSpacing", &handle_distance_spacing, 0},
    {0, "BeatDivisor", &handle_beat_divisor, 0},
    {0, "GridSize", &handle_grid_size, 0},
    {0, "TimelineZoom", &handle_timeline_zoom, 0},
}});

// Only the two ID rows can add an error in this section, since the text handlers accept any value.
// A repeated key runs its handler again, so the last accepted line wins.
inline constexpr auto MetadataKeyTable = make_hash_table(std::array<FieldKeyEntry, 10>{{
    {0, "TitleUnicode", &handle_title_unicode, 0},
    {0, "Title", &handle_title, 0},
    {0, "ArtistUnicode", &handle_artist_unicode, 0},
    {0, "Artist", &handle_artist, 0},
    {0, "Creator", &handle_creator, 0},
    {0, "Version", &handle_version, 0},
    {0, "Source", &handle_source, 0},
    {0, "Tags", &handle_tags, 0},
    {0, "BeatmapSetID", &handle_beatmap_set_id, 0},
    {0, "BeatmapID", &handle_beatmap_id, 0},
}});

inline constexpr auto DifficultyKeyTable = make_hash_table(std::array<FieldKeyEntry, 5>{{
    {0, "HPDrainRate", &handle_hp_drain_rate, 0},
    {0, "CircleSize", &handle_circle_size, 0},
    {0, "OverallDifficulty", &handle_overall_difficulty, 0},
    {0, "SliderMultiplier", &handle_slider_multiplier, 0},
    {0, "SliderTickRate", &handle_slider_tick_rate, 0},
}});

// The values must stay within 0 to 3, the range the SampleSet handler accepts.
inline constexpr auto SampleSetTable = make_hash_table(std::array<EnumEntry, 4>{{
    {0, "None", 0, 0},
    {0, "Normal", 1, 0},
    {0, "Soft", 2, 0},
    {0, "Drum", 3, 0},
}});

// Words in a list are combined by OR, so "Normal,HalfSpeed" gives 1 | 2 = 3, the same as
// "DoubleSpeed".
inline constexpr auto CountdownTable = make_hash_table(std::array<EnumEntry, 4>{{
    {0, "None", 0, 0},
    {0, "Normal", 1, 0},
    {0, "HalfSpeed", 2, 0},
    {0, "DoubleSpeed", 3, 0},
}});

// Shapes the format fixes.
static_assert(GeneralKeyTable.slots.size() == 64 && GeneralKeyTable.longest == 24);
// Each slot count is the smallest power of two not below twice the number of rows: 5 rows need 10,
// so 16; 10 rows need 20, so 32. The other number is the length of the longest word, here 15 for
// DistanceSpacing, so adding a longer key stops the build until it is updated.
static_assert(EditorKeyTable.slots.size() == 16 && EditorKeyTable.longest == 15);
static_assert(MetadataKeyTable.slots.size() == 32 && MetadataKeyTable.longest == 13);
static_assert(DifficultyKeyTable.slots.size() == 16 && DifficultyKeyTable.longest == 17);
static_assert(SampleSetTable.slots.size() == 8 && SampleSetTable.longest == 6);
static_assert(CountdownTable.slots.size() == 8 && CountdownTable.longest == 11);
// A slot holds a row number counted from 1, and 0 marks a free slot: the 2 in slot 2 is "Normal",
// the second row.
static_assert(SampleSetTable.slots == std::array<uint64_t, 8>{0, 0, 2, 1, 0, 3, 4, 0});
static_assert(CountdownTable.slots == std::array<uint64_t, 8>{0, 0, 2, 1, 4, 0, 0, 3});
// "None" is row 1 of both word tables. The low three bits of this hash are 3, and slot 3 is where
// both layouts above hold 1.
static_assert(fnv1a("None") == 0x304FF7FB);

}  // namespace tarn
