#include "thread_scratch.hpp"

#include <array>
#include <cstddef>
#include <mutex>
#include <new>

namespace tarn::scratch {
namespace {

// The scratch of ended threads: a few, enough for a pool of threads started together.
class Reserve {
 public:
  static constexpr std::size_t kMaxKept = 4;

  void keep(ScratchArrays&& arrays) noexcept {
    std::lock_guard lock(mutex_);
    if (count_ < kMaxKept) kept_[count_++] = std::move(arrays);
    // Else it is dropped, and its memory unmapped, by the caller.
  }

  void clear() noexcept {
    std::lock_guard lock(mutex_);
    while (count_ != 0) kept_[--count_].release();
  }

  ScratchArrays take() noexcept {
    std::lock_guard lock(mutex_);
    return count_ == 0 ? ScratchArrays{} : std::move(kept_[--count_]);
  }

 private:
  std::mutex mutex_;
  std::array<ScratchArrays, kMaxKept> kept_;
  std::size_t count_ = 0;
};

// Never destroyed: threads may still end, and hand it their scratch, while static objects are
// destroyed at exit. Null only when there was no memory for it.
Reserve* reserve() noexcept {
  static Reserve* const instance = new (std::nothrow) Reserve;
  return instance;
}

// Set once the thread's scratch is destroyed: a parse from a later thread-local destructor takes
// the other way (engine_parse.cpp). Trivially destructible, so it is still readable then.
thread_local bool scratch_gone = false;

struct ThreadScratch {
  ThreadScratch() noexcept {
    if (Reserve* r = reserve()) arrays = r->take();
  }
  ~ThreadScratch() {
    scratch_gone = true;
    if (Reserve* r = reserve()) r->keep(std::move(arrays));
  }
  ScratchArrays arrays;
};

}  // namespace

ScratchArrays* of_this_thread() noexcept {
  if (scratch_gone) return nullptr;
  thread_local ThreadScratch scratch;
  return &scratch.arrays;
}

void release_this_thread_and_reserve() noexcept {
  if (ScratchArrays* mine = of_this_thread()) mine->release();
  if (Reserve* r = reserve()) r->clear();
}

}  // namespace tarn::scratch
