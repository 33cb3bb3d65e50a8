// The host's documented defaults (tarn/parsed_beatmap.hpp), in a file of their own: the writer's
// pure part and the WebAssembly module (src/wasm/) use them without the owning results.
#include "tarn/parsed_beatmap.hpp"

namespace tarn {

Beatmap default_record() noexcept {
  Beatmap b{};
  b.FormatVersion = 14;
  b.AudioLeadIn = 0;
  b.PreviewTime = -1;
  b.Countdown = 1;
  b.SampleSet = 1;
  b.SampleVolume = 100;
  b.StackLeniency = 0.7;
  b.Mode = 0;
  b.CountdownOffset = 0;
  b.DistanceSpacing = 1.0;
  b.BeatDivisor = 4;
  b.GridSize = 4;
  b.TimelineZoom = 1.0;
  b.BeatmapID = 0;
  b.BeatmapSetID = -1;
  b.HPDrainRate = 5.0;
  b.CircleSize = 5.0;
  b.OverallDifficulty = 5.0;
  b.ApproachRate = 5.0;
  b.SliderMultiplier = 1.4;
  b.SliderTickRate = 1.0;
  return b;
}

}  // namespace tarn
