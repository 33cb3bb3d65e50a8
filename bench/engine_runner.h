// Loading an engine build with dlopen and preparing the caller-owned arrays it fills.
#pragma once

#include <cstdint>
#include <vector>

#include "corpus.h"
#include "tarn/engine.h"

namespace tarn::bench {

// dlopens one engine build (each with its own handle, so both builds live side by side) and
// returns its descriptor. Exits with a message on failure.
const EngineDescriptor* load_engine(const char* path);

struct ArrayCapacities {
  uint64_t breaks = 1;
  uint64_t combo_colours = 1;
  uint64_t timing_points = 1;
  uint64_t hit_objects = 1;
  uint64_t sliders = 1;
  uint64_t path_segments = 1;
  uint64_t control_points = 1;
  uint64_t velocity_presets = 16;
};

// The arrays of one record, sized once per input, outside any timed loop. Every parse starts
// from a copy of prepared(): that restores the count words to the capacities (and the
// counters and defaults) for the price of copying 512 bytes.
class EngineArrays {
 public:
  // Sized from a cheap count of each section's lines and of the "|" bytes among hit objects,
  // then grown until one parse of every file leaves every array with room to spare, so no line
  // is ever rejected for want of capacity.
  EngineArrays(const EngineDescriptor* engine, const Input& input);

  const Beatmap& prepared() const { return record_; }

 private:
  void allocate();
  bool fits_every_file(const EngineDescriptor* engine, const Input& input);

  ArrayCapacities capacities_;
  std::vector<BreakPeriod> breaks_;
  std::vector<ComboColour> combo_colours_;
  std::vector<TimingPoint> timing_points_;
  std::vector<HitObject> hit_objects_;
  std::vector<Slider> sliders_;
  std::vector<PathSegment> path_segments_;
  std::vector<ControlPoint> control_points_;
  std::vector<double> velocity_presets_;
  Beatmap record_{};
};

// One parse of one file, every section, from a copy of prepared: the record as the engine left it.
inline Beatmap parse_file(const EngineDescriptor* engine, const InputFile& file,
                          const Beatmap& prepared) {
  Beatmap map = prepared;
  engine->parse(reinterpret_cast<const unsigned char*>(file.bytes.data()), file.bytes.size(), &map,
                ParseAllSections, 0);
  return map;
}

}  // namespace tarn::bench
