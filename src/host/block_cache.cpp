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

#include <new>

#include "block_owner.hpp"
#include "block_set.hpp"
#include "pages.hpp"
#include "tarn/memory.hpp"
#include "thread_handover.hpp"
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

Header& header(std::byte* block) noexcept {
  return *std::launder(reinterpret_cast<Header*>(block - kHeader));
}

// From this size on, a block's memory is advised onto huge pages where the system allows it:
// such blocks (the arrays of inputs of several megabytes) come as fresh pages, and one fault per
// 4 KiB page then costs several times the parse. At most 2 MiB a block is backed without being
// used (the partly used huge page at the end of an array), a small part of a block this large.
constexpr std::size_t kHugePageBlock = std::size_t{16} << 20;

std::byte* allocate(std::size_t usable, Owner* owner) {
  auto* base = static_cast<std::byte*>(::operator new (kHeader + usable, std::align_val_t{kAlign}));
  if (usable >= kHugePageBlock) pages::advise_huge_pages(base, kHeader + usable);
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

// The blocks of threads that have ended, for the threads that parse after them. A thread touches
// it only as it ends and when its own cache has no block large enough, never while its cache
// serves it.
using Reserve = handover::Reserve<BlockSet<CachedMemory::kMaxReservedBlocks>>;
Reserve* const the_reserve = Reserve::make();

void reserve_keep(Reserve& reserve, std::byte* block) noexcept {
  retag(block, nullptr);
  reserve.locked([block](auto& set) { set.keep(block, capacity(block), release); });
}

std::byte* reserve_take(Reserve& reserve, std::size_t size) noexcept {
  return reserve.locked([size](auto& set) { return set.take(size); });
}

// Freed one at a time, outside the lock.
void reserve_clear(Reserve& reserve) noexcept {
  while (std::byte* block = reserve.locked([](auto& set) { return set.pop(); })) release(block);
}

// A block nobody will take back: kept for later threads, or freed.
void keep_for_later(std::byte* block) noexcept {
  if (the_reserve) return reserve_keep(*the_reserve, block);
  release(block);
}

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

// Null once the thread's cache is destroyed (thread exit): blocks given back later, by results
// that outlive it in other thread-local or static objects, go to their owner or to the reserve.
ThreadCache* thread_cache() noexcept { return handover::of_this_thread<ThreadCache>(); }

}  // namespace

std::size_t capacity(const std::byte* block) noexcept {
  return header(const_cast<std::byte*>(block)).capacity;
}

std::byte* take(std::size_t size) {
  ThreadCache* cache = thread_cache();
  if (cache) {
    if (std::byte* block = cache->take(size)) return block;
    if (the_reserve)
      if (std::byte* block = reserve_take(*the_reserve, size)) {
        retag(block, cache->owner());
        return block;
      }
  }
  // An eighth more than asked, whole pages: the next input a little larger fits the same block.
  const std::size_t usable = pages::round_up(size + size / 8, pages::kPage);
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
  blocks::Reserve* reserve = blocks::the_reserve;
  return reserve ? reserve->locked([](auto& set) { return set.stats(); }) : CachedMemory{};
}

void release_cached_memory() noexcept {
  if (blocks::ThreadCache* cache = blocks::thread_cache()) cache->clear();
  if (blocks::the_reserve) blocks::reserve_clear(*blocks::the_reserve);
  scratch::release_this_thread_and_reserve();
}

}  // namespace tarn
