#include "scratch_arrays.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "array_layout.hpp"
#include "pages.hpp"
#include "tarn/parser.hpp"

namespace tarn {
namespace {
using pages::kPage;
static_assert(std::has_single_bit(Parser::kLengthBoundsUpTo) &&
              Parser::kLengthBoundsUpTo >= ScratchArrays::kSmallestLayout);
}  // namespace

ScratchArrays::ScratchArrays(ScratchArrays&& other) noexcept
    : memory_(std::move(other.memory_)),
      laid_out_for_(std::exchange(other.laid_out_for_, 0)),
      huge_pages_(other.huge_pages_) {}

ScratchArrays& ScratchArrays::operator=(ScratchArrays&& other) noexcept {
  memory_ = std::move(other.memory_);
  laid_out_for_ = std::exchange(other.laid_out_for_, 0);
  huge_pages_ = other.huge_pages_;
  return *this;
}

void ScratchArrays::prepare(std::span<const unsigned char> input, const Beatmap& defaults,
                            Backend backend, Beatmap& r) {
  Capacities capacities;
  if (input.size() <= Parser::kLengthBoundsUpTo) {
    // A new layout only for a longer input than any before (or the first, or after a reserve
    // that failed and left no memory): each one starts on fresh pages, so the length doubles at
    // least, and it happens a few times at most.
    if (laid_out_for_ == 0 || memory_.data() == nullptr || input.size() > laid_out_for_) {
      const std::size_t length = std::bit_ceil(std::max(input.size(), kSmallestLayout));
      memory_.reserve(layout::total_bytes(capacities_for_length(length), kPage), huge_pages_);
      laid_out_for_ = length;  // once the memory is there
    }
    capacities = capacities_for_length(laid_out_for_);
  } else {
    capacities = survey(input, backend).capacities;
    memory_.reserve(layout::total_bytes(capacities, kPage), huge_pages_);
  }
  layout::prepare(r, defaults, memory_.data(), capacities, kPage);
}

void ScratchArrays::release() noexcept {
  memory_.release();
  laid_out_for_ = 0;
}

}  // namespace tarn
