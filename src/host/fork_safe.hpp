// Locks of the host library that fork() cannot leave locked in the child.
//
// Programs fork while other threads run (Python's multiprocessing, process pools, test runners).
// The child has only the thread that forked: a lock another thread held at that moment would stay
// held in the child for ever, and the child's first parse would wait on it. So every lock of the
// host library is a fork_safe::Mutex: while fork() runs, the forking thread holds all of them
// (pthread_atfork handlers, registered when the library is loaded), so no other thread is inside
// one at the moment of the fork; parent and child then unlock them. None is held while another
// is taken, so the order in which the handler takes them cannot deadlock.
#pragma once

#include <cstdint>
#include <mutex>

namespace tarn::fork_safe {

class Mutex {
 public:
  Mutex() noexcept;  // joins the set held across fork()
  ~Mutex();          // leaves it
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool try_lock() { return mutex_.try_lock(); }

 private:
  friend struct Registry;
  std::mutex mutex_;
  Mutex* prev_ = nullptr;
  Mutex* next_ = nullptr;
};

// The number of fork() calls between the process that loaded the library and this one: 0 there,
// 1 in its children, and so on. What belongs to threads of an earlier generation belongs to
// threads that do not exist here (but the one that forked).
uint64_t generation() noexcept;

}  // namespace tarn::fork_safe
