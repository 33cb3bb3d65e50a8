// Reads a generated slider-heavy [HitObjects] section a number of times, for instruction counts
// under callgrind (instructions per byte of section text). Not part of the CMake build; compile by
// hand against a built internal library, e.g. from the root:
//
//   g++ -O2 -std=c++20 -DTARN_AVX2=1 -mavx2 -mbmi -mbmi2 -mlzcnt -mpopcnt -Iinclude -Isrc \
//       tests/hitobjects/measure/slider_heavy_driver.cpp build/src/libtarn_internal_avx2.a \
//       -o /tmp/slider_heavy_avx2
//   valgrind --tool=callgrind --callgrind-out-file=/tmp/cg.out /tmp/slider_heavy_avx2 20
//
// It prints the section size, the objects stored and the lines rejected; divide the instruction count (minus that of
// a run with 0 rounds, which only generates the text) by rounds times the size.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "hitobjects/hit_objects.h"
#include "tarn/engine.h"

namespace {

void add_number(std::string& s, std::mt19937& rng, int low, int high) {
  s += std::to_string(low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)));
}

// Mostly sliders of two to six points in the common shapes (3:3, 3:2, 2:3, 1:1 digits), typical
// lengths, edge sets and hit samples; a few circles and a hold between them.
std::string slider_heavy_section(int lines) {
  std::mt19937 rng(5);
  std::string s;
  int time = 1000;
  for (int i = 0; i < lines; ++i) {
    time += 150 + static_cast<int>(rng() % 400);
    add_number(s, rng, 0, 512);
    s += ',';
    add_number(s, rng, 0, 384);
    s += ',' + std::to_string(time);
    const unsigned kind = rng() % 10;
    if (kind == 0) {
      s += ",1,0,0:0:0:0:\n";
      continue;
    }
    if (kind == 1) {
      s += ",128,0," + std::to_string(time + 300) + ":0:0:0:0:\n";
      continue;
    }
    s += ",2,0,";
    s += "BLPB"[rng() % 4];
    const int points = 1 + static_cast<int>(rng() % 5);
    for (int p = 0; p < points; ++p) {
      s += '|';
      add_number(s, rng, 100, 512);
      s += ':';
      const unsigned shape = rng() % 4;
      add_number(s, rng, shape == 0 ? 10 : 100, shape == 0 ? 99 : 384);
    }
    s += ',';
    add_number(s, rng, 1, 3);
    s += ',';
    add_number(s, rng, 20, 400);
    if (rng() % 2) {
      s += '.';
      add_number(s, rng, 0, 999999);
    }
    s += rng() % 2 ? ",2|0,0:0|0:0,0:0:0:0:\n" : ",0|0|0,0:0|0:0|0:0,0:0:0:0:\n";
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  const std::string text = slider_heavy_section(20000);
  std::vector<tarn::HitObject> objects(20000);
  std::vector<tarn::Slider> sliders(20000);
  std::vector<tarn::PathSegment> segments(1024);
  std::vector<tarn::ControlPoint> points(200000);
  uint64_t stored = 0;
  uint64_t rejected = 0;
  for (int r = 0; r < rounds; ++r) {
    tarn::Beatmap map{};
    map.FormatVersion = 14;
    map.HitObjects = {objects.data(), objects.size()};
    map.Sliders = {sliders.data(), sliders.size()};
    map.PathSegments = {segments.data(), segments.size()};
    map.ControlPoints = {points.data(), points.size()};
    tarn::HitObjectCounts counts;
    const auto* first = reinterpret_cast<const unsigned char*>(text.data());
    tarn::parse_hit_objects_section(&map, &counts, first, first + text.size(), 0);
    stored += counts.hit_objects;
    rejected += map.ErrorCount;
  }
  std::printf("section bytes %zu, objects stored %llu, lines rejected %llu\n", text.size(),
              static_cast<unsigned long long>(stored), static_cast<unsigned long long>(rejected));
  return 0;
}
