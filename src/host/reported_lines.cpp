#include "tarn/reported_lines.hpp"

#include <string>

#include "text/lines.h"

namespace tarn {
namespace {

struct Tally {
  uint32_t errors = 0;
  uint32_t unhandled = 0;
};

// Parses one line alone, in its section, under the file's format version.
Tally judge_line(const Engine& engine, int32_t version, Section section, std::string_view line,
                 std::string& scratch) {
  scratch = "osu file format v" + std::to_string(version) + "\n";
  scratch += section_header(section);
  scratch += "\n";
  scratch += line;
  ParseOptions options;
  options.flags = section_flag(section);
  const ParsedBeatmap one = engine.parse(std::string_view(scratch), options);
  return {one->ErrorCount, one->UnhandledEventCount};
}

}  // namespace

std::vector<ReportedLine> reported_lines(const Engine& engine, const ParsedBeatmap& map,
                                         const ParseOptions& parsed_with) {
  std::vector<ReportedLine> out;
  if (map->ErrorCount == 0 && map->UnhandledEventCount == 0) return out;
  SectionDispatch dispatch(parsed_with.flags);
  Section current = Section::None;
  std::string scratch;
  for_each_line(map.input(), [&](const Line& line) {
    if (line.header) {
      current = dispatch.enter(line.section);
      return;
    }
    if (current == Section::None) return;
    const Tally t = judge_line(engine, map->FormatVersion, current, line.text, scratch);
    if (t.errors)
      out.push_back(
          {line.number, section_header(current), LineVerdict::Rejected, t.errors, line.text});
    if (t.unhandled)
      out.push_back(
          {line.number, section_header(current), LineVerdict::Unhandled, t.unhandled, line.text});
  });
  return out;
}

}  // namespace tarn
