#include "fork_safe.hpp"

#include <pthread.h>

#include <atomic>

namespace tarn::fork_safe {

// Every Mutex alive, in a list guarded by a mutex of its own. Constant-initialised, so it exists
// before any static object of the library is made.
struct Registry {
  std::mutex mutex;
  Mutex* head = nullptr;
  std::atomic<uint64_t> generation{0};

  void add(Mutex* m) noexcept {
    std::lock_guard lock(mutex);
    m->next_ = head;
    if (head) head->prev_ = m;
    head = m;
  }

  void remove(Mutex* m) noexcept {
    std::lock_guard lock(mutex);
    if (m->prev_)
      m->prev_->next_ = m->next_;
    else
      head = m->next_;
    if (m->next_) m->next_->prev_ = m->prev_;
  }

  // Before fork(): the list is held so that no Mutex comes or goes, then every Mutex in it.
  static void prepare() noexcept {
    instance.mutex.lock();
    for (Mutex* m = instance.head; m; m = m->next_) m->mutex_.lock();
  }
  // After fork(), in both processes, on the thread that forked: it holds them all.
  static void release_all() noexcept {
    for (Mutex* m = instance.head; m; m = m->next_) m->mutex_.unlock();
    instance.mutex.unlock();
  }
  static void in_child() noexcept {
    instance.generation.fetch_add(1, std::memory_order_relaxed);
    release_all();
  }

  static Registry instance;
};

constinit Registry Registry::instance;

namespace {
// Registered when the library is loaded: before any Mutex of it can be locked.
[[maybe_unused]] const int registered =
    ::pthread_atfork(&Registry::prepare, &Registry::release_all, &Registry::in_child);
}  // namespace

Mutex::Mutex() noexcept { Registry::instance.add(this); }
Mutex::~Mutex() { Registry::instance.remove(this); }

uint64_t generation() noexcept {
  return Registry::instance.generation.load(std::memory_order_relaxed);
}

}  // namespace tarn::fork_safe
