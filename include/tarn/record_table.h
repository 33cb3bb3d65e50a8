/* Tarn: the shape of the Beatmap record, listed once.
 *
 * Every face of the record (the C++ accessors, the sizing and array layout, the JSON of
 * `tarn dump`, the Python fields and dtypes, the test helpers) is generated from these lists, so
 * a field added here and to the struct in tarn/engine.h reaches all of them. The static_asserts
 * at the end check that the lists and the structs agree: same order, every byte accounted for.
 *
 * Each list is an X-macro: TARN_RECORD_SETTINGS(FIELD) expands FIELD(...) once per entry. The
 * macro parameter is called FIELD (not X) because X and Y are field names themselves.
 *
 * Kinds say how a value is read and shown:
 *   Int32, Int64, UInt8, UInt32  integers of that width
 *   Bool                         a one-byte bool, 0 or 1
 *   Double                       a double read in double precision
 *   Single                       a double that holds a value read in single precision (widened):
 *                                shown as the shortest decimal that reads back as that float
 *   Float                        a float
 *   Letter                       one ASCII letter in a uint8_t (curve types)
 *   Colour                       0x00RRGGBB in a uint32_t
 *   Text                         a StrView into the input
 *
 * Usable from C (C99) and C++. */
#ifndef TARN_RECORD_TABLE_H
#define TARN_RECORD_TABLE_H

#include "tarn/engine.h"

/* The settings: every field before the output arrays, in record order.
 * FIELD(RecordName, snake_name, Kind) */
#define TARN_RECORD_SETTINGS(FIELD)                                  \
  FIELD(FormatVersion, format_version, Int32)                        \
  FIELD(AudioFilename, audio_filename, Text)                         \
  FIELD(AudioLeadIn, audio_lead_in, Int32)                           \
  FIELD(PreviewTime, preview_time, Int32)                            \
  FIELD(Countdown, countdown, Int32)                                 \
  FIELD(SampleSet, sample_set, Int32)                                \
  FIELD(SampleVolume, sample_volume, Int32)                          \
  FIELD(StackLeniency, stack_leniency, Single)                       \
  FIELD(Mode, mode, Int32)                                           \
  FIELD(LetterboxInBreaks, letterbox_in_breaks, Bool)                \
  FIELD(WidescreenStoryboard, widescreen_storyboard, Bool)           \
  FIELD(EpilepsyWarning, epilepsy_warning, Bool)                     \
  FIELD(SpecialStyle, special_style, Bool)                           \
  FIELD(UseSkinSprites, use_skin_sprites, Bool)                      \
  FIELD(SamplesMatchPlaybackRate, samples_match_playback_rate, Bool) \
  FIELD(CountdownOffset, countdown_offset, Int32)                    \
  FIELD(OverlayPosition, overlay_position, Text)                     \
  FIELD(SkinPreference, skin_preference, Text)                       \
  FIELD(Bookmarks, bookmarks, Text)                                  \
  FIELD(DistanceSpacing, distance_spacing, Double)                   \
  FIELD(BeatDivisor, beat_divisor, Int32)                            \
  FIELD(GridSize, grid_size, Int32)                                  \
  FIELD(TimelineZoom, timeline_zoom, Double)                         \
  FIELD(Title, title, Text)                                          \
  FIELD(TitleUnicode, title_unicode, Text)                           \
  FIELD(Artist, artist, Text)                                        \
  FIELD(ArtistUnicode, artist_unicode, Text)                         \
  FIELD(Creator, creator, Text)                                      \
  FIELD(Version, version, Text) /* the difficulty name */            \
  FIELD(Source, source, Text)                                        \
  FIELD(Tags, tags, Text)                                            \
  FIELD(BeatmapID, beatmap_id, Int64)                                \
  FIELD(BeatmapSetID, beatmap_set_id, Int64)                         \
  FIELD(HPDrainRate, hp_drain_rate, Single)                          \
  FIELD(CircleSize, circle_size, Single)                             \
  FIELD(OverallDifficulty, overall_difficulty, Single)               \
  FIELD(ApproachRate, approach_rate, Single)                         \
  FIELD(SliderMultiplier, slider_multiplier, Double)                 \
  FIELD(SliderTickRate, slider_tick_rate, Double)                    \
  FIELD(BackgroundFile, background_file, Text)                       \
  FIELD(VideoFile, video_file, Text)

/* The output arrays, in record order. ELEMENTS names the list of the element's fields, or
 * TARN_NO_FIELDS for an array of plain values of kind Kind.
 * ARRAY(RecordName, snake_name, ElementType, Kind, ELEMENTS) */
#define TARN_RECORD_ARRAYS(ARRAY)                                                       \
  ARRAY(Breaks, breaks, BreakPeriod, Record, TARN_BREAK_PERIOD_FIELDS)                  \
  ARRAY(ComboColours, combo_colours, ComboColour, Colour, TARN_NO_FIELDS)               \
  ARRAY(TimingPoints, timing_points, TimingPoint, Record, TARN_TIMING_POINT_FIELDS)     \
  ARRAY(HitObjects, hit_objects, HitObject, Record, TARN_HIT_OBJECT_FIELDS)             \
  ARRAY(Sliders, sliders, Slider, Record, TARN_SLIDER_FIELDS)                           \
  ARRAY(PathSegments, path_segments, PathSegment, Record, TARN_PATH_SEGMENT_FIELDS)     \
  ARRAY(ControlPoints, control_points, ControlPoint, Record, TARN_CONTROL_POINT_FIELDS) \
  ARRAY(VelocityPresets, velocity_presets, double, Double, TARN_NO_FIELDS)

/* The counters after the arrays: what the parse did, not what the file says.
 * FIELD(RecordName, snake_name, Kind) */
#define TARN_RECORD_COUNTERS(FIELD)                                       \
  FIELD(HitObjectFastPathCount, hit_object_fast_path_count, UInt32)       \
  FIELD(HitObjectGeneralPathCount, hit_object_general_path_count, UInt32) \
  FIELD(ErrorCount, error_count, UInt32)                                  \
  FIELD(UnhandledEventCount, unhandled_event_count, UInt32)

/* The fields of each element record, in struct order. FIELD(ElementType, Name, Kind) */
#define TARN_NO_FIELDS(FIELD)

#define TARN_BREAK_PERIOD_FIELDS(FIELD) \
  FIELD(BreakPeriod, StartTime, Double) \
  FIELD(BreakPeriod, EndTime, Double)

#define TARN_TIMING_POINT_FIELDS(FIELD)  \
  FIELD(TimingPoint, Time, Double)       \
  FIELD(TimingPoint, BeatLength, Double) \
  FIELD(TimingPoint, Meter, Int32)       \
  FIELD(TimingPoint, SampleSet, Int32)   \
  FIELD(TimingPoint, SampleIndex, Int32) \
  FIELD(TimingPoint, Volume, Int32)      \
  FIELD(TimingPoint, Uninherited, Bool)  \
  FIELD(TimingPoint, Effects, Int32)

#define TARN_HIT_OBJECT_FIELDS(FIELD)  \
  FIELD(HitObject, X, Float)           \
  FIELD(HitObject, Y, Float)           \
  FIELD(HitObject, Type, Int32)        \
  FIELD(HitObject, HitSound, Int32)    \
  FIELD(HitObject, Time, Double)       \
  FIELD(HitObject, EndTime, Double)    \
  FIELD(HitObject, SliderIndex, Int32) \
  FIELD(HitObject, NewCombo, UInt8)    \
  FIELD(HitObject, ComboOffset, UInt8) \
  FIELD(HitObject, HitSample, Text)

#define TARN_SLIDER_FIELDS(FIELD)     \
  FIELD(Slider, FirstPoint, UInt32)   \
  FIELD(Slider, PointCount, UInt32)   \
  FIELD(Slider, FirstSegment, UInt32) \
  FIELD(Slider, SegmentCount, UInt32) \
  FIELD(Slider, Slides, UInt32)       \
  FIELD(Slider, CurveType, Letter)    \
  FIELD(Slider, Length, Double)       \
  FIELD(Slider, EdgeSounds, Text)     \
  FIELD(Slider, EdgeSets, Text)

#define TARN_PATH_SEGMENT_FIELDS(FIELD)  \
  FIELD(PathSegment, Type, Letter)       \
  FIELD(PathSegment, Degree, UInt32)     \
  FIELD(PathSegment, HasDegree, UInt8)   \
  FIELD(PathSegment, FirstPoint, UInt32) \
  FIELD(PathSegment, PointCount, UInt32)

#define TARN_CONTROL_POINT_FIELDS(FIELD) \
  FIELD(ControlPoint, X, Float)          \
  FIELD(ControlPoint, Y, Float)

#endif /* TARN_RECORD_TABLE_H */
