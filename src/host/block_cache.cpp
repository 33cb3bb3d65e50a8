// Blocks of result arrays and read files are hundreds of kilobytes: from the system they may come
// as fresh mapped pages, whose faults cost more than the parse. glibc usually avoids that once its
// adaptive mmap threshold has risen, but not for the first large blocks, not after a trim, and not
// under other allocators; a few blocks kept per thread make the steady state not depend on it.
// (Measured on one thread with glibc: no difference; the cache is cheap and bounded.)
#include "block_cache.hpp"

#include <array>
#include <new>

#include "tarn/memory.hpp"

namespace tarn::blocks {
namespace {

// The first kAlign bytes of an allocation hold the capacity; the usable bytes follow.
constexpr std::size_t kHeader = kAlign;
constexpr std::size_t kPage = 4096;

std::byte* allocate(std::size_t usable) {
  auto* base = static_cast<std::byte*>(::operator new (kHeader + usable, std::align_val_t{kAlign}));
  *reinterpret_cast<std::size_t*>(base) = usable;
  return base + kHeader;
}

void release(std::byte* block) noexcept {
  ::operator delete (block - kHeader, std::align_val_t{kAlign});
}

// Set once the thread's cache is destroyed (thread exit): blocks given back later, by results that
// outlive it in other thread-local or static objects, go straight to the system. Trivially
// destructible, so it is still readable then.
thread_local bool cache_gone = false;

class ThreadCache {
 public:
  ~ThreadCache() {
    clear();
    cache_gone = true;
  }

  std::byte* take(std::size_t size) noexcept {
    std::size_t best = count_;
    for (std::size_t i = 0; i < count_; ++i)
      if (capacity(held_[i]) >= size &&
          (best == count_ || capacity(held_[i]) < capacity(held_[best])))
        best = i;
    if (best == count_) return nullptr;
    std::byte* block = held_[best];
    remove(best);
    return block;
  }

  void keep(std::byte* block) noexcept {
    const std::size_t size = capacity(block);
    if (size > CachedMemory::kMaxBytes) return release(block);
    // Make room by dropping smaller blocks; when every block held is at least as large, the new
    // one is the one to drop.
    while (count_ == CachedMemory::kMaxBlocks || bytes_ + size > CachedMemory::kMaxBytes) {
      const std::size_t smallest = smallest_index();
      if (capacity(held_[smallest]) >= size) return release(block);
      std::byte* dropped = held_[smallest];
      remove(smallest);
      release(dropped);
    }
    held_[count_++] = block;
    bytes_ += size;
  }

  void clear() noexcept {
    while (count_ > 0) {
      std::byte* block = held_[count_ - 1];
      remove(count_ - 1);
      release(block);
    }
  }

  CachedMemory stats() const noexcept {
    CachedMemory m;
    m.blocks = count_;
    m.bytes = bytes_;
    return m;
  }

 private:
  std::size_t smallest_index() const noexcept {
    std::size_t smallest = 0;
    for (std::size_t i = 1; i < count_; ++i)
      if (capacity(held_[i]) < capacity(held_[smallest])) smallest = i;
    return smallest;
  }

  void remove(std::size_t i) noexcept {
    bytes_ -= capacity(held_[i]);
    held_[i] = held_[--count_];
  }

  std::array<std::byte*, CachedMemory::kMaxBlocks> held_{};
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
  return *reinterpret_cast<const std::size_t*>(block - kHeader);
}

std::byte* take(std::size_t size) {
  if (ThreadCache* cache = thread_cache())
    if (std::byte* block = cache->take(size)) return block;
  // An eighth more than asked, whole pages: the next input a little larger fits the same block.
  const std::size_t usable = (size + size / 8 + kPage - 1) & ~(kPage - 1);
  return allocate(usable);
}

void give_back(std::byte* block) noexcept {
  if (!block) return;
  if (ThreadCache* cache = thread_cache()) return cache->keep(block);
  release(block);
}

}  // namespace tarn::blocks

namespace tarn {

CachedMemory cached_memory() noexcept {
  CachedMemory none;
  return blocks::thread_cache() ? blocks::thread_cache()->stats() : none;
}

void release_cached_memory() noexcept {
  if (blocks::ThreadCache* cache = blocks::thread_cache()) cache->clear();
}

}  // namespace tarn
