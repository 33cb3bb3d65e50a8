/*
 * Expands command-line arguments into a flat list of files, chooses how many workers to use and
 * shows progress on standard error. A path that is not a directory passes straight through, while
 * a directory is walked, filtered by extension and sorted, with trouble recorded as an entry
 * instead of thrown. The progress display settles in its constructor on a redrawn bar, plain lines
 * or silence, and each update follows that choice. Other terminal output needs a clear first, or
 * it lands on the bar's line.
 */
#include "file_batch.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace tarn::tool {
namespace fs = std::filesystem;
bool is_beatmap_name(const fs::path& path) {
  std::string ext = path.extension().string();
  // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".osu";
}

std::vector<BatchFile> collect_beatmaps(const std::vector<fs::path>& arguments) {
  std::vector<BatchFile> files;
  for (const fs::path& argument : arguments) {
    std::error_code ec;
    if (!fs::is_directory(argument, ec)) {
      files.push_back({argument, {}});
      continue;
    }
    std::vector<std::pair<std::string, fs::path>> found;
    fs::recursive_directory_iterator it(argument, fs::directory_options::skip_permission_denied,
                                        ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // Kept apart from the walk's error code, so one entry whose type cannot be read is skipped
      // without ending the loop.
      std::error_code type_ec;
      if (it->is_regular_file(type_ec) && is_beatmap_name(it->path()))
        found.emplace_back(it->path().lexically_relative(argument).generic_string(), it->path());
    }
    std::sort(found.begin(), found.end());
    for (auto& [relative, path] : found) files.push_back({std::move(path), {}});
    // A walk that breaks off still contributes the files found so far, followed by the problem
    // entry.
    if (ec)
      files.push_back({argument, argument.string() + ": " + ec.message()});
    else if (found.empty())
      files.push_back({argument, argument.string() + ": no .osu file under this directory"});
  }
  return files;
}

unsigned worker_count(unsigned jobs, std::size_t files) {
  // The core count may be reported as 0, hence the floor of 1. Eight jobs for three files give 3
  // workers, and no files still give 1.
  const unsigned wanted = jobs ? jobs : std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(wanted, files)));
}

// The terminal test makes the bar and the plain lines exclude each other. Requiring a total above
// 0 also keeps the divisions in update from dividing by zero.
ProgressBar::ProgressBar(std::size_t total, bool enabled, const char* plain_verb)
    : total_(total),
      enabled_(enabled && total > 1 && ::isatty(STDERR_FILENO)),
      plain_verb_(enabled && total > 0 && !::isatty(STDERR_FILENO) ? plain_verb : nullptr) {}

void ProgressBar::update(std::size_t done) {
  if (plain_verb_) {
    // With 25 files, 2 done is still tenth 0 and prints nothing; 3 done is tenth 1 and prints 12%.
    const std::size_t tenth = done * 10 / total_;
    if (tenth > last_tenth_ || (done == total_ && !plain_finished_)) {
      last_tenth_ = tenth;
      plain_finished_ = done == total_;
      std::fprintf(stderr, "%s %zu/%zu files (%zu%%)\n", plain_verb_, done, total_,
                   done * 100 / total_);
    }
    return;
  }
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first draw after a clear and the final count skip the time limit.
  if (shown_ && done != total_ && now - drawn_at_ < kRedrawEvery) return;
  drawn_at_ = now;
  const int width = 40;
  const int filled = static_cast<int>(width * done / total_);
  std::fprintf(stderr, "\r[%s%s] %zu/%zu files", std::string(filled, '#').c_str(),
               std::string(width - filled, '.').c_str(), done, total_);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressBar::clear() {
  if (!shown_) return;
  std::fprintf(stderr, "\r%*s\r", 70, "");
  std::fflush(stderr);
  shown_ = false;
}

void ProgressBar::finish() { clear(); }

}  // namespace tarn::tool
