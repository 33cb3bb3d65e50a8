// Parses one beatmap through the installed host library and prints where the engine came from.
#include <cstdio>
#include <tarn/tarn.hpp>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  try {
    const tarn::ParsedBeatmap map = tarn::parse_file(argv[1]);
    const tarn::Engine& engine = tarn::Engine::shared();
    std::printf("engine %s %s\n", std::string(tarn::to_string(engine.backend())).c_str(),
                engine.path().c_str());
    std::printf("format v%d, %zu hit objects, %u rejected lines\n", map->FormatVersion,
                map.hit_objects().size(), map->ErrorCount);
  } catch (const tarn::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
