// What a Python Beatmap holds: the host library's parse result, the engine and options it was
// parsed with (to find its rejected lines later), and, when the input was caller bytes, the
// buffer export those bytes came from.
#pragma once

#include <memory>

#include "borrowed_input.hpp"
#include "tarn/engine.hpp"
#include "tarn/parsed_beatmap.hpp"

namespace tarn::python {

class BeatmapResult {
 public:
  // `engine` lives for the whole process (see engine_for).
  BeatmapResult(ParsedBeatmap parsed, std::unique_ptr<BorrowedInput> borrowed, const Engine& engine,
                ParseFlags flags) noexcept
      : borrowed_(std::move(borrowed)),
        parsed_(std::move(parsed)),
        engine_(&engine),
        flags_(flags) {}

  const ParsedBeatmap& parsed() const noexcept { return parsed_; }
  const Beatmap& record() const noexcept { return parsed_.record(); }
  const Engine& engine() const noexcept { return *engine_; }
  ParseFlags flags() const noexcept { return flags_; }

 private:
  // Declared first so that it is released last, after the result whose views point into it.
  std::unique_ptr<BorrowedInput> borrowed_;
  ParsedBeatmap parsed_;
  const Engine* engine_;
  ParseFlags flags_;
};

}  // namespace tarn::python
