// The C++ host API's throughput on beatmap files.
//
//   tarn_bench_host PASSES FILE...
//     For bench/python_bench.py: every file is read into memory first, then parsed through
//     Engine::parse_borrowed (sizing and arrays included, as for any host user), PASSES times
//     over all files; the fastest pass counts. Prints: bytes=N files=N best_seconds=S ...
//
//   tarn_bench_host --pipeline PASSES DIR...
//     For each directory of .osu files (a corpus), on one thread, in one run, passes interleaved:
//       engine     the engine alone on bytes in memory, arrays sized once per file and kept;
//       borrowed   Engine::parse_borrowed on the same bytes in memory;
//       parse_file tarn::parse_file on the files, reading included (page cache warm: one pass
//                  runs before timing starts).
//       parser     tarn::Parser::parse_file on the files, one Parser kept for the whole run
//                  (reading included; no sizing pass, arrays and file buffer reused).
//       read       reading the files alone (open, one read into a kept buffer, close): what the
//                  file modes add to the engine at least.
//     Prints the best pass of each in MB/s with the spread over the passes (slowest..fastest),
//     each host mode's best as a fraction of the engine's, and the most a mode that reads the
//     files can reach on that scale: engine time / (engine time + read time).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tarn/record_shape.hpp"
#include "tarn/tarn.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int borrowed_files(int passes, int count, char** names) {
  std::vector<tarn::Buffer> files;
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    files.push_back(tarn::Buffer::read_file(names[i]));
    bytes += files.back().size();
  }
  const tarn::Engine& engine = tarn::Engine::shared();
  double best = 1e300;
  uint64_t objects = 0;
  for (int pass = 0; pass < passes; ++pass) {
    const auto start = Clock::now();
    for (const tarn::Buffer& file : files)
      objects += engine.parse_borrowed(file.bytes()).hit_objects().size();
    best = std::min(best, seconds_since(start));
  }
  std::printf("bytes=%zu files=%zu best_seconds=%.9f backend=%s objects=%llu\n", bytes,
              files.size(), best, std::string(tarn::to_string(engine.backend())).c_str(),
              static_cast<unsigned long long>(objects));
  return 0;
}

// One file for the engine-only mode: its bytes and arrays of the sizes the sizing pass gives, kept
// from pass to pass, so that the engine's own work is all that is timed.
struct KeptArrays {
  tarn::Buffer input;
  tarn::Beatmap arrays{};  // only the arrays are set
  std::vector<std::vector<std::byte>> memory;

  explicit KeptArrays(tarn::Buffer bytes) : input(std::move(bytes)) {
    const tarn::Capacities capacities = tarn::survey(input.bytes()).capacities;
    tarn::visit_arrays([&](auto array) {
      using Element = typename decltype(array)::Element;
      const uint64_t capacity = array.capacity(capacities);
      memory.emplace_back(capacity * sizeof(Element) + alignof(std::max_align_t));
      void* at = memory.back().data();
      std::size_t room = memory.back().size();
      array.of(arrays) = {static_cast<Element*>(std::align(alignof(Element), 0, at, room)),
                          capacity};
    });
  }

  uint64_t parse(const tarn::EngineDescriptor& engine, const tarn::Beatmap& defaults) {
    tarn::Beatmap r = defaults;
    tarn::visit_arrays([&](auto array) { array.of(r) = array.of(arrays); });
    engine.parse(input.empty() ? nullptr : input.data(), input.size(), &r,
                 tarn::ParseOptions{}.flags, 0);
    return r.HitObjects.count;
  }
};

// Reads a whole file into `buffer` (grown to fit, never shrunk); returns its size.
std::size_t read_into(const std::filesystem::path& path, std::vector<unsigned char>& buffer) {
  const std::size_t size = std::filesystem::file_size(path);
  if (buffer.size() < size) buffer.resize(size);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer.data() + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return done;
}

struct Timings {
  std::vector<double> seconds;
  void add(double s) { seconds.push_back(s); }
  double best() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double worst() const { return *std::max_element(seconds.begin(), seconds.end()); }
};

int pipeline(int passes, int count, char** directories) {
  const tarn::Engine& engine = tarn::Engine::shared();
  const tarn::Beatmap defaults = tarn::ParseOptions{}.defaults;
  std::printf("backend=%s passes=%d (MB/s of the best pass, slowest..fastest pass)\n",
              std::string(tarn::to_string(engine.backend())).c_str(), passes);
  std::printf("%-12s %6s %8s  %-24s %-24s %-24s %-24s %-24s %9s %9s %9s %9s\n", "corpus", "files",
              "MiB", "engine", "parse_borrowed", "parse_file", "Parser::parse_file", "read",
              "borrowed/", "file/", "parser/", "reading");
  std::printf("%-12s %6s %8s  %-24s %-24s %-24s %-24s %-24s %9s %9s %9s %9s\n", "", "", "", "", "",
              "", "", "", "engine", "engine", "engine", "floor");
  for (int d = 0; d < count; ++d) {
    const std::filesystem::path directory = directories[d];
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
      if (entry.is_regular_file() && entry.path().extension() == ".osu")
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<KeptArrays> files;
    std::size_t bytes = 0;
    for (const auto& path : paths) {
      files.emplace_back(tarn::Buffer::copy_of(tarn::Buffer::read_file(path).bytes()));
      bytes += files.back().input.size();
    }
    uint64_t engine_objects = 0, borrowed_objects = 0, file_objects = 0, parser_objects = 0;
    tarn::Parser parser(engine);
    for (const auto& path : paths) {  // page cache and caches warm
      tarn::parse_file(path);
      parser.parse_file(path);
    }
    Timings engine_only, borrowed, from_file, kept_parser, reading;
    std::vector<unsigned char> read_buffer;
    for (const auto& path : paths) read_into(path, read_buffer);  // the buffer at its largest
    std::size_t bytes_read = 0;
    for (int pass = 0; pass < passes; ++pass) {
      auto start = Clock::now();
      for (KeptArrays& file : files) engine_objects += file.parse(engine.descriptor(), defaults);
      engine_only.add(seconds_since(start));
      start = Clock::now();
      for (const KeptArrays& file : files)
        borrowed_objects += engine.parse_borrowed(file.input.bytes()).hit_objects().size();
      borrowed.add(seconds_since(start));
      start = Clock::now();
      for (const auto& path : paths) file_objects += engine.parse_file(path).hit_objects().size();
      from_file.add(seconds_since(start));
      start = Clock::now();
      for (const auto& path : paths) parser_objects += parser.parse_file(path).hit_objects().size();
      kept_parser.add(seconds_since(start));
      start = Clock::now();
      for (const auto& path : paths) bytes_read += read_into(path, read_buffer);
      reading.add(seconds_since(start));
    }
    if (bytes_read != bytes * passes || engine_objects != borrowed_objects ||
        engine_objects != file_objects || engine_objects != parser_objects) {
      std::fprintf(stderr, "%s: the modes disagree on the hit objects\n", directory.c_str());
      return 1;
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    auto rate = [&](const Timings& t) {
      char text[64];
      std::snprintf(text, sizeof text, "%7.0f (%5.0f..%5.0f)", mb / t.best(), mb / t.worst(),
                    mb / t.best());
      return std::string(text);
    };
    std::printf("%-12s %6zu %8.1f  %-24s %-24s %-24s %-24s %-24s %8.0f%% %8.0f%% %8.0f%% %8.0f%%\n",
                directory.filename().c_str(), files.size(), static_cast<double>(bytes) / (1 << 20),
                rate(engine_only).c_str(), rate(borrowed).c_str(), rate(from_file).c_str(),
                rate(kept_parser).c_str(), rate(reading).c_str(),
                100 * engine_only.best() / borrowed.best(),
                100 * engine_only.best() / from_file.best(),
                100 * engine_only.best() / kept_parser.best(),
                100 * engine_only.best() / (engine_only.best() + reading.best()));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pipeline_mode = argc >= 2 && std::strcmp(argv[1], "--pipeline") == 0;
  const int first = pipeline_mode ? 2 : 1;
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: %s PASSES FILE...\n       %s --pipeline PASSES DIR...\n", argv[0],
                 argv[0]);
    return 2;
  }
  const int passes = std::max(1, std::atoi(argv[first]));
  try {
    return pipeline_mode ? pipeline(passes, argc - first - 1, argv + first + 1)
                         : borrowed_files(passes, argc - first - 1, argv + first + 1);
  } catch (const tarn::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
