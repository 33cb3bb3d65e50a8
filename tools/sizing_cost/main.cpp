// Measures what the sizing pass costs next to a whole parse (parse_borrowed), on every runnable
// engine build.
// Usage: tarn_sizing_cost FILE.osu   (best of 5 runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tarn/tarn.hpp>

namespace {
// steady_clock never runs backwards, so a change to the system time during a run can't distort the
// interval.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.osu\n", argv[0]);
    return 2;
  }
  try {
    const tarn::Buffer input = tarn::Buffer::read_file(argv[1]);
    const double megabytes = static_cast<double>(input.size()) / 1e6;
    for (tarn::Backend backend : {tarn::Backend::Scalar, tarn::Backend::Avx2}) {
      if (backend == tarn::Backend::Avx2 && !tarn::cpu_supports_avx2()) continue;
      tarn::EngineOptions options;
      options.backend = backend;
      const tarn::Engine engine = tarn::Engine::load(options);
      // Both minima start far above a real run's time, so the first run replaces them; keeping the
      // smallest discards runs slowed by other work on the machine.
      double sizing = 1e9, whole = 1e9;
      for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        const tarn::Survey survey = tarn::survey(input.bytes());
        sizing = std::min(sizing, seconds_since(start));
        start = std::chrono::steady_clock::now();
        // The map lives until the end of the loop body, after the clock is read, so destroying it
        // isn't timed.
        const tarn::ParsedBeatmap map = engine.parse_borrowed(input.bytes());
        whole = std::min(whole, seconds_since(start));
        // The capacity must cover the objects parsed: 500 for 500 goes on, 499 for 500 ends with
        // status 1.
        if (survey.capacities.hit_objects < map.hit_objects().size()) return 1;
      }
      // For 20 MB, 0.002 s of sizing and 0.04 s of parsing print 10000 MB/s, 500 MB/s and 5.0%.
      std::printf(
          "%-6s sizing pass %7.0f MB/s, parse_borrowed %7.0f MB/s: the pass would add %.1f%% "
          "(parse_borrowed runs it only on inputs over 1 MiB)\n",
          std::string(tarn::to_string(backend)).c_str(), megabytes / sizing, megabytes / whole,
          100 * sizing / whole);
    }
  } catch (const tarn::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
