// The files a subcommand that takes many works on: the files named on the command line, with
// directories expanded to the .osu files under them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarn::tool {

struct BatchFile {
  std::filesystem::path path;
  std::string problem;  // non-empty: a directory that could not be walked or holds no .osu file
};

// A name ending in .osu, in any letter case.
bool is_beatmap_name(const std::filesystem::path& path);

// The files to work on, in the order given: a file argument stands for itself whatever its name
// (missing ones too, so that they are reported in their place); a directory stands for every
// regular .osu file under it (any letter case), sorted by relative path, or for one entry with a
// problem when it cannot be walked or holds none.
std::vector<BatchFile> collect_beatmaps(const std::vector<std::filesystem::path>& arguments);

}  // namespace tarn::tool
