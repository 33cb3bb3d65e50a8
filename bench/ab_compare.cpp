// Times two engine builds against each other on one input of the benchmark corpus, in alternating
// rounds within one process, and reports each round's ratio and their median. Alternating keeps
// slow drifts of the machine (another job starting, the clock changing) out of the comparison,
// so differences of a few percent show on a machine that is not quiet.
//
// Usage: tarn_bench_ab <a.so> <b.so> <corpus directory> [input name] [rounds]
// Build the "before" engine in another tree (or copy its .so aside) and pass both paths.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corpus.h"
#include "engine_runner.h"

namespace {

// Seconds for one pass over every file of the input.
double time_pass(const tarn::EngineDescriptor* engine, const tarn::bench::Input& input,
                 const tarn::Beatmap& prepared) {
  const auto start = std::chrono::steady_clock::now();
  for (const tarn::bench::InputFile& file : input.files) {
    tarn::bench::parse_file(engine, file, prepared);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of a few passes: the least disturbed one.
double best_of(int passes, const tarn::EngineDescriptor* engine, const tarn::bench::Input& input,
               const tarn::Beatmap& prepared) {
  double best = time_pass(engine, input, prepared);
  for (int i = 1; i < passes; ++i) best = std::min(best, time_pass(engine, input, prepared));
  return best;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <a.so> <b.so> <corpus directory> [input name] [rounds]\n",
                 argv[0]);
    return 2;
  }
  const std::string wanted = argc > 4 ? argv[4] : "realistic";
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 15;
  const tarn::EngineDescriptor* a = tarn::bench::load_engine(argv[1]);
  const tarn::EngineDescriptor* b = tarn::bench::load_engine(argv[2]);
  const tarn::bench::Input input = tarn::bench::load_input(argv[3], wanted);
  const tarn::bench::EngineArrays arrays_a(a, input);
  const tarn::bench::EngineArrays arrays_b(b, input);
  best_of(3, a, input, arrays_a.prepared());  // warm caches and clocks
  best_of(3, b, input, arrays_b.prepared());
  std::vector<double> ratios, a_rates, b_rates;
  const double mb = static_cast<double>(input.bytes) / 1e6;
  for (int round = 0; round < rounds; ++round) {
    // The order within a round alternates too, so neither build always runs first.
    double ta, tb;
    if (round % 2 == 0) {
      ta = best_of(3, a, input, arrays_a.prepared());
      tb = best_of(3, b, input, arrays_b.prepared());
    } else {
      tb = best_of(3, b, input, arrays_b.prepared());
      ta = best_of(3, a, input, arrays_a.prepared());
    }
    ratios.push_back(ta / tb);
    a_rates.push_back(mb / ta);
    b_rates.push_back(mb / tb);
    std::printf("round %2d: a %7.1f MB/s  b %7.1f MB/s  b/a %.3f\n", round, mb / ta, mb / tb,
                ta / tb);
  }
  std::printf("%s: median a %.1f MB/s, b %.1f MB/s; median speed-up of b over a %.3fx\n",
              input.name.c_str(), median(a_rates), median(b_rates), median(ratios));
  return 0;
}
