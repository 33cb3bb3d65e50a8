// Lines per second of a [TimingPoints] section of typical points, through the section loop and
// through the general line reader alone, for whichever engine build it is linked with. Built with
// the other benchmarks (scripts/bench.sh --prepare-only) as tarn_bench_timing_points_avx2 and
// tarn_bench_timing_points_scalar in build-bench/bench/.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tarn/engine.h"
#include "text/line_scanner.h"
#include "timing/timing_point_line.h"
#include "timing/timing_points.h"

namespace {

using tarn::Beatmap;
using tarn::TimingPoint;

constexpr int kLines = 2000;

// Typical points of a ranked map: millisecond times, a beat length with a long fraction on
// uninherited points and a negative slider-velocity factor on inherited ones.
std::string typical_section() {
  std::mt19937_64 rng(42);
  std::string text;
  long time = 1200;
  for (int i = 0; i < kLines; ++i) {
    time += 200 + static_cast<long>(rng() % 5000);
    const bool uninherited = rng() % 4 == 0;
    text += std::to_string(time);
    text += uninherited ? ",333.333333333333," : ",-" + std::to_string(25 + rng() % 200) + ",";
    text += "4," + std::to_string(1 + rng() % 3) + "," + std::to_string(rng() % 3) + ",";
    text += std::to_string(30 + rng() % 71) + (uninherited ? ",1," : ",0,");
    text += std::to_string(rng() % 2 == 0 ? 0 : 8);
    text += "\r\n";
  }
  return text;
}

const std::string& section() {
  static const std::string text = typical_section();
  return text;
}

void BM_TimingPointsSection(benchmark::State& state) {
  const auto* first = reinterpret_cast<const unsigned char*>(section().data());
  const auto* last = first + section().size();
  std::vector<TimingPoint> points(kLines);
  Beatmap map{};
  for (auto _ : state) {
    map.TimingPoints = {points.data(), points.size()};
    map.ErrorCount = 0;
    uint64_t count = 0;
    benchmark::DoNotOptimize(tarn::parse_timing_points_section(&map, &count, first, last, 0));
    if (count != kLines || map.ErrorCount != 0) state.SkipWithError("lines rejected");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(section().size()));
}
BENCHMARK(BM_TimingPointsSection);

// The same lines through the general reader only (the scalar build's path for every line).
void BM_GeneralReader(benchmark::State& state) {
  const auto* first = reinterpret_cast<const unsigned char*>(section().data());
  const auto* last = first + section().size();
  std::vector<std::pair<const unsigned char*, const unsigned char*>> lines;
  tarn::walk_section_lines(first, last, [&](const tarn::ScannedLine& line) {
    lines.emplace_back(line.content, line.end);
  });
  for (auto _ : state) {
    TimingPoint point;
    for (const auto& [a, b] : lines) {
      benchmark::DoNotOptimize(tarn::read_timing_point_general(a, b, &point));
      benchmark::DoNotOptimize(point);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_GeneralReader);

}  // namespace

BENCHMARK_MAIN();
