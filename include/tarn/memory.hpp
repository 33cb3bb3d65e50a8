// The memory the host keeps between parses. Every result's arrays and every file read by
// parse_file live in blocks that go back, when the result is destroyed, to a small cache of the
// thread that took them; the next parse on that thread takes a block large enough from there
// instead of asking the system for fresh pages. A block given back on another thread waits in its
// thread's inbox until that thread's next parse (so a pool of threads that parse, handing results
// to a consumer that drops them, gets its own memory back); when that thread has ended, the block
// joins the cache of the thread that gives it back. The cache is bounded (kMaxBlocks blocks and
// kMaxBytes bytes per thread, the largest blocks kept; an inbox holds at most kMaxBytes more) and
// is freed when its thread ends.
#pragma once

#include <cstddef>

#include "tarn/export.hpp"

namespace tarn {

struct CachedMemory {
  std::size_t blocks = 0;
  std::size_t bytes = 0;  // capacities of the blocks held

  // Enough for a thread with a few results in flight (two blocks each: arrays and file bytes)
  // and a few of other sizes.
  static constexpr std::size_t kMaxBlocks = 16;
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
};

// What the calling thread's cache holds now (blocks waiting in its inbox are taken in first).
TARN_API CachedMemory cached_memory() noexcept;

// Gives the calling thread's cached blocks back to the system (results alive are unaffected).
TARN_API void release_cached_memory() noexcept;

}  // namespace tarn
