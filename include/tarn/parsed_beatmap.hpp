// The owning result of a parse: the record, every output array, and (when the parse was given a
// Buffer or a file) the input bytes the record's views point into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "tarn/beatmap_view.hpp"
#include "tarn/buffer.hpp"
#include "tarn/capacity.hpp"
#include "tarn/engine.h"
#include "tarn/export.hpp"
#include "tarn/parse_options.hpp"

namespace tarn {

// Lifetime: every StrView of the record (and every string_view the accessors return) points into
// the input. When the input was handed over (parse or parse_file), the ParsedBeatmap owns it and
// the views live exactly as long as the ParsedBeatmap (moving it keeps them valid). When it was
// lent (parse_borrowed), the views live as long as the caller keeps those bytes alive and
// unchanged. A BeatmapView taken from it (a copy of the base) is valid as long as it is.
//
// A const ParsedBeatmap cannot be changed (BeatmapView: spans of const elements, no writable
// pointer in record()).
class TARN_API ParsedBeatmap : public BeatmapView {
 public:
  ParsedBeatmap(ParsedBeatmap&&) noexcept;
  ParsedBeatmap& operator=(ParsedBeatmap&&) noexcept;
  ~ParsedBeatmap();

  bool owns_input() const noexcept { return owns_input_; }
  // The sizing pass over the input (tarn::survey(input())): the bounds it gives every array, line
  // and header counts. Run on each call (so, for a borrowed input, only while its bytes are alive),
  // unless the parse ran it (inputs over 1 MiB); looks_like_beatmap() alone reads far less.
  Survey survey() const noexcept;

 private:
  friend class Engine;
  ParsedBeatmap() noexcept;

  struct ArenaRelease {
    void operator()(std::byte* p) const noexcept;
  };

  Buffer owned_input_;
  std::unique_ptr<std::byte, ArenaRelease> arena_;
  std::optional<Survey> survey_;  // when the parse sized the arrays with it
  bool owns_input_ = false;
};

}  // namespace tarn
