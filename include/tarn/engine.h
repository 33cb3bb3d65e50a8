/* Tarn beatmap parsing engine: the C ABI.
 *
 * One exported function, tarn_engine_v2, returns the engine descriptor. Its parse function reads
 * one whole .osu text held in memory by the caller and fills a caller-prepared Beatmap record.
 * The engine never allocates, never fails as a whole, and every string it returns is a view into
 * the caller's input: keep the input alive and unchanged while the views are used.
 *
 * Usable from C (C99) and C++; in C++ every name lives in namespace tarn. */
#ifndef TARN_ENGINE_H
#define TARN_ENGINE_H

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
namespace tarn {
#define TARN_EXTERN_C extern "C"
#define TARN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#define TARN_OFFSETOF(type, field) offsetof(type, field)
#else
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#define TARN_EXTERN_C
#define TARN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#define TARN_OFFSETOF(type, field) offsetof(type, field)
#endif

/* A view into the caller's input: never owning, never NUL-terminated. */
typedef struct StrView {
  uint64_t length;
  const unsigned char* data;
} StrView;

/* A caller-owned output array. On entry `count` holds the capacity in elements; on return it
 * holds the number of elements stored, never more than that capacity. */
#ifdef __cplusplus
template <typename T>
struct OutArray {
  T* data;
  uint64_t count;
};
#define TARN_OUT_ARRAY(T) OutArray<T>
#else
#define TARN_OUT_ARRAY(T) \
  struct {                \
    T* data;              \
    uint64_t count;       \
  }
#endif

/* Flag word of a parse call: bit n (1 to 8) requests the section whose SectionId is n. */
typedef uint64_t ParseFlags;
enum {
  ParseGeneral = 1 << 1,
  ParseEditor = 1 << 2,
  ParseMetadata = 1 << 3,
  ParseDifficulty = 1 << 4,
  ParseEvents = 1 << 5,
  ParseTimingPoints = 1 << 6,
  ParseColours = 1 << 7,
  ParseHitObjects = 1 << 8,
  /* An unrecognised section header never ends the parse. */
  ContinuePastUnknownSections = 1 << 9,
  /* Convenience: every section bit (1 to 8). */
  ParseAllSections = 0x1FE
};

typedef struct TimingPoint {
  double Time; /* column 1 plus the time offset of old formats */
  double BeatLength;
  int32_t Meter;
  int32_t SampleSet; /* 0 to 3 */
  int32_t SampleIndex;
  int32_t Volume;
  bool Uninherited;
  int32_t Effects;
} TimingPoint;

typedef struct BreakPeriod {
  double StartTime;
  double EndTime; /* never below StartTime */
} BreakPeriod;

/* Packed 0x00RRGGBB. */
typedef uint32_t ComboColour;

typedef struct HitObject {
  float X;
  float Y;
  int32_t Type;
  int32_t HitSound;
  double Time;
  double EndTime;
  int32_t SliderIndex; /* index into Sliders, or -1 */
  uint8_t NewCombo;
  uint8_t ComboOffset;
  StrView HitSample;
} HitObject;

/* Bits of HitObject.Type. The kind of an object is its first kind bit in the order circle,
   slider, spinner, hold; the other bits are kept in Type but play no part in the kind. */
enum {
  HitObjectCircle = 1,
  HitObjectSlider = 2,
  HitObjectNewCombo = 4,
  HitObjectSpinner = 8,
  HitObjectComboOffsetMask = 0x70, /* ComboOffset, shifted left by 4 */
  HitObjectHold = 128
};

typedef struct Slider {
  uint32_t FirstPoint;   /* index into ControlPoints */
  uint32_t PointCount;
  uint32_t FirstSegment; /* index into PathSegments */
  uint32_t SegmentCount;
  uint32_t Slides;
  uint8_t CurveType; /* 'B', 'C', 'L' or 'P' */
  double Length;
  StrView EdgeSounds;
  StrView EdgeSets;
} Slider;

typedef struct PathSegment {
  uint8_t Type; /* 'B', 'C', 'L' or 'P' */
  uint32_t Degree;
  uint8_t HasDegree;
  uint32_t FirstPoint; /* relative to the slider's FirstPoint */
  uint32_t PointCount;
} PathSegment;

typedef struct ControlPoint {
  float X;
  float Y;
} ControlPoint;

typedef struct Beatmap {
  int32_t FormatVersion;
  StrView AudioFilename;
  int32_t AudioLeadIn;
  int32_t PreviewTime;
  int32_t Countdown;
  int32_t SampleSet;
  int32_t SampleVolume;
  double StackLeniency;
  int32_t Mode;
  bool LetterboxInBreaks;
  bool WidescreenStoryboard;
  bool EpilepsyWarning;
  bool SpecialStyle;
  bool UseSkinSprites;
  bool SamplesMatchPlaybackRate;
  int32_t CountdownOffset;
  StrView OverlayPosition;
  StrView SkinPreference;
  StrView Bookmarks;
  double DistanceSpacing;
  int32_t BeatDivisor;
  int32_t GridSize;
  double TimelineZoom;
  StrView Title;
  StrView TitleUnicode;
  StrView Artist;
  StrView ArtistUnicode;
  StrView Creator;
  StrView Version;
  StrView Source;
  StrView Tags;
  int64_t BeatmapID;
  int64_t BeatmapSetID;
  double HPDrainRate;
  double CircleSize;
  double OverallDifficulty;
  double ApproachRate;
  double SliderMultiplier;
  double SliderTickRate;
  StrView BackgroundFile;
  StrView VideoFile;
  TARN_OUT_ARRAY(BreakPeriod) Breaks;
  TARN_OUT_ARRAY(ComboColour) ComboColours;
  TARN_OUT_ARRAY(TimingPoint) TimingPoints;
  TARN_OUT_ARRAY(HitObject) HitObjects;
  TARN_OUT_ARRAY(Slider) Sliders;
  TARN_OUT_ARRAY(PathSegment) PathSegments;
  TARN_OUT_ARRAY(ControlPoint) ControlPoints;
  TARN_OUT_ARRAY(double) VelocityPresets;
  uint32_t HitObjectFastPathCount;
  uint32_t HitObjectGeneralPathCount;
  uint32_t ErrorCount;
  uint32_t UnhandledEventCount;
} Beatmap;

/* reserved: accepted and ignored. */
typedef void (*ParseFunction)(const unsigned char* data, size_t length, Beatmap* out,
                              ParseFlags flags, int32_t reserved);

typedef struct EngineDescriptor {
  uint64_t abi_version; /* 1 */
  ParseFunction parse;
} EngineDescriptor;

#define TARN_ABI_VERSION 1
#define TARN_ENGINE_SYMBOL "tarn_engine_v2"

/* The only exported symbol. Returns the same descriptor on every call, from any thread. */
TARN_EXTERN_C const EngineDescriptor* tarn_engine_v2(void);
typedef const EngineDescriptor* (*EngineEntryFunction)(void);

/* The record layouts are part of the ABI. */
TARN_STATIC_ASSERT(sizeof(StrView) == 16, "StrView layout");
TARN_STATIC_ASSERT(sizeof(TimingPoint) == 40, "TimingPoint layout");
TARN_STATIC_ASSERT(sizeof(BreakPeriod) == 16, "BreakPeriod layout");
TARN_STATIC_ASSERT(sizeof(ComboColour) == 4, "ComboColour layout");
TARN_STATIC_ASSERT(sizeof(HitObject) == 56, "HitObject layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(HitObject, Time) == 16, "HitObject layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(HitObject, HitSample) == 40, "HitObject layout");
TARN_STATIC_ASSERT(sizeof(Slider) == 64, "Slider layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Slider, Length) == 24, "Slider layout");
TARN_STATIC_ASSERT(sizeof(PathSegment) == 20, "PathSegment layout");
TARN_STATIC_ASSERT(sizeof(ControlPoint) == 8, "ControlPoint layout");
TARN_STATIC_ASSERT(sizeof(EngineDescriptor) == 16, "EngineDescriptor layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, FormatVersion) == 0, "Beatmap layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, AudioFilename) == 8, "Beatmap layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, StackLeniency) == 48, "Beatmap layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, Mode) == 56, "Beatmap layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, CountdownOffset) == 68, "Beatmap layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, Bookmarks) == 104, "Beatmap layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, BeatmapID) == 272, "Beatmap layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, ApproachRate) == 312, "Beatmap layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, Breaks) == 368, "Beatmap layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, VelocityPresets) == 480, "Beatmap layout");
TARN_STATIC_ASSERT(TARN_OFFSETOF(Beatmap, HitObjectFastPathCount) == 496, "Beatmap layout");
TARN_STATIC_ASSERT(sizeof(Beatmap) == 512, "Beatmap layout");

#ifdef __cplusplus
} /* namespace tarn */
#endif

#undef TARN_STATIC_ASSERT
#undef TARN_OFFSETOF
#undef TARN_EXTERN_C

#endif /* TARN_ENGINE_H */
