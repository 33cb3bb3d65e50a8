// Progress of a batch of files on standard error.
#pragma once

#include <chrono>
#include <cstddef>

namespace tarn::tool {

// Progress on standard error: a bar when it is a terminal; elsewhere nothing, or with a verb a
// plain line at every tenth of the way ("scanned 4/10 files (40%)").
//
// A bar on screen is drawn again at most every kRedrawEvery (and when the last file is done):
// drawing it for every file of a large batch costs more than parsing small files. A bar cleared
// for other output is drawn again at the next update.
class ProgressBar {
 public:
  static constexpr std::chrono::milliseconds kRedrawEvery{50};

  ProgressBar(std::size_t total, bool enabled, const char* plain_verb = nullptr);
  void update(std::size_t done);
  // Clears the bar before other output to the terminal (nothing when it is not on screen).
  void clear();
  void finish();

 private:
  std::size_t total_;
  bool enabled_;
  const char* plain_verb_;  // null: no plain lines
  bool shown_ = false;
  std::chrono::steady_clock::time_point drawn_at_;
  std::size_t last_tenth_ = 0;
  bool plain_finished_ = false;
};

}  // namespace tarn::tool
