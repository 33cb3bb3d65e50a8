// What a Python Beatmap holds: the host library's parse result and, when the input was caller
// bytes, the buffer export those bytes came from.
#pragma once

#include <memory>

#include "borrowed_input.hpp"
#include "tarn/parsed_beatmap.hpp"

namespace tarn::python {

class BeatmapResult {
 public:
  BeatmapResult(ParsedBeatmap parsed, std::unique_ptr<BorrowedInput> borrowed) noexcept
      : borrowed_(std::move(borrowed)), parsed_(std::move(parsed)) {}

  const ParsedBeatmap& parsed() const noexcept { return parsed_; }
  const Beatmap& record() const noexcept { return parsed_.record(); }

 private:
  // Declared first so that it is released last, after the result whose views point into it.
  std::unique_ptr<BorrowedInput> borrowed_;
  ParsedBeatmap parsed_;
};

}  // namespace tarn::python
