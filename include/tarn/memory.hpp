// The memory the host keeps between parses. Every result's arrays and every file read by
// parse_file live in blocks that go back, when the result is destroyed, to a small cache of the
// thread that destroys it; the next parse on that thread takes a block large enough from there
// instead of asking the system for fresh pages. The cache is bounded (kMaxBlocks blocks and
// kMaxBytes bytes per thread, the largest blocks kept) and is freed when its thread ends.
#pragma once

#include <cstddef>

#include "tarn/export.hpp"

namespace tarn {

struct CachedMemory {
  std::size_t blocks = 0;
  std::size_t bytes = 0;  // capacities of the blocks held

  static constexpr std::size_t kMaxBlocks = 4;
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
};

// What the calling thread's cache holds now.
TARN_API CachedMemory cached_memory() noexcept;

// Gives the calling thread's cached blocks back to the system (results alive are unaffected).
TARN_API void release_cached_memory() noexcept;

}  // namespace tarn
