// Who a block belongs to, and the way back to it from other threads.
//
// Every block carries in its header the Owner of the thread that took it from the system. A block
// given back on its owner's thread joins that thread's cache directly; given back on another
// thread, it is put in the owner's inbox, which the owner drains on its next take. So in a pipeline
// where workers parse and one consumer drops the results, the workers get their own blocks back
// instead of asking the allocator for fresh pages while the consumer's cache overflows (on glibc,
// freeing there also returns the pages of the workers' arenas to the system, and the workers fault
// them in again).
//
// An Owner outlives its thread for as long as any block tagged with it exists: it counts one
// reference for its thread and one per block. Holding a block therefore keeps its owner readable,
// and the last of them to go deletes it; whatever the order in which threads exit, no block
// reaches a deleted owner and no owner is left behind.
//
// In a child of fork() only the forking thread goes on: the owners made before the fork belong to
// threads that are not there, so their inboxes are closed to the child's posts (which go to the
// reserve instead), whatever state the fork found them in.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "fork_safe.hpp"
#include "tarn/memory.hpp"

namespace tarn::blocks {

class Owner {
 public:
  Owner() = default;
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;

  void acquire() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }

  // Drops a reference; the last one deletes the owner. Null is ignored.
  static void release(Owner* owner) noexcept {
    if (owner && owner->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete owner;
  }

  enum class Post { Accepted, Full, Closed };

  // Called by another thread: puts `block` (of `size` usable bytes, its header's link at `link`)
  // in the inbox, when the owner's thread is still alive in this process (else Closed) and the
  // inbox holds less
  // than CachedMemory::kMaxBytes with it (else Full). Unless Accepted, the block stays the
  // caller's. The inbox counts no blocks: its blocks join the cache under the cache's bounds, which
  // keep the largest, so a burst of blocks back from a consumer is sorted out there.
  Post post(std::byte* block, std::byte** link, std::size_t size) noexcept {
    if (generation_ != fork_safe::generation()) return Post::Closed;
    std::lock_guard lock(mutex_);
    if (closed_) return Post::Closed;
    if (pending_bytes_ + size > CachedMemory::kMaxBytes) return Post::Full;
    *link = inbox_;
    inbox_ = block;
    pending_bytes_ += size;
    has_mail_.store(true, std::memory_order_relaxed);
    return Post::Accepted;
  }

  // Called by the owner's thread: the blocks posted since the last call, linked through their
  // headers (null when none). The check before the lock costs one load when nothing came.
  std::byte* collect() noexcept {
    if (!has_mail_.load(std::memory_order_relaxed)) return nullptr;
    return take_inbox(false);
  }

  // Called by the owner's thread as it ends: no more posts; returns what the inbox still holds.
  std::byte* close() noexcept { return take_inbox(true); }

 private:
  ~Owner() = default;

  std::byte* take_inbox(bool close) noexcept {
    std::lock_guard lock(mutex_);
    closed_ = closed_ || close;
    std::byte* list = inbox_;
    inbox_ = nullptr;
    pending_bytes_ = 0;
    has_mail_.store(false, std::memory_order_relaxed);
    return list;
  }

  std::atomic<std::size_t> refs_{1};  // the thread's own
  std::atomic<bool> has_mail_{false};
  const uint64_t generation_ = fork_safe::generation();  // of the process its thread runs in
  fork_safe::Mutex mutex_;                               // guards the members below
  std::byte* inbox_ = nullptr;
  std::size_t pending_bytes_ = 0;  // capacities of the blocks in the inbox
  bool closed_ = false;
};

}  // namespace tarn::blocks
