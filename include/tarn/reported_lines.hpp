// The lines behind a parse's counters: which lines the engine rejected (ErrorCount) and which
// event lines it did not handle (UnhandledEventCount), with their numbers and text.
//
// The engine only counts. Every rejection rule is local to one line, so a line of a parsed section
// is judged by parsing it again on its own, under the file's format version and in its section.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tarn/engine.hpp"
#include "tarn/export.hpp"

namespace tarn {

enum class LineVerdict : uint8_t { Rejected, Unhandled };

struct ReportedLine {
  uint64_t number;           // 1-based; CR LF, a lone CR and a lone LF each end one line
  std::string_view section;  // the header of the line's section, brackets included
  LineVerdict verdict;
  uint32_t count;         // what the line adds to ErrorCount or UnhandledEventCount (usually 1)
  std::string_view text;  // the line without its terminator: a view into map.input()
};

// The reported lines of `map`, in input order (a line that is both rejected and unhandled appears
// once for each). `parsed_with` must hold the flags `map` was parsed with, so that the same
// sections are judged; only lines of sections the parse read are looked at. Costs nothing when
// both counters of `map` are 0.
TARN_API std::vector<ReportedLine> reported_lines(const Engine& engine, const ParsedBeatmap& map,
                                                  const ParseOptions& parsed_with = {});

}  // namespace tarn
