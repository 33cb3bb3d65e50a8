// Blocks of memory for results' arrays and read files, recycled through a small cache per thread
// (see tarn/memory.hpp for the bounds). A block may be given back on any thread: it returns to the
// cache of the thread that took it (block_owner.hpp), and only that thread ever reads its cache.
#pragma once

#include <cstddef>

namespace tarn::blocks {

// Usable bytes of a block start at a 64-byte boundary.
inline constexpr std::size_t kAlign = 64;

// A block of at least `size` usable bytes: a cached one if one is large enough, else a new one.
// Throws std::bad_alloc.
std::byte* take(std::size_t size);

// Returns a block from take() to the cache of the thread that took it (or of the calling thread
// when that one has ended), or to the system when that cache keeps larger blocks. Null is ignored.
void give_back(std::byte* block) noexcept;

// Usable bytes of a block from take().
std::size_t capacity(const std::byte* block) noexcept;

}  // namespace tarn::blocks
