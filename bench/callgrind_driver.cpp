// Parses one input of the benchmark corpus a number of times with one engine build, for
// counting instructions under valgrind --tool=callgrind. Loading the files and sizing the
// arrays happen before tarn_bench_parse_passes, and only that function is meant to be
// collected (--toggle-collect=tarn_bench_parse_passes), so the count is the parse alone.
//
// Usage: tarn_bench_callgrind <engine.so> <corpus directory> [input name] [passes]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corpus.h"
#include "engine_runner.h"

extern "C" __attribute__((noinline)) uint64_t tarn_bench_parse_passes(
    const tarn::EngineDescriptor* engine, const tarn::bench::Input* input,
    const tarn::Beatmap* prepared, int passes) {
  uint64_t objects = 0;
  for (int pass = 0; pass < passes; ++pass) {
    for (const tarn::bench::InputFile& file : input->files) {
      const tarn::Beatmap map = tarn::bench::parse_file(engine, file, *prepared);
      objects += map.HitObjects.count + map.TimingPoints.count;
    }
  }
  return objects;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <engine.so> <corpus directory> [input name] [passes]\n",
                 argv[0]);
    return 2;
  }
  const std::string wanted = argc > 3 ? argv[3] : "realistic";
  const int passes = argc > 4 ? std::atoi(argv[4]) : 1;
  const tarn::EngineDescriptor* engine = tarn::bench::load_engine(argv[1]);
  const tarn::bench::Input input = tarn::bench::load_input(argv[2], wanted);
  const tarn::bench::EngineArrays arrays(engine, input);
  const uint64_t elements = tarn_bench_parse_passes(engine, &input, &arrays.prepared(), passes);
  std::printf("input=%s files=%zu bytes=%llu lines=%llu passes=%d elements=%llu\n",
              input.name.c_str(), input.files.size(), static_cast<unsigned long long>(input.bytes),
              static_cast<unsigned long long>(input.lines), passes,
              static_cast<unsigned long long>(elements));
  return 0;
}
