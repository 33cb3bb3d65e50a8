// Writes the benchmark inputs into a directory, always the same bytes for the same mode:
//   realistic/  many maps of realistic shapes and sizes (a few KB to about 1 MB, most 20-200 KB)
//   shape-mix/  the realistic recipe with the number shapes of older and converted maps: negative
//               and fractional control points and lengths of 1 to 16 digits in a fifth of the
//               sliders, version-128 path segments, and maps of the old formats 3 to 9
//   kinds/      one map per input kind (circle-only, slider-heavy, timing-heavy, mania)
//   sweep/      one realistic map at each size from 4 KB to 64 MB (flat-cost check)
//   hostile/    shapes that punish non-linear scans
//   manifest.txt  one input per line: name, then the files it is made of (relative paths)
//
// Usage: tarn_bench_corpus <directory> [--quick]
//        tarn_bench_corpus --library <directory> [MAPS]
//   The second form writes only a large flat directory of MAPS maps (default 1400, about 155 MiB)
//   for whole-pipeline runs (scripts/bench-scan.sh): every other map follows the realistic recipe,
//   the rest the shape-mix one. Deterministic too.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "beatmap_writer.h"

namespace fs = std::filesystem;
using tarn::bench::draw_map_size;
using tarn::bench::MapShape;
using tarn::bench::Random;
using tarn::bench::vary_number_shapes;

namespace {

struct Input {
  std::string name;
  std::vector<std::string> files;
};

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// A small map with one extra line placed right after the [Metadata] header.
std::string with_metadata_line(Random& random, const std::string& line) {
  MapShape shape;
  std::string map = tarn::bench::write_beatmap(random, shape, 24 * 1024);
  const std::string header = "[Metadata]\r\n";
  map.insert(map.find(header) + header.size(), line);
  return map;
}

std::string size_label(std::size_t bytes) {
  char label[32];
  if (bytes >= (1u << 20)) {
    std::snprintf(label, sizeof label, "%zuM", bytes >> 20);
  } else {
    std::snprintf(label, sizeof label, "%zuK", bytes >> 10);
  }
  return label;
}

// A set of maps of realistic shapes and sizes; `vary` (when given) changes each map's shape.
Input write_map_set(const fs::path& root, const std::string& name, int count, uint64_t seed,
                    void (*vary)(Random&, MapShape&)) {
  Random random(seed);
  Input input{name, {}};
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t size = draw_map_size(random);
    MapShape shape = tarn::bench::random_shape(random);
    if (vary) vary(random, shape);
    const std::string map = tarn::bench::write_beatmap(random, shape, size);
    char file[96];
    std::snprintf(file, sizeof file, "%s/map_%03d.osu", name.c_str(), i);
    write_file(root / file, map);
    input.files.push_back(file);
    total += map.size();
  }
  std::printf("%s: %d maps, %.1f MB\n", name.c_str(), count, total / 1e6);
  return input;
}

// A library to scan: half realistic maps, half shape-mix maps, interleaved.
int write_library(const fs::path& directory, int count) {
  fs::remove_all(directory);
  fs::create_directories(directory);
  Random random(0x7A524E50);
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t size = draw_map_size(random);
    MapShape shape = tarn::bench::random_shape(random);
    if (i % 2) vary_number_shapes(random, shape);
    const std::string map = tarn::bench::write_beatmap(random, shape, size);
    char file[32];
    std::snprintf(file, sizeof file, "map_%05d.osu", i);
    write_file(directory / file, map);
    total += map.size();
  }
  std::printf("%s: %d maps, %.1f MiB\n", directory.c_str(), count, total / 1048576.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--library") == 0) {
    const int count = argc > 3 ? std::atoi(argv[3]) : 1400;
    if (count < 1) {
      std::fprintf(stderr, "MAPS must be a positive number\n");
      return 2;
    }
    return write_library(argv[2], count);
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s <directory> [--quick]\n       %s --library <directory> [MAPS]\n",
                 argv[0], argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const bool quick = argc > 2 && std::strcmp(argv[2], "--quick") == 0;
  for (const char* sub : {"realistic", "shape-mix", "kinds", "sweep", "hostile"}) {
    fs::remove_all(root / sub);
    fs::create_directories(root / sub);
  }
  std::vector<Input> inputs;

  // Realistic corpus: sizes drawn so that most maps fall between 20 and 200 KB. The shape-mix
  // corpus draws its maps the same way and then varies the number shapes.
  inputs.push_back(write_map_set(root, "realistic", quick ? 24 : 160, 0x7A524E00, nullptr));
  inputs.push_back(
      write_map_set(root, "shape-mix", quick ? 24 : 160, 0x7A524E40, vary_number_shapes));

  // One input per kind, each about 1 MB.
  {
    const std::size_t size = quick ? 256 * 1024 : 1024 * 1024;
    struct Kind {
      const char* name;
      MapShape shape;
    };
    MapShape circles;
    circles.slider_share = 0;
    circles.spinner_share = 0;
    circles.storyboard_share = 0;
    MapShape sliders;
    sliders.slider_share = 0.92;
    sliders.spinner_share = 0.002;
    sliders.storyboard_share = 0;
    MapShape timing;
    timing.objects_per_timing_point = 0.2;
    timing.storyboard_share = 0;
    MapShape mania;
    mania.mode = 3;
    mania.hold_share = 0.4;
    mania.storyboard_share = 0;
    const Kind kinds[] = {
        {"circles", circles}, {"sliders", sliders}, {"timing", timing}, {"mania", mania}};
    uint64_t seed = 0x7A524E10;
    for (const Kind& kind : kinds) {
      Random random(seed++);
      const std::string file = std::string("kinds/") + kind.name + ".osu";
      write_file(root / file, tarn::bench::write_beatmap(random, kind.shape, size));
      inputs.push_back({std::string("kind:") + kind.name, {file}});
    }
  }

  // Size sweep: the same realistic recipe from 4 KB up to 64 MB.
  {
    const std::size_t largest = quick ? (1u << 20) : (64u << 20);
    MapShape shape;
    shape.storyboard_share = 0.05;
    for (std::size_t size = 4096; size <= largest; size *= 4) {
      Random random(0x7A524E20);
      const std::string label = size_label(size);
      char file[64];
      std::snprintf(file, sizeof file, "sweep/sweep_%05zuK.osu", size >> 10);
      write_file(root / file, tarn::bench::write_beatmap(random, shape, size));
      inputs.push_back({"sweep:" + label, {file}});
    }
  }

  // Hostile shapes.
  {
    Random random(0x7A524E30);
    MapShape shape;
    std::string map = tarn::bench::write_head(random, shape, "");
    map += "[TimingPoints]\r\n0,500,4,2,1,60,1,0\r\n\r\n[HitObjects]\r\n";
    map += "100,100,500,1,0,0:0:0:0:\r\n";
    map += tarn::bench::write_long_slider_line(random, 100000, "\r\n");
    map += "200,200,4000,1,0,0:0:0:0:\r\n";
    write_file(root / "hostile/long_slider.osu", map);
    inputs.push_back({"hostile:slider_100k_points", {"hostile/long_slider.osu"}});

    // One line of about 8 MB.
    std::string huge = tarn::bench::write_head(random, shape, "");
    huge += "[TimingPoints]\r\n0,500,4,2,1,60,1,0\r\n\r\n[HitObjects]\r\n";
    huge += tarn::bench::write_long_slider_line(random, 1000000, "\r\n");
    write_file(root / "hostile/huge_slider.osu", huge);
    inputs.push_back({"hostile:slider_1M_points", {"hostile/huge_slider.osu"}});

    // A NUL byte somewhere in every hit-object line, then a line of a million of them.
    std::string nuls = tarn::bench::write_beatmap(random, shape, 1024 * 1024);
    for (std::size_t line = nuls.find("[HitObjects]"); line != std::string::npos;) {
      line = nuls.find('\n', line);
      if (line == std::string::npos || line + 1 >= nuls.size()) break;
      const std::size_t end = nuls.find_first_of("\r\n", line + 1);
      const std::size_t length = (end == std::string::npos ? nuls.size() : end) - (line + 1);
      if (length > 0) nuls[line + 1 + random.between(0, static_cast<int>(length) - 1)] = '\0';
      line = end;
    }
    nuls += std::string(1000000, '\0') + "\r\n";
    write_file(root / "hostile/nul_bytes.osu", nuls);
    inputs.push_back({"hostile:nul_in_every_object", {"hostile/nul_bytes.osu"}});

    const std::string spaces = "Source:" + std::string(10u << 20, ' ') + "\r\n";
    write_file(root / "hostile/spaces_value.osu", with_metadata_line(random, spaces));
    inputs.push_back({"hostile:10MB_spaces_value", {"hostile/spaces_value.osu"}});

    const std::string continuation = "TitleUnicode:" + std::string(1000000, '\x80') + "\r\n";
    write_file(root / "hostile/continuation_bytes.osu", with_metadata_line(random, continuation));
    inputs.push_back({"hostile:1M_continuation_bytes", {"hostile/continuation_bytes.osu"}});
  }

  std::string manifest;
  for (const Input& input : inputs) {
    manifest += input.name;
    for (const std::string& file : input.files) manifest += "\t" + file;
    manifest += "\n";
  }
  write_file(root / "manifest.txt", manifest);
  std::printf("%zu inputs written to %s\n", inputs.size(), root.c_str());
  return 0;
}
