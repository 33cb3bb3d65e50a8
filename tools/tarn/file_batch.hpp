// Batches of files for the subcommands that take many: the files named on the command line, with
// directories expanded, and a pool of workers whose results come out in that order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarn::tool {

struct BatchFile {
  std::filesystem::path path;
  std::string problem;  // non-empty: a directory that could not be walked or holds no .osu file
};

// A name ending in .osu, in any letter case.
bool is_beatmap_name(const std::filesystem::path& path);

// The files to work on, in the order given: a file argument stands for itself whatever its name
// (missing ones too, so that they are reported in their place); a directory stands for every
// regular .osu file under it (any letter case), sorted by relative path, or for one entry with a
// problem when it cannot be walked or holds none.
std::vector<BatchFile> collect_beatmaps(const std::vector<std::filesystem::path>& arguments);

// The number of workers for `jobs` (0: every core) and `files` files.
unsigned worker_count(unsigned jobs, std::size_t files);

// Progress on standard error: a bar when it is a terminal; elsewhere nothing, or with a verb a
// plain line at every tenth of the way ("scanned 4/10 files (40%)").
class ProgressBar {
 public:
  ProgressBar(std::size_t total, bool enabled, const char* plain_verb = nullptr);
  void update(std::size_t done);
  // Clears the bar before other output.
  void clear();
  void finish();

 private:
  std::size_t total_;
  bool enabled_;
  const char* plain_verb_;  // null: no plain lines
  bool shown_ = false;
  std::size_t last_tenth_ = 0;
  bool plain_finished_ = false;
};

// Runs work(index, worker) for every index below `count` on `workers` threads (worker is the
// thread's number, for per-thread state) and calls emit(index, result) on the calling thread in
// index order, as soon as each result and all before it are done. With one worker everything
// runs on the calling thread, one file after the other.
template <typename Result>
void run_in_order(std::size_t count, unsigned workers, ProgressBar& progress,
                  const std::function<Result(std::size_t, unsigned)>& work,
                  const std::function<void(std::size_t, Result&)>& emit) {
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      progress.clear();
      Result r = work(i, 0);
      emit(i, r);
      progress.update(i + 1);
    }
    return;
  }
  std::vector<std::optional<Result>> results(count);
  std::size_t next = 0, finished = 0;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (;;) {
        std::size_t i;
        {
          std::lock_guard lock(mutex);
          if (next == count) return;
          i = next++;
        }
        Result r = work(i, w);
        std::lock_guard lock(mutex);
        results[i] = std::move(r);
        ++finished;
        changed.notify_one();
      }
    });
  }
  for (std::size_t flushed = 0; flushed < count;) {
    std::optional<Result> r;
    std::size_t done;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return results[flushed].has_value(); });
      r = std::move(results[flushed]);
      results[flushed].reset();
      done = finished;
    }
    progress.clear();
    emit(flushed, *r);
    ++flushed;
    progress.update(done);
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace tarn::tool
