#include "tarn/reported_lines.hpp"

#include <algorithm>
#include <cstring>

#include "scratch_arrays.hpp"
#include "text/lines.h"

namespace tarn {
namespace {

using Byte = unsigned char;

// A section is parsed again in chunks of about this size: large enough that the calls cost little
// next to the bytes, small enough that the scratch copy and the arrays stay small and that a chunk
// holding one bad line is cheap to search.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// A range is judged line by line once it holds this few lines, or once at least one line in
// kDenseRatio counts: halving would then parse the same bytes over and over.
constexpr uint64_t kFewLines = 8;
constexpr uint64_t kDenseRatio = 4;

struct Tally {
  uint32_t errors = 0;
  uint32_t unhandled = 0;
};

const Byte* find_line_end(const Byte* p, const Byte* end) {
  while (p < end && !is_line_end(*p)) ++p;
  return p;
}

// Line terminators in [first, last), where `last` is a line start: every LF and every CR, less
// the CR LF pairs. Plain sums, which the compiler vectorises.
uint64_t count_terminators(const Byte* first, const Byte* last) {
  const std::size_t n = static_cast<std::size_t>(last - first);
  if (n == 0) return 0;
  uint64_t ends = 0, pairs = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    ends += (first[i] == '\n') + (first[i] == '\r');
    pairs += (first[i] == '\r') & (first[i + 1] == '\n');
  }
  return ends + is_line_end(first[n - 1]) - pairs;
}

// The first line start at or after `target` that lies strictly inside (first, last), else the
// last such line start before `target`; `last` when the range holds one line.
const Byte* line_start_near(const Byte* first, const Byte* last, const Byte* target) {
  for (const Byte* p = target; p < last; ++p)
    if (is_line_end(*p)) {
      const Byte* start = next_line_start(p, last);
      if (start < last) return start;
      break;
    }
  for (const Byte* p = target; p > first;) {
    --p;
    if (is_line_end(*p)) {
      const Byte* start = next_line_start(p, last);
      return start < last ? start : last;
    }
  }
  return last;
}

// A header line found in the input: where it starts, where its text ends, what it names.
struct HeaderLine {
  const Byte* first;
  const Byte* text_end;
  Section section;
};

// The next header line starting at or after `from` (a line start); {end, end} when there is none.
// Only lines beginning with "[" can be headers, so the search jumps from one "[" to the next.
HeaderLine next_header(const Byte* input_start, const Byte* from, const Byte* end) {
  for (const Byte* p = from; p < end;) {
    const void* hit = std::memchr(p, '[', static_cast<std::size_t>(end - p));
    if (!hit) break;
    const Byte* bracket = static_cast<const Byte*>(hit);
    p = bracket + 1;
    if (bracket != input_start && !is_line_end(bracket[-1])) continue;
    const Byte* text_end = find_line_end(bracket, end);
    if (is_header_line(bracket, text_end)) {
      const std::string_view text(reinterpret_cast<const char*>(bracket),
                                  static_cast<std::size_t>(text_end - bracket));
      return {bracket, text_end, section_named(text)};
    }
    p = text_end;
  }
  return {end, end, Section::None};
}

// Judges ranges of one input's lines by parsing them again, each after its section's header, in a
// scratch buffer and arrays reused from one call to the next, and hands each line that counts to
// the visitor.
class LineJudge {
 public:
  using Visit = std::function<bool(const ReportedLine&)>;

  LineJudge(const Engine& engine, const BeatmapView& map, const ReportOptions& report,
            const Visit& visit)
      : parse_(engine.descriptor().parse),
        backend_(engine.backend()),
        defaults_(map.parsed_with().defaults),
        report_(report),
        visit_(visit),
        line_cursor_(map.input().data()),
        still_to_find_{report.rejected ? map->ErrorCount : 0,
                       report.unhandled ? map->UnhandledEventCount : 0} {
    // Sections are parsed without their preamble: the version comes from the whole parse.
    defaults_.FormatVersion = map->FormatVersion;
  }

  bool done() const {
    return stopped_ || (still_to_find_.errors == 0 && still_to_find_.unhandled == 0);
  }

  // The lines [first, last) of one parsed section; `first` is a line start.
  void judge_section(Section section, const Byte* first, const Byte* last) {
    section_ = section;
    while (first < last && !done()) {
      const Byte* chunk_end = static_cast<std::size_t>(last - first) <= kChunkBytes
                                  ? last
                                  : line_start_near(first, last, first + kChunkBytes);
      bisect(first, chunk_end, parse_range(first, chunk_end));
      first = chunk_end;
    }
  }

 private:
  uint64_t wanted(const Tally& t) const {
    return (report_.rejected ? t.errors : 0) + (report_.unhandled ? t.unhandled : 0);
  }

  // The range after its section's header, parsed into arrays with room for whatever the scratch
  // input can give (so that no element finds its array full, which would count as an error of
  // its own). The arrays are laid out as a Parser's are, by the input's length: memory of which
  // only the pages written are backed, the same pages from one range to the next.
  Tally parse_range(const Byte* first, const Byte* last) {
    const std::string_view header = section_header(section_);
    scratch_.clear();
    scratch_.insert(scratch_.end(), header.begin(), header.end());
    scratch_.push_back('\n');
    scratch_.insert(scratch_.end(), first, last);
    Beatmap r;
    arrays_.prepare(scratch_, defaults_, backend_, r);
    parse_(scratch_.data(), scratch_.size(), &r, section_flag(section_), 0);
    return {r.ErrorCount, r.UnhandledEventCount};
  }

  // [first, last) counts `known`: halves it while that finds the lines faster than judging each.
  // The second half's count is what the first half leaves of `known`.
  void bisect(const Byte* first, const Byte* last, Tally known) {
    const uint64_t wanted_here = wanted(known);
    if (wanted_here == 0 || done()) return;
    const uint64_t lines = count_terminators(first, last) + !is_line_end(last[-1]);
    const Byte* middle = line_start_near(first, last, first + (last - first) / 2);
    if (lines <= kFewLines || wanted_here * kDenseRatio >= lines || middle == last) {
      judge_each_line(first, last);
      return;
    }
    const Tally left = parse_range(first, middle);
    const Tally right{known.errors - std::min(known.errors, left.errors),
                      known.unhandled - std::min(known.unhandled, left.unhandled)};
    bisect(first, middle, left);
    bisect(middle, last, right);
  }

  void judge_each_line(const Byte* first, const Byte* last) {
    for (const Byte* line = first; line < last && !done();) {
      const Byte* text_end = find_line_end(line, last);
      if (text_end > line) report(line, text_end, parse_range(line, text_end));
      line = next_line_start(text_end, last);
    }
  }

  void report(const Byte* first, const Byte* last, Tally measured) {
    if (wanted(measured) == 0) return;
    line_number_ += count_terminators(line_cursor_, first);
    line_cursor_ = first;
    const std::string_view text(reinterpret_cast<const char*>(first),
                                static_cast<std::size_t>(last - first));
    const std::string_view header = section_header(section_);
    if (report_.rejected && measured.errors) {
      still_to_find_.errors -= std::min(still_to_find_.errors, measured.errors);
      if (!visit_({line_number_, header, LineVerdict::Rejected, measured.errors, text})) {
        stopped_ = true;
        return;
      }
    }
    if (report_.unhandled && measured.unhandled) {
      still_to_find_.unhandled -= std::min(still_to_find_.unhandled, measured.unhandled);
      if (!visit_({line_number_, header, LineVerdict::Unhandled, measured.unhandled, text}))
        stopped_ = true;
    }
  }

  ParseFunction parse_;
  Backend backend_;
  Beatmap defaults_;
  ReportOptions report_;
  const Visit& visit_;
  bool stopped_ = false;  // the visitor asked for no more
  // Line numbers are counted as the search moves forward: up to the last reported line, once.
  const Byte* line_cursor_;
  uint64_t line_number_ = 1;
  Tally still_to_find_;
  Section section_ = Section::None;
  std::vector<Byte> scratch_;
  ScratchArrays arrays_;
};

}  // namespace

void reported_lines(const Engine& engine, const BeatmapView& map, const ReportOptions& report,
                    const std::function<bool(const ReportedLine&)>& visit) {
  LineJudge judge(engine, map, report, visit);
  if (judge.done()) return;
  const std::span<const unsigned char> input = map.input();
  const Byte* const end = input.data() + input.size();
  const Byte* const start = skip_byte_order_mark(input.data(), end);
  SectionDispatch dispatch(map.parsed_with().flags);
  HeaderLine header = next_header(start, start, end);
  while (header.first < end && !dispatch.stopped() && !judge.done()) {
    const Section parsed = dispatch.enter(header.section);
    const Byte* content = next_line_start(header.text_end, end);
    const HeaderLine next = next_header(start, content, end);
    if (parsed != Section::None) judge.judge_section(parsed, content, next.first);
    header = next;
  }
}

std::vector<ReportedLine> reported_lines(const Engine& engine, const BeatmapView& map,
                                         const ReportOptions& report) {
  std::vector<ReportedLine> out;
  reported_lines(engine, map, report, [&out](const ReportedLine& line) {
    out.push_back(line);
    return true;
  });
  return out;
}

}  // namespace tarn
