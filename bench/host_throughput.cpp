// The C++ host API's throughput on a list of files, for bench/python_bench.py to compare the
// Python package against: every file is read into memory first, then parsed through
// tarn::Engine::parse on caller bytes (sizing pass and allocation included, as for any host
// user), `passes` times over all files; the fastest pass counts.
//
// Usage: tarn_bench_host PASSES FILE...      prints: bytes=N files=N best_seconds=S
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tarn/tarn.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PASSES FILE...\n", argv[0]);
    return 2;
  }
  const int passes = std::max(1, std::atoi(argv[1]));
  try {
    std::vector<tarn::Buffer> files;
    std::size_t bytes = 0;
    for (int i = 2; i < argc; ++i) {
      files.push_back(tarn::Buffer::read_file(argv[i]));
      bytes += files.back().size();
    }
    const tarn::Engine& engine = tarn::Engine::shared();
    double best = 1e300;
    uint64_t objects = 0;
    for (int pass = 0; pass < passes; ++pass) {
      const auto start = std::chrono::steady_clock::now();
      for (const tarn::Buffer& file : files)
        objects += engine.parse_borrowed(file.bytes()).hit_objects().size();
      best = std::min(
          best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("bytes=%zu files=%zu best_seconds=%.9f backend=%s objects=%llu\n", bytes,
                files.size(), best, std::string(tarn::to_string(engine.backend())).c_str(),
                static_cast<unsigned long long>(objects));
  } catch (const tarn::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
