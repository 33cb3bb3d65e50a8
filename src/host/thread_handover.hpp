// Memory a thread keeps for its own parses, handed on when the thread ends: a pool of threads
// started afresh for each batch of files (as tarn.parse_many does) begins with what the previous
// pool kept instead of fresh pages. Two things serve that, for the block cache (block_cache.cpp)
// and the scratch arrays (thread_scratch.cpp) alike:
//
//   - Reserve<Store>: what ended threads left, process-wide behind a lock (one that fork() cannot
//     leave locked, fork_safe.hpp). Made with the library and never destroyed: threads may still
//     end, and hand it what they kept, while static objects are destroyed at exit.
//   - of_this_thread<T>(): the thread's own T, made on its first use (T's constructor may take
//     from a reserve) and destroyed as the thread ends (its destructor hands what it holds to
//     one). Only its thread reads it, so it needs no lock.
#pragma once

#include <mutex>
#include <new>
#include <utility>

#include "fork_safe.hpp"

namespace tarn::handover {

template <typename Store>
class Reserve {
 public:
  // Calls f(Store&) under the lock; what f returns is returned.
  template <typename F>
  decltype(auto) locked(F&& f) noexcept {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(store_);
  }

  // A new reserve that is never destroyed; null only when there was no memory for it. Made by a
  // namespace-scope object of the library, as it is loaded: made on first use instead, a fork
  // while one thread made it would leave its guard taken in the child.
  static Reserve* make() noexcept { return new (std::nothrow) Reserve; }

 private:
  Reserve() = default;
  fork_safe::Mutex mutex_;
  Store store_;
};

// The calling thread's T; null once the thread's T has been destroyed (in thread-local destructors
// that run after it as the thread ends). T's constructor must not throw.
template <typename T>
T* of_this_thread() noexcept {
  // Trivially destructible, so it is still readable after the thread's T is gone.
  thread_local bool gone = false;
  if (gone) return nullptr;
  struct Slot {
    T value;
    ~Slot() { gone = true; }  // before value's destructor runs
  };
  thread_local Slot slot;
  return &slot.value;
}

}  // namespace tarn::handover
