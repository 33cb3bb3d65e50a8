// The memory the host keeps between parses. Every result's arrays and every file read by
// parse_file live in blocks that go back, when the result is destroyed, to a small cache of the
// thread that took them; the next parse on that thread takes a block large enough from there
// instead of asking the system for fresh pages. A block given back on another thread waits for
// its thread's next parse, so a pool of threads that parse and hand their results to a consumer
// gets its own memory back. The cache is bounded (kMaxBlocks blocks and kMaxBytes bytes per
// thread, the largest blocks kept; at most kMaxBytes more may wait for a thread's next parse).
// When a thread ends, its blocks (and those given back after) go to a reserve for the threads
// that parse later (at most kMaxReservedBlocks blocks and kMaxBytes bytes, process-wide); a parse
// takes from the reserve only when its own thread's cache has no block large enough.
//
// Each parsing thread also keeps scratch arrays: inputs up to 1 MiB are parsed into them and their
// elements copied into a block of exactly their size. The scratch is address space of which only
// the pages written are backed: for each array, as much as the most elements of that kind one
// parse on the thread has stored (a map of 1 MB stores about 1.7 MB in all; nothing an input of
// 1 MiB can hold takes more than about 50 MiB in all arrays together). When a thread ends, its
// scratch goes to a reserve of at most 4 for the threads that parse later.
#pragma once

#include <cstddef>

#include "tarn/export.hpp"

namespace tarn {

struct CachedMemory {
  std::size_t blocks = 0;
  std::size_t bytes = 0;  // capacities of the blocks held

  // Enough for a parsing thread whose results are in flight to a consumer (two blocks each,
  // arrays and file bytes; a pool that lets its threads run 4 results ahead each can put 16 on
  // one thread of two) and some of other sizes. With two threads handing results to one consumer,
  // 32 rather than 16 cut the page faults per batch from about 500-750 to 150-250 and the CPU
  // time by a fifth. kMaxBytes is the bound on memory; this one only keeps the search short.
  static constexpr std::size_t kMaxBlocks = 32;
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
  // The reserve's bound: enough for a few threads started together.
  static constexpr std::size_t kMaxReservedBlocks = 2 * kMaxBlocks;
};

// What the calling thread's cache holds now (with the blocks given back to it on other threads).
TARN_API CachedMemory cached_memory() noexcept;

// What the reserve of ended threads' blocks holds now.
TARN_API CachedMemory reserved_memory() noexcept;

// Gives the calling thread's cached blocks and scratch arrays, and the reserves', back to the
// system (results alive are unaffected).
TARN_API void release_cached_memory() noexcept;

}  // namespace tarn
