// What a parse is asked for: the sections to read and the field values before the parse. Every
// result remembers the options it was parsed with (BeatmapView::parsed_with).
#pragma once

#include "tarn/engine.h"
#include "tarn/export.hpp"

namespace tarn {

// The documented host defaults every field starts from (the engine writes a field only when the
// input supplies it): FormatVersion 14 (the version assumed when a file has no version line),
// AudioLeadIn 0, PreviewTime -1, Countdown 1, SampleSet 1 (Normal), SampleVolume 100,
// StackLeniency 0.7, Mode 0, every flag false, CountdownOffset 0, DistanceSpacing 1.0,
// BeatDivisor 4, GridSize 4, TimelineZoom 1.0, BeatmapID 0, BeatmapSetID -1, HPDrainRate,
// CircleSize, OverallDifficulty and ApproachRate 5, SliderMultiplier 1.4, SliderTickRate 1,
// empty views, zero counters. The output arrays of a preset are ignored.
TARN_API Beatmap default_record() noexcept;

struct ParseOptions {
  // Sections to parse. By default every section, and an unknown section never ends the parse.
  ParseFlags flags = ParseAllSections | ContinuePastUnknownSections;
  // Field values before the parse. Its arrays are replaced and its counters set to 0.
  Beatmap defaults = default_record();
};

}  // namespace tarn
