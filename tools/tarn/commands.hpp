// The subcommands of the tarn tool.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tarn/tarn.hpp"

namespace tarn::tool {

struct DumpOptions {
  std::filesystem::path file;
  ParseFlags flags = ParseAllSections | ContinuePastUnknownSections;
  bool scalar = false;
  bool derived = false;   // add "Derived": the derived timing of every hit object
  bool geometry = false;  // add "Geometry": slider paths, object events and end positions
  int indent = 2;         // -1: one line
};
int run_dump(const DumpOptions& options);

struct CheckOptions {
  std::vector<std::filesystem::path> files;  // files, and directories holding .osu files
  bool unhandled = false;
  bool scalar = false;
  bool quiet = false;    // only the rejected lines, no per-file summary
  bool json = false;     // one JSON object per file instead of text
  unsigned jobs = 0;     // worker threads; 0: every core
  bool progress = true;  // a bar on a terminal
};
int run_check(const CheckOptions& options);

struct ScanOptions {
  std::filesystem::path directory;
  std::filesystem::path jsonl;  // empty: none
  unsigned shard_index = 0;     // 0-based internally
  unsigned shard_count = 1;
  unsigned jobs = 0;  // 0: every core
  bool scalar = false;
  bool progress = true;  // a bar on a terminal, plain lines otherwise
};
int run_scan(const ScanOptions& options);

}  // namespace tarn::tool
