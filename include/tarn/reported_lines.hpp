// The lines behind a parse's counters: which lines the engine rejected (ErrorCount) and which
// event lines it did not handle (UnhandledEventCount), with their numbers and text.
//
// The engine only counts. Every rejection rule is local to one line, so the counts of a range of
// lines of one section are the sums of the counts of its lines, and a range can be judged by
// parsing it again on its own, after its section's header, under the file's format version. The
// search follows the counts: sections are parsed again in chunks, a chunk that counts something is
// split in halves while a half counts something, and only the lines left at the end are parsed one
// by one. A file with one bad line costs about two parses of it; a file with no counted line costs
// nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tarn/beatmap_view.hpp"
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

// Which lines to look for. Leaving out the unhandled event lines saves the search for them, which
// matters for files with large storyboards: every storyboard line is an unhandled event line.
struct ReportOptions {
  bool rejected = true;
  bool unhandled = true;
};

// The reported lines of `map`, in input order (a line that is both rejected and unhandled appears
// once for each), judged with the sections and defaults `map` was parsed with (map.parsed_with()):
// only lines of sections the parse read are looked at. Costs nothing when the counters asked for
// are 0 in `map`, and stops once the lines found account for them. Thread-safe: one call per map,
// any number of calls at once. `map` may be an owning result or a tarn::Parser's view (valid for
// the whole call).
TARN_API std::vector<ReportedLine> reported_lines(const Engine& engine, const BeatmapView& map,
                                                  const ReportOptions& report = {});

// The same lines, handed to `visit` one at a time as they are found instead of gathered: the
// memory used stays the same however many lines there are (a storyboard of millions of unhandled
// event lines costs no more than one). `visit` returns false to end the search there. A line's
// views stay valid as long as `map`'s input.
TARN_API void reported_lines(const Engine& engine, const BeatmapView& map,
                             const ReportOptions& report,
                             const std::function<bool(const ReportedLine&)>& visit);

}  // namespace tarn
