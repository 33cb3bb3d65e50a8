// The writer's cost beside the parse, on realistic generated maps (the corpus recipe, in memory):
//   parse       Engine::parse_borrowed of the text
//   copy        EditableBeatmap::from (the editable copy of a parse result)
//   unedited    write() of that copy with no edit (the input comes back as it is)
//   every-obj   write() after moving every hit object 1 ms later (every object line rewritten,
//               the result read back once to check it)
// Each figure is the best of several rounds over the same maps, in MB/s of input and as a ratio
// to the parse.
//
// Usage: tarn_bench_writer [maps] [rounds]   (defaults 40 and 7)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "beatmap_writer.h"
#include "tarn/tarn.hpp"

namespace {

double best_seconds(int rounds, const std::function<void()>& run) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int maps = argc > 1 ? std::atoi(argv[1]) : 40;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  tarn::bench::Random random(4242);
  std::vector<std::string> inputs;
  std::size_t bytes = 0;
  for (int k = 0; k < maps; ++k) {
    const tarn::bench::MapShape shape = tarn::bench::random_shape(random);
    inputs.push_back(tarn::bench::write_beatmap(random, shape, 20000 + random.between(0, 180000)));
    bytes += inputs.back().size();
  }
  const tarn::Engine& engine = tarn::Engine::shared();
  std::vector<tarn::ParsedBeatmap> parsed;
  for (const std::string& input : inputs) parsed.push_back(engine.parse_borrowed(input));
  std::vector<tarn::EditableBeatmap> copies;
  for (const tarn::ParsedBeatmap& p : parsed) copies.push_back(tarn::EditableBeatmap::from(p));
  std::vector<tarn::EditableBeatmap> shifted;
  for (const tarn::EditableBeatmap& c : copies) {
    shifted.push_back(c.clone());
    for (tarn::HitObject& o : shifted.back().hit_objects) {
      o.Time += 1;
      if (tarn::kind_of(o) != tarn::ObjectKind::Slider) o.EndTime += 1;
    }
  }

  std::size_t sink = 0;
  const double parse = best_seconds(rounds, [&] {
    for (const std::string& input : inputs)
      sink += engine.parse_borrowed(input).hit_objects().size();
  });
  const double copy = best_seconds(rounds, [&] {
    for (const tarn::ParsedBeatmap& p : parsed)
      sink += tarn::EditableBeatmap::from(p).hit_objects.size();
  });
  const double unedited = best_seconds(rounds, [&] {
    for (const tarn::EditableBeatmap& c : copies)
      sink += tarn::write(c, engine.descriptor()).size();
  });
  const double every = best_seconds(rounds, [&] {
    for (const tarn::EditableBeatmap& c : shifted)
      sink += tarn::write(c, engine.descriptor()).size();
  });

  const double mb = static_cast<double>(bytes) / 1e6;
  std::printf("writer, %d maps, %.1f MB, %s engine, best of %d rounds\n", maps, mb,
              std::string(tarn::to_string(engine.backend())).c_str(), rounds);
  std::printf("%-10s %10s %10s\n", "", "MB/s", "x parse");
  const auto row = [&](const char* name, double seconds) {
    std::printf("%-10s %10.0f %10.2f\n", name, mb / seconds, seconds / parse);
  };
  row("parse", parse);
  row("copy", copy);
  row("unedited", unedited);
  row("every-obj", every);
  return sink == 0 ? 1 : 0;
}
