// Where each setting of the record lives in the text: most are a key of a key/value section whose
// name is the field's own; the format version is the version line, the background and video
// files are event lines. Checked at compile time against the record's list of settings: every
// setting placed exactly once.
#pragma once

#include <cstddef>
#include <string_view>

#include "tarn/record_shape.hpp"
#include "text/lines.h"

namespace tarn::writing {

enum class Place : unsigned char { Key, VersionLine, BackgroundEvent, VideoEvent };

struct SettingPlace {
  std::string_view name;  // the record field, and for Key the key
  Section section;
  Place place;
};

inline constexpr SettingPlace kSettingPlaces[] = {
    {"FormatVersion", Section::None, Place::VersionLine},
    {"AudioFilename", Section::General, Place::Key},
    {"AudioLeadIn", Section::General, Place::Key},
    {"PreviewTime", Section::General, Place::Key},
    {"Countdown", Section::General, Place::Key},
    {"SampleSet", Section::General, Place::Key},
    {"SampleVolume", Section::General, Place::Key},
    {"StackLeniency", Section::General, Place::Key},
    {"Mode", Section::General, Place::Key},
    {"LetterboxInBreaks", Section::General, Place::Key},
    {"WidescreenStoryboard", Section::General, Place::Key},
    {"EpilepsyWarning", Section::General, Place::Key},
    {"SpecialStyle", Section::General, Place::Key},
    {"UseSkinSprites", Section::General, Place::Key},
    {"SamplesMatchPlaybackRate", Section::General, Place::Key},
    {"CountdownOffset", Section::General, Place::Key},
    {"OverlayPosition", Section::General, Place::Key},
    {"SkinPreference", Section::General, Place::Key},
    {"Bookmarks", Section::Editor, Place::Key},
    {"DistanceSpacing", Section::Editor, Place::Key},
    {"BeatDivisor", Section::Editor, Place::Key},
    {"GridSize", Section::Editor, Place::Key},
    {"TimelineZoom", Section::Editor, Place::Key},
    {"Title", Section::Metadata, Place::Key},
    {"TitleUnicode", Section::Metadata, Place::Key},
    {"Artist", Section::Metadata, Place::Key},
    {"ArtistUnicode", Section::Metadata, Place::Key},
    {"Creator", Section::Metadata, Place::Key},
    {"Version", Section::Metadata, Place::Key},
    {"Source", Section::Metadata, Place::Key},
    {"Tags", Section::Metadata, Place::Key},
    {"BeatmapID", Section::Metadata, Place::Key},
    {"BeatmapSetID", Section::Metadata, Place::Key},
    {"HPDrainRate", Section::Difficulty, Place::Key},
    {"CircleSize", Section::Difficulty, Place::Key},
    {"OverallDifficulty", Section::Difficulty, Place::Key},
    {"ApproachRate", Section::Difficulty, Place::Key},
    {"SliderMultiplier", Section::Difficulty, Place::Key},
    {"SliderTickRate", Section::Difficulty, Place::Key},
    {"BackgroundFile", Section::Events, Place::BackgroundEvent},
    {"VideoFile", Section::Events, Place::VideoEvent},
};

consteval bool places_every_setting_once() {
  bool ok = std::size(kSettingPlaces) == kSettingCount;
  visit_settings([&](auto field) {
    std::size_t found = 0;
    for (const SettingPlace& p : kSettingPlaces) found += p.name == field.name ? 1 : 0;
    ok = ok && found == 1;
  });
  return ok;
}
static_assert(places_every_setting_once(),
              "kSettingPlaces must place every setting of tarn/record_table.h exactly once");

inline constexpr const SettingPlace* place_of(std::string_view name) {
  for (const SettingPlace& p : kSettingPlaces)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace tarn::writing
