// tarn scan: parses every beatmap under a directory on all cores.
//
// Workers take files in turn (ordered_pool.hpp); the main thread is one of them, and between its
// files shows progress and writes results in file order (sorted relative paths), so the output
// does not depend on the thread timing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "beatmap_files.hpp"
#include "commands.hpp"
#include "common.hpp"
#include "json_text.hpp"
#include "ordered_pool.hpp"

namespace tarn::tool {
namespace fs = std::filesystem;
namespace {

struct FileResult {
  bool readable = false;
  std::string error;
  uint64_t bytes = 0;
  bool looks_like_beatmap = true;
  KindCounts kinds;
  uint64_t timing_points = 0;
  uint64_t rejected = 0;
  uint64_t unhandled = 0;
  double parse_seconds = 0;
  std::string jsonl;  // the file's line, when asked for
};

// FNV-1a 64 of the relative path: the same file lands in the same shard on every machine.
uint64_t path_hash(const std::string& relative) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : relative) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The file's JSON line: its path, then what was parsed or why it could not be read.
std::string jsonl_line(const std::string& relative, const FileResult& r, const Summary* summary) {
  Json line = Json::object();
  line["path"] = json_text(relative);
  if (summary) {
    const auto into = [](Json& j) {
      return [&j](const char* name, const auto& v) { j[name] = json_value(v); };
    };
    visit_summary_file(*summary, into(line));
    Json metadata = Json::object(), counts = Json::object();
    visit_summary_metadata(*summary, into(metadata));
    visit_summary_counts(*summary, into(counts));
    line["metadata"] = std::move(metadata);
    line["counts"] = std::move(counts);
  } else {
    line["error"] = json_text(r.error);
  }
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One Parser per worker: the file's bytes and the arrays go where the previous file's were, so
// neither a sizing pass nor fresh pages are paid per file.
void analyse(Parser& parser, const fs::path& file, const std::string& relative, bool want_jsonl,
             FileResult& r) {
  try {
    const auto start = std::chrono::steady_clock::now();
    const BeatmapView map = parser.parse_file(file);
    r.parse_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Summary summary = summarize(map);
    r.bytes = summary.bytes;
    r.readable = true;
    r.looks_like_beatmap = summary.beatmap;
    r.kinds = summary.kinds;
    r.timing_points = summary.timing_points;
    r.rejected = summary.error_count;
    r.unhandled = summary.unhandled_event_count;
    if (want_jsonl) r.jsonl = jsonl_line(relative, r, &summary);
  } catch (const std::exception& e) {
    r.readable = false;
    r.error = e.what();
    if (want_jsonl) r.jsonl = jsonl_line(relative, r, nullptr);
  }
}

// What the scan says about one file on standard error, if anything, as one piece.
std::string file_messages(const std::string& name, const FileResult& r) {
  if (!r.readable) return "tarn: " + r.error + "\n";
  std::string text;
  if (!r.looks_like_beatmap) text += not_a_beatmap_warning(name, r.bytes == 0);
  if (r.rejected)
    text += name + ": " + std::to_string(r.rejected) + " rejected line" +
            (r.rejected == 1 ? "" : "s") + " (tarn check shows them)\n";
  return text;
}

std::string human_bytes(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int u = 0;
  while (bytes >= 1024 && u < 4) bytes /= 1024, ++u;
  char text[32];
  std::snprintf(text, sizeof text, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
  return text;
}

}  // namespace

int run_scan(const ScanOptions& options) {
  std::error_code ec;
  if (!fs::exists(options.directory, ec)) {
    std::cerr << "tarn: " << options.directory.string() << ": no such directory\n";
    return Unreadable;
  }
  if (!fs::is_directory(options.directory, ec)) {
    std::cerr << "tarn: " << options.directory.string()
              << ": is a file, not a directory (use tarn check or tarn dump for one file)\n";
    return Unreadable;
  }
  std::optional<Engine> engine = load_engine(options.scalar);
  if (!engine) return Unreadable;

  // Collect, sort, shard.
  std::vector<std::pair<std::string, fs::path>> files;
  int status = Clean;
  fs::recursive_directory_iterator it(options.directory,
                                      fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec) || !is_beatmap_name(it->path())) continue;
    std::string relative = it->path().lexically_relative(options.directory).generic_string();
    if (options.shard_count > 1 && path_hash(relative) % options.shard_count != options.shard_index)
      continue;
    files.emplace_back(std::move(relative), it->path());
  }
  if (ec) {
    std::cerr << "tarn: " << options.directory.string() << ": " << ec.message() << "\n";
    status = Unreadable;
  }
  std::sort(files.begin(), files.end());

  std::ofstream jsonl;
  if (!options.jsonl.empty()) {
    jsonl.open(options.jsonl, std::ios::binary | std::ios::trunc);
    if (!jsonl) {
      std::cerr << "tarn: " << options.jsonl.string() << ": cannot write\n";
      return Unreadable;
    }
  }

  const unsigned jobs = worker_count(options.jobs, files.size());
  const bool want_jsonl = jsonl.is_open();
  // JSON lines to a terminal (--jsonl /dev/stdout) share it with the progress bar: each goes out
  // whole, with the bar cleared.
  std::error_code type_ec;
  const bool jsonl_on_terminal = want_jsonl && fs::is_character_file(options.jsonl, type_ec);
  const auto start = std::chrono::steady_clock::now();
  std::vector<Parser> parsers;  // memory each worker keeps from file to file
  parsers.reserve(jobs);
  for (unsigned w = 0; w < jobs; ++w) parsers.emplace_back(*engine);

  // Report in file order as results arrive.
  ProgressBar progress(files.size(), options.progress, "scanned");
  FileResult total;
  uint64_t files_rejected = 0, files_unreadable = 0, files_not_beatmaps = 0;
  run_in_order<FileResult>(
      files.size(), jobs, progress,
      [&](std::size_t i, unsigned worker) {
        FileResult r;
        analyse(parsers[worker], files[i].second, files[i].first, want_jsonl, r);
        return r;
      },
      [&](std::size_t i, FileResult& r) {
        // One write per file: standard error is unbuffered.
        const std::string messages = file_messages(files[i].first, r);
        if (!messages.empty()) {
          progress.clear();
          std::cerr << messages;
        }
        files_unreadable += !r.readable;
        files_not_beatmaps += r.readable && !r.looks_like_beatmap;
        files_rejected += r.readable && r.rejected;
        total.bytes += r.bytes;
        total.kinds.circles += r.kinds.circles;
        total.kinds.sliders += r.kinds.sliders;
        total.kinds.spinners += r.kinds.spinners;
        total.kinds.holds += r.kinds.holds;
        total.timing_points += r.timing_points;
        total.rejected += r.rejected;
        total.unhandled += r.unhandled;
        total.parse_seconds += r.parse_seconds;
        if (jsonl_on_terminal) {
          progress.clear();
          jsonl << r.jsonl << '\n' << std::flush;
        } else if (want_jsonl) {
          jsonl << r.jsonl << '\n';
        }
      });
  progress.finish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const uint64_t objects =
      total.kinds.circles + total.kinds.sliders + total.kinds.spinners + total.kinds.holds;
  std::printf("files: %zu (%s) on %u thread%s in %.3f s\n", files.size(),
              human_bytes(static_cast<double>(total.bytes)).c_str(), jobs, jobs == 1 ? "" : "s",
              seconds);
  std::printf("engine: %s (%s)\n", std::string(to_string(engine->backend())).c_str(),
              engine->path().c_str());
  if (options.shard_count > 1)
    std::printf("shard: %u/%u\n", options.shard_index + 1, options.shard_count);
  std::printf("throughput: %s/s overall, %s/s reading and parsing per thread\n",
              human_bytes(seconds > 0 ? total.bytes / seconds : 0).c_str(),
              human_bytes(total.parse_seconds > 0 ? total.bytes / total.parse_seconds : 0).c_str());
  std::printf("hit objects: %llu (%llu circles, %llu sliders, %llu spinners, %llu holds)\n",
              static_cast<unsigned long long>(objects),
              static_cast<unsigned long long>(total.kinds.circles),
              static_cast<unsigned long long>(total.kinds.sliders),
              static_cast<unsigned long long>(total.kinds.spinners),
              static_cast<unsigned long long>(total.kinds.holds));
  std::printf("timing points: %llu\n", static_cast<unsigned long long>(total.timing_points));
  std::printf("files with rejected lines: %llu (%llu lines)\n",
              static_cast<unsigned long long>(files_rejected),
              static_cast<unsigned long long>(total.rejected));
  std::printf("unhandled events: %llu\n", static_cast<unsigned long long>(total.unhandled));
  if (files_not_beatmaps)
    std::printf("files that are not beatmaps: %llu\n",
                static_cast<unsigned long long>(files_not_beatmaps));
  if (files_unreadable)
    std::printf("unreadable files: %llu\n", static_cast<unsigned long long>(files_unreadable));

  if (files_unreadable) status = Unreadable;
  if (status == Clean && files_rejected) status = Rejected;
  return status;
}

}  // namespace tarn::tool
