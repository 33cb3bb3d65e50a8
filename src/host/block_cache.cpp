// Blocks of result arrays and read files are hundreds of kilobytes: from the system they may come
// as fresh mapped pages, whose faults cost more than the parse. glibc usually avoids that once its
// adaptive mmap threshold has risen, but not for the first large blocks, not after a trim, and not
// under other allocators; a few blocks kept per thread make the steady state not depend on it.
// (Measured on one thread with glibc: no difference; the cache is cheap and bounded.) Across
// threads it is what keeps a parsing pool off the allocator (block_owner.hpp): with blocks
// returning to the threads that took them, and a reserve for the next pool, a batch of
// tarn_bench_handoff on the realistic corpus (one or two parsing threads, one consumer) went from
// about 450-1000 page faults to 10-170, and from 28-37 ms of CPU to 21-26 ms, on the same
// loaded machine in alternating runs.
#include "block_cache.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>

#include "block_owner.hpp"
#include "block_set.hpp"
#include "tarn/memory.hpp"
#include "thread_scratch.hpp"

namespace tarn::blocks {
namespace {

// The first kAlign bytes of an allocation hold the header; the usable bytes follow.
struct Header {
  std::size_t capacity;
  Owner* owner;     // null in the reserve, or when taken by a thread that is ending
  std::byte* next;  // the link of an owner's inbox
};
constexpr std::size_t kHeader = kAlign;
static_assert(sizeof(Header) <= kHeader);
constexpr std::size_t kPage = 4096;

Header& header(std::byte* block) noexcept {
  return *std::launder(reinterpret_cast<Header*>(block - kHeader));
}

// From this size on, a block's memory is advised onto 2 MiB pages where the system allows it:
// such blocks (the arrays of inputs of several megabytes) come as fresh pages, and one fault per
// 4 KiB page then costs several times the parse. At most 2 MiB a block is backed without being
// used (the partly used huge page at the end of an array), a small part of a block this large.
constexpr std::size_t kHugePageBlock = std::size_t{16} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::byte* allocate(std::size_t usable, Owner* owner) {
  auto* base = static_cast<std::byte*>(::operator new (kHeader + usable, std::align_val_t{kAlign}));
  if (usable >= kHugePageBlock) {
    // The whole 2 MiB pages inside the block; advice only, nothing changes where it is refused.
    const auto first = (reinterpret_cast<std::uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1);
    const auto last =
        (reinterpret_cast<std::uintptr_t>(base) + kHeader + usable) & ~(kHugePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  new (base) Header{usable, owner, nullptr};
  if (owner) owner->acquire();
  return base + kHeader;
}

void release(std::byte* block) noexcept {
  Owner* owner = header(block).owner;
  ::operator delete (block - kHeader, std::align_val_t{kAlign});
  Owner::release(owner);
}

// Moves a block's reference to another owner (or to none).
void retag(std::byte* block, Owner* owner) noexcept {
  Header& h = header(block);
  if (owner) owner->acquire();
  Owner::release(h.owner);
  h.owner = owner;
}

// The blocks of threads that have ended, for the threads that parse after them: a pool of threads
// started afresh for each batch of files (as tarn.parse_many does) begins with the previous
// pool's blocks instead of fresh pages. Shared, so locked; but a thread touches it only as it ends
// and when its own cache has no block large enough, never while its cache serves it.
class Reserve {
 public:
  void keep(std::byte* block) noexcept {
    retag(block, nullptr);
    std::lock_guard lock(mutex_);
    set_.keep(block, capacity(block), release);
  }

  std::byte* take(std::size_t size) noexcept {
    std::lock_guard lock(mutex_);
    return set_.take(size);
  }

  void clear() noexcept {
    for (;;) {
      std::byte* block;
      {
        std::lock_guard lock(mutex_);
        block = set_.pop();
      }
      if (!block) return;
      release(block);
    }
  }

  CachedMemory stats() noexcept {
    std::lock_guard lock(mutex_);
    return set_.stats();
  }

 private:
  std::mutex mutex_;
  BlockSet<CachedMemory::kMaxReservedBlocks> set_;
};

// Never destroyed: threads may still end, and hand it their blocks, while static objects are
// destroyed at exit. Null only when there was no memory for it.
Reserve* reserve() noexcept {
  static Reserve* const instance = new (std::nothrow) Reserve;
  return instance;
}

// A block nobody will take back: kept for later threads, or freed.
void keep_for_later(std::byte* block) noexcept {
  if (Reserve* r = reserve()) return r->keep(block);
  release(block);
}

// Set once the thread's cache is destroyed (thread exit): blocks given back later, by results that
// outlive it in other thread-local or static objects, go to their owner or to the reserve.
// Trivially destructible, so it is still readable then.
thread_local bool cache_gone = false;

class ThreadCache {
 public:
  // Without memory for an owner the cache still works, for this thread's own blocks only.
  ThreadCache() noexcept : owner_(new (std::nothrow) Owner) {}

  // What the thread kept, and what came back to it until now, goes to the reserve; blocks that
  // come back later find the inbox closed.
  ~ThreadCache() {
    collect_posted();
    while (std::byte* block = blocks_.pop()) keep_for_later(block);
    if (owner_)
      for (std::byte* block = owner_->close(); block;) {
        std::byte* next = header(block).next;
        keep_for_later(block);
        block = next;
      }
    cache_gone = true;
    Owner::release(owner_);
  }

  Owner* owner() const noexcept { return owner_; }

  std::byte* take(std::size_t size) noexcept {
    collect_posted();
    return blocks_.take(size);
  }

  // Keeps one of this thread's blocks, or drops it (or a smaller one) to stay within the bounds.
  void keep(std::byte* block) noexcept { blocks_.keep(block, capacity(block), release); }

  void clear() noexcept {
    collect_posted();
    while (std::byte* block = blocks_.pop()) release(block);
  }

  CachedMemory stats() noexcept {
    collect_posted();
    return blocks_.stats();
  }

 private:
  void collect_posted() noexcept {
    if (!owner_) return;
    for (std::byte* block = owner_->collect(); block;) {
      std::byte* next = header(block).next;
      keep(block);
      block = next;
    }
  }

  Owner* const owner_;
  BlockSet<CachedMemory::kMaxBlocks> blocks_;
};

ThreadCache* thread_cache() noexcept {
  if (cache_gone) return nullptr;
  thread_local ThreadCache cache;
  return &cache;
}

}  // namespace

std::size_t capacity(const std::byte* block) noexcept {
  return header(const_cast<std::byte*>(block)).capacity;
}

std::byte* take(std::size_t size) {
  ThreadCache* cache = thread_cache();
  if (cache) {
    if (std::byte* block = cache->take(size)) return block;
    if (Reserve* r = reserve())
      if (std::byte* block = r->take(size)) {
        retag(block, cache->owner());
        return block;
      }
  }
  // An eighth more than asked, whole pages: the next input a little larger fits the same block.
  const std::size_t usable = (size + size / 8 + kPage - 1) & ~(kPage - 1);
  return allocate(usable, cache ? cache->owner() : nullptr);
}

void give_back(std::byte* block) noexcept {
  if (!block) return;
  ThreadCache* cache = thread_cache();
  Owner* owner = header(block).owner;
  if (cache && owner == cache->owner()) return cache->keep(block);
  switch (owner ? owner->post(block, &header(block).next, capacity(block)) : Owner::Post::Closed) {
    case Owner::Post::Accepted:
      return;
    case Owner::Post::Full:  // its thread has enough waiting for it
      return release(block);
    case Owner::Post::Closed:  // its thread has ended
      return keep_for_later(block);
  }
}

}  // namespace tarn::blocks

namespace tarn {

CachedMemory cached_memory() noexcept {
  blocks::ThreadCache* cache = blocks::thread_cache();
  return cache ? cache->stats() : CachedMemory{};
}

CachedMemory reserved_memory() noexcept {
  blocks::Reserve* reserve = blocks::reserve();
  return reserve ? reserve->stats() : CachedMemory{};
}

void release_cached_memory() noexcept {
  if (blocks::ThreadCache* cache = blocks::thread_cache()) cache->clear();
  if (blocks::Reserve* reserve = blocks::reserve()) reserve->clear();
  scratch::release_this_thread_and_reserve();
}

}  // namespace tarn
