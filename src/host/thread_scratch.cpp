#include "thread_scratch.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "thread_handover.hpp"

namespace tarn::scratch {
namespace {

// The scratch of ended threads: a few, enough for a pool of threads started together.
struct Kept {
  static constexpr std::size_t kMax = 4;
  std::array<ScratchArrays, kMax> arrays;
  std::size_t count = 0;
};
using Reserve = handover::Reserve<Kept>;
Reserve* const the_reserve = Reserve::make();

struct ThreadScratch {
  ThreadScratch() noexcept {
    if (the_reserve)
      arrays = the_reserve->locked([](Kept& kept) {
        return kept.count == 0 ? ScratchArrays{} : std::move(kept.arrays[--kept.count]);
      });
  }
  // Kept for a later thread when there is room; else dropped, and its memory unmapped, after the
  // lock.
  ~ThreadScratch() {
    if (the_reserve)
      the_reserve->locked([this](Kept& kept) {
        if (kept.count < Kept::kMax) kept.arrays[kept.count++] = std::move(arrays);
      });
  }
  ScratchArrays arrays;
};

}  // namespace

// Null while the thread is ending: a parse from a later thread-local destructor takes the other
// way (engine_parse.cpp).
ScratchArrays* of_this_thread() noexcept {
  ThreadScratch* mine = handover::of_this_thread<ThreadScratch>();
  return mine ? &mine->arrays : nullptr;
}

void release_this_thread_and_reserve() noexcept {
  if (ScratchArrays* mine = of_this_thread()) mine->release();
  if (the_reserve)
    the_reserve->locked([](Kept& kept) {
      while (kept.count != 0) kept.arrays[--kept.count].release();
    });
}

}  // namespace tarn::scratch
