// A pool of workers whose results come out in input order.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "progress_bar.hpp"

namespace tarn::tool {

// The number of workers for `jobs` (0: every core) and `files` files.
inline unsigned worker_count(unsigned jobs, std::size_t files) {
  const unsigned wanted = jobs ? jobs : std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(wanted, files)));
}

// Runs work(index, worker) for every index below `count` on `workers` threads (worker is the
// thread's number, for per-thread state) and calls emit(index, result) on the calling thread in
// index order, as soon as each result and all before it are done. With one worker everything
// runs on the calling thread, one file after the other. Whatever writes to the terminal (emit,
// and work with one worker) clears the progress bar first.
//
// With several, the calling thread is worker 0: it takes files like the others and, between two
// of its own, emits every result that is ready in order. Files are taken from an atomic counter
// and results marked ready with an atomic flag, so no thread waits for a lock or wakes another
// per file: a wake-up costs two system calls and a context switch, and on a machine with no core
// to spare for an emitting thread it would take one from a worker.
template <typename Result>
void run_in_order(std::size_t count, unsigned workers, ProgressBar& progress,
                  const std::function<Result(std::size_t, unsigned)>& work,
                  const std::function<void(std::size_t, Result&)>& emit) {
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      Result r = work(i, 0);
      emit(i, r);
      progress.update(i + 1);
    }
    return;
  }
  std::vector<std::optional<Result>> results(count);
  std::vector<std::atomic<bool>> ready(count);
  std::atomic<std::size_t> next{0}, finished{0};
  // Takes and runs one file; false when none is left.
  auto run_one = [&](unsigned worker) {
    const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= count) return false;
    results[i] = work(i, worker);
    // Counted before it is marked ready, so that the emitter never shows fewer files done than it
    // has emitted.
    finished.fetch_add(1, std::memory_order_relaxed);
    ready[i].store(true, std::memory_order_release);
    return true;
  };
  std::size_t emitted = 0;
  auto emit_ready = [&] {
    while (emitted < count && ready[emitted].load(std::memory_order_acquire)) {
      emit(emitted, *results[emitted]);
      results[emitted].reset();
      ++emitted;
      progress.update(finished.load(std::memory_order_relaxed));
    }
  };
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < workers; ++w)
    threads.emplace_back([&, w] {
      while (run_one(w)) {
      }
    });
  while (run_one(0)) emit_ready();
  for (std::thread& t : threads) t.join();
  emit_ready();
}

}  // namespace tarn::tool
