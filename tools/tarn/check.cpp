// tarn check: counts per file, and the lines the engine rejected (tarn::reported_lines).
#include <iostream>
#include <string>

#include "commands.hpp"
#include "common.hpp"
#include "json_text.hpp"
#include "record_json.hpp"

namespace tarn::tool {
namespace {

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
    const Beatmap& b = map.record();
    const std::string name = path.string();

    uint64_t rejected = 0, unhandled = 0;
    for (const ReportedLine& line : reported_lines(*engine, map, parse)) {
      const bool is_rejected = line.verdict == LineVerdict::Rejected;
      (is_rejected ? rejected : unhandled) += line.count;
      if (!is_rejected && !options.unhandled) continue;
      std::cout << name << ":" << line.number << ": "
                << (is_rejected ? "rejected in " : "unhandled in ") << line.section << ": "
                << printable(line.text) << "\n";
    }

    if (!options.quiet) {
      const KindCounts kinds = count_kinds(map);
      std::cout << name << ": format v" << b.FormatVersion << ", "
                << plural(b.HitObjects.count, "hit object", "hit objects") << " (" << kinds.circles
                << " circles, " << kinds.sliders << " sliders, " << kinds.spinners << " spinners, "
                << kinds.holds << " holds), "
                << plural(b.TimingPoints.count, "timing point", "timing points") << ", "
                << plural(b.Breaks.count, "break", "breaks") << ", "
                << plural(b.ComboColours.count, "combo colour", "combo colours") << "; "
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
