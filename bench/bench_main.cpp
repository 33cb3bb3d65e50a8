// Runs every input through four contenders in one process, one after the other:
//   vector    the AVX2 engine build (libtarn_engine_avx2.so)
//   scalar    the byte-at-a-time engine build (libtarn_engine_scalar.so)
//   baseline  a plain std::getline / split / std::stod parser into std::vectors of structs
//   floor     a memchr pass that only counts line ends: no parser can beat it
// and ends with a table of MB/s and lines/s per input and the ratios between contenders. The
// realistic corpus and each single-kind map also run the host's derived timing pass ("derived")
// over records parsed beforehand, reported per object next to the parse's cost per object.
//
// Usage: tarn_bench --corpus=<directory> [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baseline_parser.h"
#include "corpus.h"
#include "engine_runner.h"
#include "tarn/derived.hpp"
#include "tarn/engine.hpp"

namespace tarn::bench {
namespace {

constexpr const char* kContenders[] = {"vector", "scalar", "baseline", "floor"};

void set_rates(benchmark::State& state, const Input& input) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.bytes));
  state.counters["lines_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * input.lines), benchmark::Counter::kIsRate);
}

// Google Benchmark calls a benchmark function several times (to pick the iteration count, and
// once per repetition); the arrays of the last input seen are kept per engine so that they are
// sized and allocated once per input, never inside a timed loop.
const EngineArrays& arrays_for(const EngineDescriptor* engine, const Input& input) {
  struct Cached {
    const EngineDescriptor* engine = nullptr;
    const Input* input = nullptr;
    std::unique_ptr<EngineArrays> arrays;
  };
  static Cached cache[2];
  for (Cached& entry : cache) {
    if (entry.engine == engine && entry.input == &input) return *entry.arrays;
  }
  Cached& slot = cache[0].engine == engine || cache[0].engine == nullptr ? cache[0] : cache[1];
  slot.arrays.reset();  // free the previous input's arrays first
  slot.arrays = std::make_unique<EngineArrays>(engine, input);
  slot.engine = engine;
  slot.input = &input;
  return *slot.arrays;
}

void set_object_rate(benchmark::State& state, uint64_t objects) {
  state.counters["objects_per_second"] =
      benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsRate);
}

void run_engine(benchmark::State& state, const EngineDescriptor* engine, const Input& input) {
  const EngineArrays& arrays = arrays_for(engine, input);
  uint64_t errors = 0, objects = 0;
  for (auto _ : state) {
    for (const InputFile& file : input.files) {
      Beatmap map = parse_file(engine, file, arrays.prepared());
      benchmark::DoNotOptimize(map);
      errors += map.ErrorCount;
      objects += map.HitObjects.count;
    }
  }
  set_rates(state, input);
  set_object_rate(state, objects);
  state.counters["errors_per_pass"] =
      static_cast<double>(errors) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// The derived timing pass alone: every file of the input is parsed once (by the host library with
// the vector build) before timing, and each pass derives every map's objects into memory kept from
// one pass to the next, as the engine's own runs reuse their arrays.
void run_derived(benchmark::State& state, const char* engine_path, const Input& input) {
  static const Input* parsed_for = nullptr;
  static std::vector<ParsedBeatmap> maps;
  static std::vector<std::vector<DerivedObject>> results;
  if (parsed_for != &input) {
    maps.clear();
    results.clear();
    EngineOptions options;
    options.library = engine_path;
    const Engine engine = Engine::load(options);
    for (const InputFile& file : input.files) {
      maps.push_back(engine.parse_borrowed(file.bytes));
      results.emplace_back(maps.back().hit_objects().size());
    }
    parsed_for = &input;
  }
  uint64_t objects = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < maps.size(); ++i) {
      derive_objects(maps[i], results[i]);
      benchmark::DoNotOptimize(results[i].data());
      objects += results[i].size();
    }
  }
  set_rates(state, input);
  set_object_rate(state, objects);
}

void run_baseline(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    for (const InputFile& file : input.files) {
      BaselineBeatmap map = parse_baseline(file.bytes);
      benchmark::DoNotOptimize(map);
    }
  }
  set_rates(state, input);
}

void run_floor(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    for (const InputFile& file : input.files) {
      uint64_t lines = count_lines(file.bytes.data(), file.bytes.size());
      benchmark::DoNotOptimize(lines);
    }
  }
  set_rates(state, input);
}

// Passes every run to the console as usual and keeps each run's rates for the summary table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      Rates& rates = rates_[run.run_name.str()];
      if (run.run_type == Run::RT_Iteration) {
        rates.bytes.push_back(counter(run, "bytes_per_second"));
        rates.lines.push_back(counter(run, "lines_per_second"));
        rates.objects.push_back(counter(run, "objects_per_second"));
      } else if (run.aggregate_name == "median") {
        rates.median_bytes = counter(run, "bytes_per_second");
        rates.median_lines = counter(run, "lines_per_second");
        rates.median_objects = counter(run, "objects_per_second");
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Median over repetitions; 0 when the benchmark did not run (filtered out).
  double bytes(const std::string& name) const {
    return median(name, &Rates::bytes, &Rates::median_bytes);
  }
  double lines(const std::string& name) const {
    return median(name, &Rates::lines, &Rates::median_lines);
  }
  double objects(const std::string& name) const {
    return median(name, &Rates::objects, &Rates::median_objects);
  }

 private:
  struct Rates {
    std::vector<double> bytes;
    std::vector<double> lines;
    std::vector<double> objects;
    double median_bytes = 0;  // from the aggregate, when repetitions report one
    double median_lines = 0;
    double median_objects = 0;
  };
  static double counter(const Run& run, const char* name) {
    const auto it = run.counters.find(name);
    return it == run.counters.end() ? 0.0 : it->second.value;
  }
  double median(const std::string& name, std::vector<double> Rates::*field,
                double Rates::*aggregate) const {
    const auto it = rates_.find(name);
    if (it == rates_.end()) return 0.0;
    if (it->second.*aggregate > 0) return it->second.*aggregate;
    std::vector<double> values = it->second.*field;
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  std::map<std::string, Rates> rates_;
};

// What each build stored for each input, so that a figure is never taken from a parse that
// rejected its input; the two builds must store the same counts.
bool print_records(const EngineDescriptor* vector, const EngineDescriptor* scalar,
                   const std::vector<Input>& inputs) {
  std::printf(
      "Records stored per pass: vector build ('!' marks a disagreement with the scalar build),\n"
      "then the baseline parser's objects, control points and timing points\n\n");
  std::printf("%-30s %9s %9s %10s %9s %7s %8s %9s %9s | %9s %10s %9s\n", "input", "objects",
              "sliders", "points", "timing", "breaks", "errors", "unhandled", "fast path",
              "baseline:", "points", "timing");
  bool agree = true;
  for (const Input& input : inputs) {
    uint64_t totals[2][9] = {};  // the last, the fast-path count, may differ between builds
    for (int b = 0; b < 2; ++b) {
      const EngineDescriptor* engine = b == 0 ? vector : scalar;
      const EngineArrays arrays(engine, input);
      for (const InputFile& file : input.files) {
        const Beatmap map = parse_file(engine, file, arrays.prepared());
        const uint64_t counts[9] = {
            map.HitObjects.count,    map.Sliders.count,      map.ControlPoints.count,
            map.TimingPoints.count,  map.Breaks.count,       map.ErrorCount,
            map.UnhandledEventCount, map.PathSegments.count, map.HitObjectFastPathCount};
        for (int i = 0; i < 9; ++i) totals[b][i] += counts[i];
      }
    }
    uint64_t baseline_objects = 0, baseline_points = 0, baseline_timing = 0;
    for (const InputFile& file : input.files) {
      const BaselineBeatmap map = parse_baseline(file.bytes);
      baseline_objects += map.hitObjects.size();
      baseline_timing += map.timingPoints.size();
      for (const BaselineHitObject& object : map.hitObjects) {
        baseline_points += object.curvePoints.size();
      }
    }
    const bool same = std::equal(totals[0], totals[0] + 8, totals[1]);
    agree = agree && same;
    std::printf("%-30s %9llu %9llu %10llu %9llu %7llu %8llu %9llu %9llu | %9llu %10llu %9llu%s\n",
                input.name.c_str(), static_cast<unsigned long long>(totals[0][0]),
                static_cast<unsigned long long>(totals[0][1]),
                static_cast<unsigned long long>(totals[0][2]),
                static_cast<unsigned long long>(totals[0][3]),
                static_cast<unsigned long long>(totals[0][4]),
                static_cast<unsigned long long>(totals[0][5]),
                static_cast<unsigned long long>(totals[0][6]),
                static_cast<unsigned long long>(totals[0][8]),
                static_cast<unsigned long long>(baseline_objects),
                static_cast<unsigned long long>(baseline_points),
                static_cast<unsigned long long>(baseline_timing), same ? "" : "  !");
  }
  std::printf("\n");
  return agree;
}

double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

void print_table(const TableReporter& reporter, const std::vector<Input>& inputs) {
  std::printf("\nThroughput, median of repetitions (MB = 1e6 bytes; Ml = million lines)\n\n");
  std::printf("%-30s %9s %9s | %9s %9s %9s %9s | %8s %8s %8s %8s | %7s %7s %7s\n", "input",
              "size MB", "lines", "vec MB/s", "scal MB/s", "base MB/s", "floorMB/s", "vec Ml/s",
              "scal", "base", "floor", "vec/sca", "vec/bas", "flr/vec");
  for (const Input& input : inputs) {
    double mb[4], ml[4];
    bool any = false;
    for (int c = 0; c < 4; ++c) {
      const std::string name = input.name + "/" + kContenders[c];
      mb[c] = reporter.bytes(name) / 1e6;
      ml[c] = reporter.lines(name) / 1e6;
      any = any || mb[c] > 0;
    }
    if (!any) continue;
    std::printf(
        "%-30s %9.3f %9llu | %9.1f %9.1f %9.1f %9.1f | %8.2f %8.2f %8.2f %8.2f | %7.2f %7.1f "
        "%7.2f\n",
        input.name.c_str(), input.bytes / 1e6, static_cast<unsigned long long>(input.lines), mb[0],
        mb[1], mb[2], mb[3], ml[0], ml[1], ml[2], ml[3], ratio(mb[0], mb[1]), ratio(mb[0], mb[2]),
        ratio(mb[3], mb[0]));
  }

  // The figures the targets are stated in.
  std::printf("\nTargets (vector build):\n");
  const double realistic = reporter.bytes("realistic/vector");
  if (realistic > 0) {
    std::printf("  realistic corpus:         %8.3f GB/s   (target >= 1.5 GB/s)\n", realistic / 1e9);
    std::printf("  vector / scalar:          %8.2f x      (target >= 3x)\n",
                ratio(realistic, reporter.bytes("realistic/scalar")));
    std::printf("  vector / baseline:        %8.1f x      (target >= 20x)\n",
                ratio(realistic, reporter.bytes("realistic/baseline")));
  }
  const double mixed = reporter.bytes("shape-mix/vector");
  if (mixed > 0) {
    std::printf("  shape-mix corpus:         %8.3f GB/s   (%.1f %% below the realistic corpus;"
                " target <= 20 %%)\n",
                mixed / 1e9, realistic > 0 ? 100.0 * (realistic - mixed) / realistic : 0.0);
    std::printf("  shape-mix vector / scalar:%8.2f x      (target >= 3x)\n",
                ratio(mixed, reporter.bytes("shape-mix/scalar")));
  }

  // The derived timing pass per object next to the parse per object, for each input it ran on.
  bool derived_header = false;
  for (const Input& input : inputs) {
    const double derived = reporter.objects(input.name + "/derived");
    const double parse = reporter.objects(input.name + "/vector");
    if (derived <= 0 || parse <= 0) continue;
    if (!derived_header) {
      std::printf(
          "  derived timing pass, ns per object (vector parse for scale; target < 10 %%):\n");
      derived_header = true;
    }
    std::printf("    %-22s derived %7.2f ns   parse %8.2f ns   %6.2f %% of the parse\n",
                input.name.c_str(), 1e9 / derived, 1e9 / parse, 100.0 * parse / derived);
  }
  double low = 0, high = 0;
  std::string low_name, high_name, hostile_name;
  double hostile = 0;
  for (const Input& input : inputs) {
    const double rate = reporter.bytes(input.name + "/vector");
    if (rate <= 0) continue;
    if (input.name.rfind("sweep:", 0) == 0) {
      if (low == 0 || rate < low) low = rate, low_name = input.name;
      if (rate > high) high = rate, high_name = input.name;
    }
    if (input.name.rfind("hostile:", 0) == 0 && (hostile == 0 || rate < hostile)) {
      hostile = rate;
      hostile_name = input.name;
    }
  }
  if (high > 0) {
    std::printf(
        "  size sweep spread:        %8.1f %%      (slowest %s %.1f MB/s, fastest %s %.1f MB/s;"
        " target <= 20%%)\n",
        100.0 * (high - low) / high, low_name.c_str(), low / 1e6, high_name.c_str(), high / 1e6);
  }
  if (hostile > 0) {
    std::printf("  slowest hostile shape:    %8.1f MB/s   (%s; target >= 500 MB/s)\n",
                hostile / 1e6, hostile_name.c_str());
  }
}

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
      std::fprintf(stderr,
                   "unknown argument %s\nusage: %s --corpus=<directory> [benchmark flags]\n",
                   argv[i], argv[0]);
      return 2;
    }
  }
  if (corpus.empty()) {
    std::fprintf(stderr, "usage: %s --corpus=<directory> [benchmark flags]\n", argv[0]);
    return 2;
  }

  static const std::vector<Input> inputs = load_inputs(corpus);
  const tarn::EngineDescriptor* vector = load_engine(TARN_ENGINE_AVX2_PATH);
  const tarn::EngineDescriptor* scalar = load_engine(TARN_ENGINE_SCALAR_PATH);

  for (const Input& input : inputs) {
    const Input* in = &input;
    const std::string name = input.name + "/";
    benchmark::RegisterBenchmark((name + "vector").c_str(), [=](benchmark::State& s) {
      run_engine(s, vector, *in);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "scalar").c_str(), [=](benchmark::State& s) {
      run_engine(s, scalar, *in);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "baseline").c_str(), [=](benchmark::State& s) {
      run_baseline(s, *in);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "floor").c_str(), [=](benchmark::State& s) {
      run_floor(s, *in);
    })->Unit(benchmark::kMillisecond);
    if (input.name == "realistic" || input.name.rfind("kind:", 0) == 0) {
      benchmark::RegisterBenchmark((name + "derived").c_str(), [=](benchmark::State& s) {
        run_derived(s, TARN_ENGINE_AVX2_PATH, *in);
      })->Unit(benchmark::kMillisecond);
    }
  }

  const bool agree = print_records(vector, scalar, inputs);
  TableReporter reporter;  // plain text: the output is usually kept in logs
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_table(reporter, inputs);
  if (!agree) std::printf("\nWARNING: the vector and scalar builds stored different counts\n");
  benchmark::Shutdown();
  return agree ? 0 : 1;
}
