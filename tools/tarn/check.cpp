// tarn check: counts per file, and the lines the engine rejected (tarn::reported_lines), for any
// number of files and directories, on several cores, as text or as JSON.
//
// With one worker every file's output is written as it is found; with several, each file's output
// is gathered by its worker and written in the order the files were given.
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "beatmap_files.hpp"
#include "check_json.hpp"
#include "commands.hpp"
#include "common.hpp"
#include "json_text.hpp"
#include "ordered_pool.hpp"

namespace tarn::tool {
namespace {

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void write_summary(std::ostream& out, const std::string& name, const BeatmapView& map,
                   const KindCounts& kinds) {
  const RecordFields& b = map.record();
  out << name << ": format v" << b.FormatVersion << ", "
      << plural(map.hit_objects().size(), "hit object", "hit objects") << " ("
      << plural(kinds.circles, "circle", "circles") << ", "
      << plural(kinds.sliders, "slider", "sliders") << ", "
      << plural(kinds.spinners, "spinner", "spinners") << ", "
      << plural(kinds.holds, "hold", "holds") << "), "
      << plural(map.timing_points().size(), "timing point", "timing points") << ", "
      << plural(map.breaks().size(), "break", "breaks") << ", "
      << plural(map.combo_colours().size(), "combo colour", "combo colours") << "; "
      << plural(b.ErrorCount, "rejected line", "rejected lines") << ", "
      << plural(b.UnhandledEventCount, "unhandled event", "unhandled events") << "\n";
}

int report_unreadable(const std::string& name, const std::string& why, const CheckOptions& options,
                      std::ostream& out, std::ostream& err) {
  err << "tarn: " << why << "\n";
  if (options.json) write_check_json_error(out, name, why);
  return Unreadable;
}

// Checks one file, writing its report to out and its messages to err; returns its status. Each
// reported line is written as it is found (with one worker, straight to standard output), so a
// file of millions of storyboard lines costs no more memory than one.
int check_file(const Engine& engine, const std::filesystem::path& path, const CheckOptions& options,
               Parser& parser, std::ostream& out, std::ostream& err) {
  const std::string name = path.string();
  const ParseOptions parse;
  std::optional<Buffer> standard_input;  // the bytes of "-", alive as long as the view
  std::optional<BeatmapView> parsed;
  try {
    if (path == kStandardInput) {
      standard_input = read_standard_input();
      parsed.emplace(parser.parse(standard_input->bytes(), parse));
    } else {
      parsed.emplace(parser.parse_file(path, parse));
    }
  } catch (const Error& e) {
    return report_unreadable(name, e.what(), options, out, err);
  }
  const BeatmapView& map = *parsed;
  err << preamble_message(name, map.input(), parse.defaults.FormatVersion);
  const RecordFields& b = map.record();

  uint64_t rejected = 0, unhandled = 0;
  std::optional<CheckJsonWriter> json;
  if (options.json) json.emplace(out, name, map);
  reported_lines(
      engine, map, {.rejected = true, .unhandled = options.unhandled},
      [&](const ReportedLine& line) {
        (line.verdict == LineVerdict::Rejected ? rejected : unhandled) += line.count;
        if (json) {
          json->line(line);
        } else {
          out << name << ":" << line.number << ": "
              << (line.verdict == LineVerdict::Rejected ? "rejected in " : "unhandled in ")
              << line.section << ": " << printable(line.text) << "\n";
        }
        return true;
      });
  if (json)
    json->finish();
  else if (!options.quiet)
    write_summary(out, name, map, count_kinds(map.hit_objects()));
  // Every rejection is local to a line, so the two tallies agree; say so if they ever do not.
  if (rejected != b.ErrorCount || (options.unhandled && unhandled != b.UnhandledEventCount)) {
    err << "tarn: note: " << name << ": the whole-file counts (" << b.ErrorCount << " rejected";
    if (options.unhandled) err << ", " << b.UnhandledEventCount << " unhandled";
    err << ") differ from the line-by-line counts (" << rejected;
    if (options.unhandled) err << ", " << unhandled;
    err << ")\n";
  }
  return b.ErrorCount != 0 ? Rejected : Clean;
}

struct FileOutcome {
  int status = Clean;
  std::string out, err;
};

int worse(int a, int b) {
  if (a == Unreadable || b == Unreadable) return Unreadable;
  return a == Rejected || b == Rejected ? Rejected : Clean;
}

}  // namespace

int run_check(const CheckOptions& options) {
  std::optional<Engine> engine = load_engine(options.scalar);
  if (!engine) return Unreadable;
  const std::vector<BatchFile> files = collect_beatmaps(options.files);
  int status = Clean;
  const unsigned workers = worker_count(options.jobs, files.size());
  std::vector<Parser> parsers;  // memory each worker keeps from file to file
  parsers.reserve(workers);
  for (unsigned w = 0; w < workers; ++w) parsers.emplace_back(*engine);
  ProgressBar progress(files.size(), options.progress);
  auto check = [&](std::size_t i, unsigned worker, std::ostream& out, std::ostream& err) {
    const BatchFile& file = files[i];
    if (!file.problem.empty())
      return report_unreadable(file.path.string(), file.problem, options, out, err);
    return check_file(*engine, file.path, options, parsers[worker], out, err);
  };

  if (workers == 1) {
    // Written as found, so that a file with a great many reported lines is never held whole.
    run_in_order<int>(
        files.size(), 1, progress,
        [&](std::size_t i, unsigned) {
          progress.clear();
          return check(i, 0, std::cout, std::cerr);
        },
        [&](std::size_t, int& file_status) { status = worse(status, file_status); });
  } else {
    run_in_order<FileOutcome>(
        files.size(), workers, progress,
        [&](std::size_t i, unsigned worker) {
          std::ostringstream out, err;
          FileOutcome r;
          r.status = check(i, worker, out, err);
          r.out = std::move(out).str();
          r.err = std::move(err).str();
          return r;
        },
        [&](std::size_t, FileOutcome& r) {
          progress.clear();
          std::cerr << r.err << std::flush;
          std::cout << r.out << std::flush;
          status = worse(status, r.status);
        });
  }
  progress.finish();
  return status;
}

}  // namespace tarn::tool
