// What slider geometry costs next to the parse, on the realistic and shape-mix corpora:
//   <input>/parse     the vector engine build over every file (arrays sized once, kept)
//   <input>/geometry  tarn::compute_geometry over every map parsed beforehand: derived timing,
//                     every slider's path and every object's events, into one MapGeometry whose
//                     memory is kept from map to map (as the parse keeps its arrays)
//   <input>/derived   tarn::derive_objects alone (the timing part of the geometry pass)
// then one-slider extremes (a million control points as L, B and C; a huge Length with fine
// ticks). Ends with geometry time / parse time and ns per output point (path points + events).
//
// Usage: tarn_bench_geometry --corpus=<directory> [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corpus.h"
#include "engine_runner.h"
#include "tarn/engine.hpp"
#include "tarn/geometry.hpp"

namespace tarn::bench {
namespace {

// The maps of one input parsed once (vector build), kept for the geometry runs.
struct Parsed {
  std::vector<ParsedBeatmap> maps;
  uint64_t points = 0;  // path points and events of one geometry pass
  uint64_t events = 0;
  uint64_t sliders = 0;
};

const Parsed& parsed(const Input& input) {
  static std::map<const Input*, std::unique_ptr<Parsed>> cache;
  std::unique_ptr<Parsed>& slot = cache[&input];
  if (!slot) {
    slot = std::make_unique<Parsed>();
    EngineOptions options;
    options.library = TARN_ENGINE_AVX2_PATH;
    const Engine engine = Engine::load(options);
    for (const InputFile& file : input.files) {
      slot->maps.push_back(engine.parse_borrowed(file.bytes));
      const MapGeometry g = compute_geometry(slot->maps.back());
      slot->points += g.path_points.size();
      slot->events += g.events.size();
      for (const Slider& s : slot->maps.back().sliders()) slot->sliders += s.PointCount > 0;
    }
  }
  return *slot;
}

void run_parse(benchmark::State& state, const EngineDescriptor* engine, const Input& input) {
  static std::map<const Input*, std::unique_ptr<EngineArrays>> arrays;
  std::unique_ptr<EngineArrays>& kept = arrays[&input];
  if (!kept) kept = std::make_unique<EngineArrays>(engine, input);
  for (auto _ : state) {
    for (const InputFile& file : input.files) {
      Beatmap map = parse_file(engine, file, kept->prepared());
      benchmark::DoNotOptimize(map);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.bytes));
}

void run_geometry(benchmark::State& state, const Input& input) {
  const Parsed& p = parsed(input);
  MapGeometry kept;
  for (auto _ : state) {
    for (const ParsedBeatmap& map : p.maps) {
      compute_geometry(map, kept);
      benchmark::DoNotOptimize(kept.events.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.bytes));
  state.counters["points_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(p.points + p.events),
      benchmark::Counter::kIsRate);
}

void run_derived(benchmark::State& state, const Input& input) {
  const Parsed& p = parsed(input);
  for (auto _ : state) {
    for (const ParsedBeatmap& map : p.maps) {
      std::vector<DerivedObject> d = derive_objects(map);
      benchmark::DoNotOptimize(d.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.bytes));
}

// One slider, built by hand: `count` control points zigzagging down the playfield.
struct OneSlider {
  std::vector<TimingPoint> timing{{0, 500, 4, 2, 0, 100, true, 0}};
  std::vector<HitObject> objects;
  std::vector<Slider> sliders;
  std::vector<ControlPoint> points;
  Beatmap map{};

  OneSlider(char letter, std::size_t count, double length, double tick_rate) {
    for (std::size_t i = 1; i <= count; ++i)
      points.push_back({static_cast<float>(i % 2 ? 400 : 100),
                        static_cast<float>(static_cast<double>(i) * 0.25)});
    Slider s{};
    s.PointCount = static_cast<uint32_t>(count);
    s.Slides = 1;
    s.CurveType = static_cast<uint8_t>(letter);
    s.Length = length;
    sliders.push_back(s);
    HitObject o{};
    o.Type = HitObjectSlider;
    o.X = 100;
    objects.push_back(o);
    map.FormatVersion = 14;
    map.SliderMultiplier = 1;
    map.SliderTickRate = tick_rate;
    map.TimingPoints = {timing.data(), timing.size()};
    map.HitObjects = {objects.data(), objects.size()};
    map.Sliders = {sliders.data(), sliders.size()};
    map.ControlPoints = {points.data(), points.size()};
  }
};

void run_one_slider(benchmark::State& state, char letter, std::size_t count, double length,
                    double tick_rate) {
  const OneSlider slider(letter, count, length, tick_rate);
  uint64_t out = 0;
  uint16_t flags = 0;
  for (auto _ : state) {
    MapGeometry g = compute_geometry(slider.map);
    out = g.path_points.size() + g.events.size();
    flags = g.objects[0].Flags;
    benchmark::DoNotOptimize(g.events.data());
  }
  state.counters["output_points"] = static_cast<double>(out);
  state.counters["flags"] = flags;
}

// Keeps the least CPU time of each benchmark over its repetitions, for the summary: on a machine
// shared with other work, the CPU time one core spent is the fair measure, and its minimum the
// least disturbed. (Every repetition reaches the reporter unless
// --benchmark_display_aggregates_only is given.)
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const double seconds = run.GetAdjustedCPUTime() / 1e3;  // reported in ms
      auto [it, added] = seconds_.emplace(run.run_name.str(), seconds);
      if (!added) it->second = std::min(it->second, seconds);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double seconds(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace tarn::bench

int main(int argc, char** argv) {
  using namespace tarn::bench;
  benchmark::Initialize(&argc, argv);
  std::string corpus;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--corpus=", 9) == 0) {
      corpus = argv[i] + 9;
    } else {
      std::fprintf(stderr, "usage: %s --corpus=<directory> [benchmark flags]\n", argv[0]);
      return 2;
    }
  }
  if (corpus.empty()) {
    std::fprintf(stderr, "usage: %s --corpus=<directory> [benchmark flags]\n", argv[0]);
    return 2;
  }
  static std::vector<Input> inputs;
  for (const char* name : {"realistic", "shape-mix"}) inputs.push_back(load_input(corpus, name));
  const tarn::EngineDescriptor* vector = load_engine(TARN_ENGINE_AVX2_PATH);

  for (const Input& input : inputs) {
    const Input* in = &input;
    benchmark::RegisterBenchmark((input.name + "/parse").c_str(), [=](benchmark::State& s) {
      run_parse(s, vector, *in);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((input.name + "/geometry").c_str(), [=](benchmark::State& s) {
      run_geometry(s, *in);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((input.name + "/derived").c_str(), [=](benchmark::State& s) {
      run_derived(s, *in);
    })->Unit(benchmark::kMillisecond);
  }
  struct Extreme {
    const char* name;
    char letter;
    std::size_t count;
    double length, tick_rate;
  };
  for (const Extreme& e :
       {Extreme{"one-slider/million-points-L", 'L', 1000000, 0, 1},
        Extreme{"one-slider/million-points-B", 'B', 1000000, 0, 1},
        Extreme{"one-slider/million-points-C", 'C', 1000000, 0, 1},
        Extreme{"one-slider/length-2^30-tick-rate-8", 'B', 2, tarn::kMaxCoordinate, 8}}) {
    benchmark::RegisterBenchmark(e.name, [=](benchmark::State& s) {
      run_one_slider(s, e.letter, e.count, e.length, e.tick_rate);
    })->Unit(benchmark::kMillisecond);
  }

  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\ngeometry against parse (least CPU time over the repetitions, one core; target: "
      "geometry at most 4x the parse):\n");
  for (const Input& input : inputs) {
    const double parse = reporter.seconds(input.name + "/parse");
    const double geometry = reporter.seconds(input.name + "/geometry");
    const double derived = reporter.seconds(input.name + "/derived");
    if (parse <= 0 || geometry <= 0) continue;
    const Parsed& p = parsed(input);
    std::printf(
        "  %-10s %6.1f MB  parse %7.2f ms  geometry %7.2f ms = %5.2fx parse  (derived timing "
        "%5.2f ms)\n             %llu sliders, %llu path points + %llu events: %.1f ns per "
        "output point\n",
        input.name.c_str(), static_cast<double>(input.bytes) / 1e6, parse * 1e3, geometry * 1e3,
        geometry / parse, derived * 1e3, static_cast<unsigned long long>(p.sliders),
        static_cast<unsigned long long>(p.points), static_cast<unsigned long long>(p.events),
        geometry * 1e9 / static_cast<double>(p.points + p.events));
  }
  benchmark::Shutdown();
  return 0;
}
