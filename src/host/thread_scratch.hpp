// Scratch arrays for each thread that parses into owning results (engine_parse.cpp): the engine
// writes into them, then the elements are copied into a block of exactly their size.
//
// When a thread ends, its scratch (and the pages it has written) goes to a small reserve that
// threads starting later take from, so a pool started afresh for each batch of files (as
// tarn.parse_many does) does not pay for fresh pages on every batch.
#pragma once

#include "scratch_arrays.hpp"

namespace tarn::scratch {

// The calling thread's scratch arrays; null while the thread is ending (its thread-local objects
// being destroyed).
ScratchArrays* of_this_thread() noexcept;

// Unmaps the calling thread's scratch and the reserve's (tarn::release_cached_memory).
void release_this_thread_and_reserve() noexcept;

}  // namespace tarn::scratch
