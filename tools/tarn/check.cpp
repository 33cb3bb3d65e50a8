// tarn check: counts per file, and the lines the engine rejected. The engine only counts
// rejections; since every rejection rule is local to one line, each line of a parsed section is
// parsed again on its own, under the file's format version, to see whether it is rejected.
#include <iostream>
#include <string>

#include "commands.hpp"
#include "common.hpp"
#include "json_text.hpp"
#include "record_json.hpp"

namespace tarn::tool {
namespace {

// Follows the driver's decisions at each header line: parse, skip, or stop for good.
class SectionDispatch {
 public:
  explicit SectionDispatch(ParseFlags flags)
      : flags_(flags), remaining_(flags & ParseAllSections) {}

  // At a header line; returns the section whose lines are now parsed (None: not parsed).
  Section enter(Section named) {
    if (stopped_) return Section::None;
    const uint64_t bit = section_flag(named);
    if (named == Section::None) {
      if (!(flags_ & ContinuePastUnknownSections) && remaining_ == 0) stopped_ = true;
      return Section::None;
    }
    if (!(flags_ & bit)) {
      if (remaining_ == 0) stopped_ = true;
      return Section::None;
    }
    remaining_ &= ~bit;
    return named;
  }

 private:
  ParseFlags flags_;
  uint64_t remaining_;
  bool stopped_ = false;
};

struct LineVerdict {
  uint32_t errors = 0;
  uint32_t unhandled = 0;
};

LineVerdict judge_line(const Engine& engine, int32_t version, Section section,
                       std::string_view line) {
  std::string text = "osu file format v" + std::to_string(version) + "\n";
  text += section_header(section);
  text += "\n";
  text += line;
  ParseOptions options;
  options.flags = section_flag(section);
  const ParsedBeatmap one = engine.parse_borrowed(std::string_view(text), options);
  return {one->ErrorCount, one->UnhandledEventCount};
}

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int run_check(const CheckOptions& options) {
  std::optional<Engine> engine = load_engine(options.scalar);
  if (!engine) return Unreadable;
  int status = Clean;
  const ParseOptions parse;
  for (const std::filesystem::path& path : options.files) {
    std::optional<Buffer> input = read_input(path);
    if (!input) {
      status = Unreadable;
      continue;
    }
    const ParsedBeatmap map = engine->parse(std::move(*input), parse);
    warn_if_not_beatmap(path, map.survey(), parse.defaults.FormatVersion);
    const RecordFields& b = map.record();
    const std::string name = path.string();

    uint64_t rejected = 0, unhandled = 0;
    SectionDispatch dispatch(parse.flags);
    Section current = Section::None;
    for_each_line(map.input(), [&](const Line& line) {
      if (line.header) {
        current = dispatch.enter(line.section);
        return;
      }
      if (current == Section::None) return;
      const LineVerdict v = judge_line(*engine, b.FormatVersion, current, line.text);
      const std::string where = name + ":" + std::to_string(line.number) + ": ";
      const std::string section(section_header(current));
      if (v.errors) {
        rejected += v.errors;
        std::cout << where << "rejected in " << section << ": " << printable(line.text) << "\n";
      }
      if (v.unhandled) {
        unhandled += v.unhandled;
        if (options.unhandled)
          std::cout << where << "unhandled in " << section << ": " << printable(line.text) << "\n";
      }
    });

    if (!options.quiet) {
      const KindCounts kinds = count_kinds(map);
      std::cout << name << ": format v" << b.FormatVersion << ", "
                << plural(map.hit_objects().size(), "hit object", "hit objects") << " ("
                << kinds.circles << " circles, " << kinds.sliders << " sliders, " << kinds.spinners
                << " spinners, " << kinds.holds << " holds), "
                << plural(map.timing_points().size(), "timing point", "timing points") << ", "
                << plural(map.breaks().size(), "break", "breaks") << ", "
                << plural(map.combo_colours().size(), "combo colour", "combo colours") << "; "
                << plural(b.ErrorCount, "rejected line", "rejected lines") << ", "
                << plural(b.UnhandledEventCount, "unhandled event", "unhandled events") << "\n";
    }
    // Every rejection is local to a line, so the two tallies agree; say so if they ever do not.
    if (rejected != b.ErrorCount || unhandled != b.UnhandledEventCount)
      std::cerr << "tarn: note: " << name << ": the whole-file counts (" << b.ErrorCount
                << " rejected, " << b.UnhandledEventCount
                << " unhandled) differ from the line-by-line counts (" << rejected << ", "
                << unhandled << ")\n";
    if (b.ErrorCount != 0 && status == Clean) status = Rejected;
  }
  return status;
}

}  // namespace tarn::tool
