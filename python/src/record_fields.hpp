// The scalar fields of the record under their Python names, in record order.
#pragma once

#include <cstdint>
#include <string_view>

#include "tarn/engine.h"

namespace tarn::python {

enum class FieldKind : uint8_t { Int32, Int64, UInt32, Double, Bool, Text };

struct RecordField {
  std::string_view python_name;
  std::string_view record_name;
  FieldKind kind;
  std::size_t offset;
};

#define TARN_SCALAR(python, record, kind) \
  RecordField { #python, #record, FieldKind::kind, offsetof(Beatmap, record) }

inline constexpr RecordField kRecordFields[] = {
    TARN_SCALAR(format_version, FormatVersion, Int32),
    TARN_SCALAR(audio_filename, AudioFilename, Text),
    TARN_SCALAR(audio_lead_in, AudioLeadIn, Int32),
    TARN_SCALAR(preview_time, PreviewTime, Int32),
    TARN_SCALAR(countdown, Countdown, Int32),
    TARN_SCALAR(sample_set, SampleSet, Int32),
    TARN_SCALAR(sample_volume, SampleVolume, Int32),
    TARN_SCALAR(stack_leniency, StackLeniency, Double),
    TARN_SCALAR(mode, Mode, Int32),
    TARN_SCALAR(letterbox_in_breaks, LetterboxInBreaks, Bool),
    TARN_SCALAR(widescreen_storyboard, WidescreenStoryboard, Bool),
    TARN_SCALAR(epilepsy_warning, EpilepsyWarning, Bool),
    TARN_SCALAR(special_style, SpecialStyle, Bool),
    TARN_SCALAR(use_skin_sprites, UseSkinSprites, Bool),
    TARN_SCALAR(samples_match_playback_rate, SamplesMatchPlaybackRate, Bool),
    TARN_SCALAR(countdown_offset, CountdownOffset, Int32),
    TARN_SCALAR(overlay_position, OverlayPosition, Text),
    TARN_SCALAR(skin_preference, SkinPreference, Text),
    TARN_SCALAR(bookmarks, Bookmarks, Text),
    TARN_SCALAR(distance_spacing, DistanceSpacing, Double),
    TARN_SCALAR(beat_divisor, BeatDivisor, Int32),
    TARN_SCALAR(grid_size, GridSize, Int32),
    TARN_SCALAR(timeline_zoom, TimelineZoom, Double),
    TARN_SCALAR(title, Title, Text),
    TARN_SCALAR(title_unicode, TitleUnicode, Text),
    TARN_SCALAR(artist, Artist, Text),
    TARN_SCALAR(artist_unicode, ArtistUnicode, Text),
    TARN_SCALAR(creator, Creator, Text),
    TARN_SCALAR(version, Version, Text),
    TARN_SCALAR(source, Source, Text),
    TARN_SCALAR(tags, Tags, Text),
    TARN_SCALAR(beatmap_id, BeatmapID, Int64),
    TARN_SCALAR(beatmap_set_id, BeatmapSetID, Int64),
    TARN_SCALAR(hp_drain_rate, HPDrainRate, Double),
    TARN_SCALAR(circle_size, CircleSize, Double),
    TARN_SCALAR(overall_difficulty, OverallDifficulty, Double),
    TARN_SCALAR(approach_rate, ApproachRate, Double),
    TARN_SCALAR(slider_multiplier, SliderMultiplier, Double),
    TARN_SCALAR(slider_tick_rate, SliderTickRate, Double),
    TARN_SCALAR(background_file, BackgroundFile, Text),
    TARN_SCALAR(video_file, VideoFile, Text),
    TARN_SCALAR(hit_object_fast_path_count, HitObjectFastPathCount, UInt32),
    TARN_SCALAR(hit_object_general_path_count, HitObjectGeneralPathCount, UInt32),
    TARN_SCALAR(error_count, ErrorCount, UInt32),
    TARN_SCALAR(unhandled_event_count, UnhandledEventCount, UInt32),
};

#undef TARN_SCALAR

}  // namespace tarn::python
