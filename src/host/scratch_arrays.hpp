// Output arrays with room for whatever an input can give, in memory kept from one parse to the
// next: the arrays of tarn::Parser, and the per-thread scratch the owning results are parsed into
// before their elements are copied out (engine_parse.cpp).
//
// Inputs up to Parser::kLengthBoundsUpTo bytes get the capacities of their length alone
// (capacities_for_length), laid out for a power-of-two length from kSmallestLayout up: the layout,
// and so the pages each array touches, stays the same from input to input until a longer one
// comes. Longer inputs are sized by the sizing pass. Arrays start on page boundaries, so that an
// array backs only the pages its elements fill.
#pragma once

#include <cstddef>
#include <span>

#include "reservation.hpp"
#include "tarn/capacity.hpp"
#include "tarn/engine.h"

namespace tarn {

class ScratchArrays {
 public:
  ScratchArrays() noexcept = default;
  // With huge_pages, the memory is advised to be backed by 2 MiB pages (Reservation::reserve).
  explicit ScratchArrays(bool huge_pages) noexcept : huge_pages_(huge_pages) {}
  ScratchArrays(ScratchArrays&& other) noexcept;
  ScratchArrays& operator=(ScratchArrays&& other) noexcept;

  // The smallest input length a layout is made for: about 50 MiB of address space.
  static constexpr std::size_t kSmallestLayout = std::size_t{1} << 20;

  // Points r's arrays at the memory with room for every element `input` can give, and sets the
  // rest of r for a parse: the defaults, counters at zero. Inputs too long to be sized by their
  // length are sized by the sizing pass, with the walk of `backend` (the parsing engine's build).
  // Throws std::bad_alloc when no address space is left.
  void prepare(std::span<const unsigned char> input, const Beatmap& defaults, Backend backend,
               Beatmap& r);

  // Unmaps the memory; the next prepare reserves it again.
  void release() noexcept;

 private:
  Reservation memory_;
  std::size_t laid_out_for_ = 0;  // the input length of the layout by length (0: none yet)
  bool huge_pages_ = false;
};

}  // namespace tarn
