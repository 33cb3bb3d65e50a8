// tarn: dump, check and scan beatmaps with the Tarn engine.
#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "commands.hpp"
#include "common.hpp"
#include "shrunk_inputs.hpp"

// Declares the options of all subcommands, parses the command line once, then turns the raw option
// texts into typed settings and runs the chosen subcommand, whose result becomes the exit status.
int main(int argc, char** argv) {
  using namespace tarn::tool;
  CLI::App app{"tarn: parse .osu beatmaps with the Tarn engine"};
  // Exactly one subcommand must be given, so a bare call ends as a parse error.
  app.require_subcommand(1);
  app.set_version_flag("--version", "tarn 0.1.0");
  app.footer(
      "Exit status: 2 on unreadable input; otherwise check and scan exit 1 when some line was\n"
      "rejected and 0 when none was, and dump exits 0 (its record counts rejected lines in\n"
      "ErrorCount).\n"
      "The AVX2 engine build is used when the processor supports it; --scalar forces the scalar "
      "build.\nTARN_ENGINE_DIR names the directory holding the engine libraries.");

  // The options below are bound to these variables by reference and filled during the parse, so
  // the variables must stay alive until then and hold nothing but defaults before it.
  DumpOptions dump;
  // Kept as text and decoded after the parse, inside the block that reports invalid arguments.
  std::string sections;
  CLI::App* dump_cmd = app.add_subcommand("dump", "Print the whole parsed record as JSON");
  dump_cmd->add_option("file", dump.file, "Beatmap file (- for standard input)")->required();
  dump_cmd->add_option("--sections", sections,
                       "Sections to parse, comma-separated: " + section_names_help());
  dump_cmd->add_flag("--scalar", dump.scalar, "Use the scalar engine build");
  dump_cmd->add_flag("--derived", dump.derived,
                     "Add \"Derived\": per hit object, the timing point, beat length, slider "
                     "velocity, slide duration, end time, combo number and colour in effect");
  dump_cmd->add_flag("--geometry", dump.geometry,
                     "Add \"Geometry\": per hit object, its end position, and for sliders the "
                     "path as drawn and the head, tick, repeat and tail events");
  bool compact = false;
  dump_cmd->add_flag("--compact", compact, "One line of JSON instead of indented output");

  CheckOptions check;
  CLI::App* check_cmd =
      app.add_subcommand("check", "Report counts and every rejected line of each file");
  check_cmd
      ->add_option("files", check.files, "Beatmap files, and directories to search for .osu files")
      ->required();
  check_cmd->add_flag("--unhandled", check.unhandled, "Also list event lines the engine skips");
  check_cmd->add_flag("-q,--quiet", check.quiet, "Only list lines, no per-file summary");
  check_cmd->add_flag("--scalar", check.scalar, "Use the scalar engine build");
  check_cmd->add_flag("--json", check.json,
                      "One JSON object per file (path, counts, reported lines) on its own line");
  check_cmd->add_option("-j,--jobs", check.jobs, "Worker threads (default: every core)");
  // The switch is negative while the option structure holds a positive progress field, so it is
  // collected here and inverted before the run.
  bool check_no_progress = false;
  check_cmd->add_flag("--no-progress", check_no_progress, "No progress bar on a terminal");

  ScanOptions scan;
  std::string shard;
  bool no_progress = false;
  CLI::App* scan_cmd =
      app.add_subcommand("scan", "Parse every .osu file under a directory on all cores");
  scan_cmd->add_option("directory", scan.directory, "Directory to search recursively")->required();
  scan_cmd->add_option("--jsonl", scan.jsonl, "Write one JSON line per file to this file");
  scan_cmd->add_option("--shard", shard,
                       "I/N: take only the I-th of N shares of the files (1 <= I <= N), chosen "
                       "by a hash of each relative path");
  scan_cmd->add_option("-j,--jobs", scan.jobs, "Worker threads (default: every core)");
  scan_cmd->add_flag("--no-progress", no_progress, "No progress output");
  scan_cmd->add_flag("--scalar", scan.scalar, "Use the scalar engine build");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version requests arrive here as exceptions too. CLI11 prints their text and returns
    // 0, which is kept; its various error codes are all folded into Unreadable, so that a usage
    // error is not mistaken for the status 1 of rejected lines.
    const int code = app.exit(e);
    return code == 0 ? 0 : Unreadable;
  }

  // Installed before a subcommand opens its first file, so the handler is in place for each
  // mapping.
  report_shrunk_inputs_cleanly();
  try {
    // A subcommand converts to true when it was named on the command line.
    if (*dump_cmd) {
      // Without --sections the flags keep the default of the options structure.
      if (!sections.empty())
        dump.flags = parse_section_names(sections) | tarn::ContinuePastUnknownSections;
      // A negative indent makes the JSON library print everything on one line.
      if (compact) dump.indent = -1;
      // Standard input is given a path, so the dump needs no separate case for it.
      if (dump.file == "-") dump.file = "/dev/stdin";
      return run_dump(dump);
    }
    if (*check_cmd) {
      check.progress = !check_no_progress;
      return run_check(check);
    }
    if (*scan_cmd) {
      if (!shard.empty()) {
        unsigned i = 0, n = 0;
        char slash = 0;
        std::istringstream in(shard);
        if (!(in >> i >> slash >> n) || slash != '/' || n == 0 || i == 0 || i > n || !in.eof())
          throw std::invalid_argument("--shard takes I/N with 1 <= I <= N, e.g. 2/8; got \"" +
                                      shard + "\"");
        // Shares are counted from 1 on the command line and from 0 inside: "2/8" becomes index 1
        // of 8.
        scan.shard_index = i - 1;
        scan.shard_count = n;
      }
      scan.progress = !no_progress;
      return run_scan(scan);
    }
  } catch (const std::invalid_argument& e) {
    // Covers bad option values found after the parse, such as a malformed shard, with the same
    // status as unreadable input.
    std::cerr << "tarn: " << e.what() << "\n";
    return Unreadable;
  }
  // A fallback only, since the parse already insists on one of the three subcommands handled
  // above.
  return Unreadable;
}
