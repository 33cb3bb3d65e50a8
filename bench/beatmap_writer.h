// Writes synthetic beatmaps of chosen shapes and sizes. Everything is driven by one seeded
// generator, so the same seed always gives the same bytes on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn::bench {

// A small, portable generator (splitmix64): the standard distributions are not reproducible
// across standard libraries, so every draw is done here.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high].
  int64_t between(int64_t low, int64_t high) {
    return low + static_cast<int64_t>(next() % static_cast<uint64_t>(high - low + 1));
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return unit() < p; }

 private:
  uint64_t state_;
};

// What a beatmap is made of. Shares are fractions of the hit objects; the rest are circles.
struct MapShape {
  int mode = 0;                  // 0 standard, 1 taiko, 2 catch, 3 mania
  double slider_share = 0.45;    // standard: sliders among hit objects
  double spinner_share = 0.005;  // standard: spinners among hit objects
  double hold_share = 0.3;       // mania: holds among hit objects
  double objects_per_timing_point = 12.0;
  double storyboard_share = 0.1;  // storyboard lines per hit object
  bool crlf = true;
  bool fractional_positions = false;  // version 128 files with fractional x and y
  // The version line; 0 means 128 with fractional positions, else 14. Versions 3 to 9 are the old
  // formats (times shifted, points truncated).
  int format_version = 0;
  // Sliders whose control points are negative or fractional (1 to 6 decimals) and whose length has
  // 1 to 16 significant digits, as older and converted maps have.
  double odd_slider_share = 0;
  // Version 128 and later: sliders whose path changes curve type or gives a Bezier degree.
  double segment_share = 0;
};

// Picks a realistic shape for one map of the corpus.
MapShape random_shape(Random& random);

// The size of a realistic map: most between 20 and 200 KB, a tenth smaller, a tenth larger.
std::size_t draw_map_size(Random& random);

// Gives a realistic shape the number shapes of older and converted maps (the shape-mix recipe).
void vary_number_shapes(Random& random, MapShape& shape);

// Writes a whole beatmap of about target_bytes bytes (never much less; at most one line more).
std::string write_beatmap(Random& random, const MapShape& shape, std::size_t target_bytes);

// Building blocks for the hostile inputs.
std::string write_head(Random& random, const MapShape& shape, const std::string& extra_metadata);
std::string write_long_slider_line(Random& random, std::size_t point_count, const char* eol);

}  // namespace tarn::bench
