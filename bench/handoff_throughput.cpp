// Worker threads that parse and one consumer that takes the results in input order and drops
// them: the shape of tarn.parse_many (and of any pool that hands results to one thread), without
// Python. Results are made on the workers and destroyed on the consumer, so their blocks travel
// back to the workers that took them.
//
//   tarn_bench_handoff PASSES THREADS... -- DIR...
//     For each directory of .osu files, every thread count in turn within each pass (page cache
//     warm: one pass runs before timing starts). Each batch starts its workers afresh, as
//     parse_many does. Prints the best batch of each thread count in MB/s with the spread over
//     the passes, its ratio to the first thread count's best, and per batch (averaged) the CPU
//     time of all threads (user and system) and the page faults. Then "apart": the same files
//     parsed by as many threads without a handoff (each parses every n-th file and drops its own
//     results), timed in the same passes, with its own ratio: the scaling the machine allows at
//     the moment. On a machine shared with other work the elapsed times tell little on their own;
//     the CPU time still shows what going parallel costs.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tarn/tarn.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// One batch: workers claim files in order, at most 4 per worker ahead of the consumer.
class Batch {
 public:
  Batch(const std::vector<std::filesystem::path>& paths, unsigned threads)
      : paths_(paths), slots_(paths.size()), window_(std::size_t{4} * threads) {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  }

  // Takes every result in order and drops it; returns the hit objects seen.
  uint64_t consume() {
    uint64_t objects = 0;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      std::optional<tarn::ParsedBeatmap> result;
      {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return slots_[i].has_value(); });
        result = std::move(slots_[i]);
        slots_[i].reset();
        consumed_ = i + 1;
      }
      claimable_.notify_all();
      objects += (*result).hit_objects().size();
    }
    for (std::thread& worker : workers_) worker.join();
    return objects;
  }

 private:
  void work() {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex_);
        claimable_.wait(lock,
                        [&] { return next_ >= paths_.size() || next_ < consumed_ + window_; });
        if (next_ >= paths_.size()) return;
        i = next_++;
      }
      tarn::ParsedBeatmap parsed = tarn::parse_file(paths_[i]);
      {
        std::lock_guard lock(mutex_);
        slots_[i].emplace(std::move(parsed));
      }
      finished_.notify_all();
    }
  }

  const std::vector<std::filesystem::path>& paths_;
  std::vector<std::optional<tarn::ParsedBeatmap>> slots_;
  const std::size_t window_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable claimable_, finished_;
  std::size_t next_ = 0, consumed_ = 0;
};

// The same files parsed by the same number of threads with no handoff: each thread parses every
// n-th file and drops its results itself. What the machine gives that many threads at the moment,
// the ceiling of a batch; on a shared machine it moves with the other work.
uint64_t parse_apart(const std::vector<std::filesystem::path>& paths, unsigned threads) {
  std::vector<uint64_t> objects(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (std::size_t i = t; i < paths.size(); i += threads)
        objects[t] += tarn::parse_file(paths[i]).hit_objects().size();
    });
  for (std::thread& worker : workers) worker.join();
  uint64_t total = 0;
  for (uint64_t n : objects) total += n;
  return total;
}

struct Usage {
  double cpu_seconds;
  long faults;
  static Usage now() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(u.ru_utime) + seconds(u.ru_stime), u.ru_minflt};
  }
};

struct Runs {
  std::vector<double> seconds;
  double cpu = 0;
  long faults = 0;
  double best() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double worst() const { return *std::max_element(seconds.begin(), seconds.end()); }
};

int run(int passes, const std::vector<unsigned>& thread_counts,
        const std::vector<std::filesystem::path>& directories) {
  std::printf(
      "passes=%d (MB/s of the best batch, slowest..fastest; ratio to %u thread%s; CPU "
      "milliseconds and page faults per batch, averaged)\n",
      passes, thread_counts.front(), thread_counts.front() == 1 ? "" : "s");
  for (const std::filesystem::path& directory : directories) {
    std::vector<std::filesystem::path> paths;
    std::size_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
      if (entry.is_regular_file() && entry.path().extension() == ".osu") {
        paths.push_back(entry.path());
        bytes += entry.file_size();
      }
    std::sort(paths.begin(), paths.end());
    Batch(paths, thread_counts.back()).consume();  // page cache warm
    std::vector<Runs> runs(thread_counts.size()), apart(thread_counts.size());
    uint64_t first_objects = 0;
    for (int pass = 0; pass < passes; ++pass) {
      for (std::size_t t = 0; t < thread_counts.size(); ++t) {
        const Usage before = Usage::now();
        const auto start = Clock::now();
        const uint64_t objects = Batch(paths, thread_counts[t]).consume();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const Usage after = Usage::now();
        if (first_objects == 0) first_objects = objects;
        if (objects != first_objects) {
          std::fprintf(stderr, "%s: batches disagree on the hit objects\n", directory.c_str());
          return 1;
        }
        runs[t].seconds.push_back(elapsed);
        runs[t].cpu += (after.cpu_seconds - before.cpu_seconds) * 1e3 / passes;
        runs[t].faults += (after.faults - before.faults) / passes;

        const auto apart_start = Clock::now();
        if (parse_apart(paths, thread_counts[t]) != first_objects) {
          std::fprintf(stderr, "%s: threads apart disagree on the hit objects\n",
                       directory.c_str());
          return 1;
        }
        apart[t].seconds.push_back(
            std::chrono::duration<double>(Clock::now() - apart_start).count());
      }
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("%s: %zu files, %.1f MiB\n", directory.filename().c_str(), paths.size(),
                static_cast<double>(bytes) / (1 << 20));
    for (std::size_t t = 0; t < thread_counts.size(); ++t)
      std::printf(
          "  threads=%-3u %7.0f MB/s (%5.0f..%5.0f)  %5.2fx  cpu %6.1f ms  faults %6ld  "
          "apart %7.0f MB/s %5.2fx\n",
          thread_counts[t], mb / runs[t].best(), mb / runs[t].worst(), mb / runs[t].best(),
          runs[0].best() / runs[t].best(), runs[t].cpu, runs[t].faults, mb / apart[t].best(),
          apart[0].best() / apart[t].best());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<unsigned> thread_counts;
  std::vector<std::filesystem::path> directories;
  int i = 2;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    thread_counts.push_back(static_cast<unsigned>(std::max(1, std::atoi(argv[i]))));
  for (++i; i < argc; ++i) directories.emplace_back(argv[i]);
  if (argc < 2 || thread_counts.empty() || directories.empty()) {
    std::fprintf(stderr, "usage: %s PASSES THREADS... -- DIR...\n", argv[0]);
    return 2;
  }
  try {
    return run(std::max(1, std::atoi(argv[1])), thread_counts, directories);
  } catch (const tarn::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
