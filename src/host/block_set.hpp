// A bounded set of free blocks, the store of a thread's cache and of the reserve of ended threads'
// blocks: at most MaxBlocks blocks and CachedMemory::kMaxBytes bytes, the largest kept.
#pragma once

#include <array>
#include <cstddef>

#include "tarn/memory.hpp"

namespace tarn::blocks {

template <std::size_t MaxBlocks>
class BlockSet {
 public:
  // The smallest block of at least `size` bytes, removed from the set; null when none is.
  std::byte* take(std::size_t size) noexcept {
    std::size_t best = count_;
    for (std::size_t i = 0; i < count_; ++i)
      if (sizes_[i] >= size && (best == count_ || sizes_[i] < sizes_[best])) best = i;
    if (best == count_) return nullptr;
    std::byte* block = held_[best];
    remove(best);
    return block;
  }

  // Adds a block of `size` usable bytes, making room by dropping smaller ones; when every block
  // held is at least as large, the new one is the one dropped. `drop(block)` frees a block.
  template <typename Drop>
  void keep(std::byte* block, std::size_t size, Drop&& drop) noexcept {
    if (size > CachedMemory::kMaxBytes) return drop(block);
    while (count_ == MaxBlocks || bytes_ + size > CachedMemory::kMaxBytes) {
      const std::size_t smallest = smallest_index();
      if (sizes_[smallest] >= size) return drop(block);
      std::byte* dropped = held_[smallest];
      remove(smallest);
      drop(dropped);
    }
    held_[count_] = block;
    sizes_[count_++] = size;
    bytes_ += size;
  }

  // Removes one block (the last added); null when the set is empty.
  std::byte* pop() noexcept {
    if (count_ == 0) return nullptr;
    std::byte* block = held_[count_ - 1];
    remove(count_ - 1);
    return block;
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
      if (sizes_[i] < sizes_[smallest]) smallest = i;
    return smallest;
  }

  void remove(std::size_t i) noexcept {
    bytes_ -= sizes_[i];
    --count_;
    held_[i] = held_[count_];
    sizes_[i] = sizes_[count_];
  }

  // The capacities beside the blocks, so that a search reads no block's header.
  std::array<std::byte*, MaxBlocks> held_{};
  std::array<std::size_t, MaxBlocks> sizes_{};
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace tarn::blocks
