/*
 * Reports a batch's progress on standard error in one of two modes, or not at all. The constructor
 * picks the mode once, and update() and clear() follow it. Both modes need a non-zero total, so
 * the divisions in update() never see zero.
 */
#include "progress_bar.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace tarn::tool {

ProgressBar::ProgressBar(std::size_t total, bool enabled, const char* plain_verb)
    : total_(total),
      enabled_(enabled && total > 1 && ::isatty(STDERR_FILENO)),
      plain_verb_(enabled && total > 0 && !::isatty(STDERR_FILENO) ? plain_verb : nullptr) {}

void ProgressBar::update(std::size_t done) {
  if (plain_verb_) {
    // With 25 files, done = 3 gives 30 / 25 = 1, so the first line appears at 12%.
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
  // 70 blanks cover the 40 cells, the fixed text and two counts of up to ten digits.
  std::fprintf(stderr, "\r%*s\r", 70, "");
  std::fflush(stderr);
  shown_ = false;
}

void ProgressBar::finish() { clear(); }

}  // namespace tarn::tool
