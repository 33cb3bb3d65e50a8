// Blocks of result arrays and read files are hundreds of kilobytes: from the system they may come
// as fresh mapped pages, whose faults cost more than the parse. glibc usually avoids that once its
// adaptive mmap threshold has risen, but not for the first large blocks, not after a trim, and not
// under other allocators; a few blocks kept per thread make the steady state not depend on it.
// (Measured on one thread with glibc: no difference; the cache is cheap and bounded. Across
// threads it is what keeps a parsing pool off the allocator: see block_owner.hpp.)
#include "block_cache.hpp"

#include <array>
#include <new>

#include "block_owner.hpp"
#include "tarn/memory.hpp"

namespace tarn::blocks {
namespace {

// The first kAlign bytes of an allocation hold the header; the usable bytes follow.
struct Header {
  std::size_t capacity;
  Owner* owner;     // null when taken by a thread without a cache (one that is ending)
  std::byte* next;  // the link of an owner's inbox
};
constexpr std::size_t kHeader = kAlign;
static_assert(sizeof(Header) <= kHeader);
constexpr std::size_t kPage = 4096;

Header& header(std::byte* block) noexcept {
  return *std::launder(reinterpret_cast<Header*>(block - kHeader));
}

std::byte* allocate(std::size_t usable, Owner* owner) {
  auto* base = static_cast<std::byte*>(::operator new (kHeader + usable, std::align_val_t{kAlign}));
  new (base) Header{usable, owner, nullptr};
  if (owner) owner->acquire();
  return base + kHeader;
}

void release(std::byte* block) noexcept {
  Owner* owner = header(block).owner;
  ::operator delete (block - kHeader, std::align_val_t{kAlign});
  Owner::release(owner);
}

// Set once the thread's cache is destroyed (thread exit): blocks given back later, by results that
// outlive it in other thread-local or static objects, go to their owner or to the system.
// Trivially destructible, so it is still readable then.
thread_local bool cache_gone = false;

class ThreadCache {
 public:
  // Without memory for an owner the cache still works, for this thread's own blocks only.
  ThreadCache() noexcept : owner_(new (std::nothrow) Owner) {}

  ~ThreadCache() {
    clear();
    // Blocks posted until now are released here; later ones find the inbox closed.
    if (owner_) release_list(owner_->close());
    cache_gone = true;
    Owner::release(owner_);
  }

  Owner* owner() const noexcept { return owner_; }

  std::byte* take(std::size_t size) noexcept {
    collect_posted();
    std::size_t best = count_;
    for (std::size_t i = 0; i < count_; ++i)
      if (sizes_[i] >= size && (best == count_ || sizes_[i] < sizes_[best])) best = i;
    if (best == count_) return nullptr;
    std::byte* block = held_[best];
    remove(best);
    return block;
  }

  // Keeps one of this thread's blocks, or drops it (or a smaller one) to stay within the bounds.
  void keep(std::byte* block) noexcept {
    const std::size_t size = capacity(block);
    if (size > CachedMemory::kMaxBytes) return release(block);
    // Make room by dropping smaller blocks; when every block held is at least as large, the new
    // one is the one to drop.
    while (count_ == CachedMemory::kMaxBlocks || bytes_ + size > CachedMemory::kMaxBytes) {
      const std::size_t smallest = smallest_index();
      if (sizes_[smallest] >= size) return release(block);
      std::byte* dropped = held_[smallest];
      remove(smallest);
      release(dropped);
    }
    held_[count_] = block;
    sizes_[count_++] = size;
    bytes_ += size;
  }

  // Takes in a block whose owner has ended: it becomes this thread's.
  void adopt(std::byte* block) noexcept {
    Header& h = header(block);
    if (owner_) owner_->acquire();
    Owner::release(h.owner);
    h.owner = owner_;
    keep(block);
  }

  void clear() noexcept {
    collect_posted();
    while (count_ > 0) {
      std::byte* block = held_[count_ - 1];
      remove(count_ - 1);
      release(block);
    }
  }

  CachedMemory stats() noexcept {
    collect_posted();
    CachedMemory m;
    m.blocks = count_;
    m.bytes = bytes_;
    return m;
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

  static void release_list(std::byte* block) noexcept {
    while (block) {
      std::byte* next = header(block).next;
      release(block);
      block = next;
    }
  }

  std::size_t smallest_index() const noexcept {
    std::size_t smallest = 0;
    for (std::size_t i = 1; i < count_; ++i)
      if (sizes_[i] < sizes_[smallest]) smallest = i;
    return smallest;
  }

  void remove(std::size_t i) noexcept {
    bytes_ -= sizes_[i];
    --count_;
    held_[i] = held_[count_];
    sizes_[i] = sizes_[count_];
  }

  Owner* const owner_;
  // The capacities beside the blocks, so that a search reads no block's header.
  std::array<std::byte*, CachedMemory::kMaxBlocks> held_{};
  std::array<std::size_t, CachedMemory::kMaxBlocks> sizes_{};
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;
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
  if (cache)
    if (std::byte* block = cache->take(size)) return block;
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
    case Owner::Post::Full:  // the owner's cache holds enough
      return release(block);
    case Owner::Post::Closed:  // the owner has ended: the block is the giver's to keep
      if (cache) return cache->adopt(block);
      return release(block);
  }
}

}  // namespace tarn::blocks

namespace tarn {

CachedMemory cached_memory() noexcept {
  blocks::ThreadCache* cache = blocks::thread_cache();
  return cache ? cache->stats() : CachedMemory{};
}

void release_cached_memory() noexcept {
  if (blocks::ThreadCache* cache = blocks::thread_cache()) cache->clear();
}

}  // namespace tarn
