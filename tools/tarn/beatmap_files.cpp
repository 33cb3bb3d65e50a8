/*
 * Turns command-line paths into a flat list of work entries, expanding directories recursively and
 * filtering their files by extension. Failures become entries carrying a message instead of
 * exceptions, so the caller can report them in sequence. A file reached through two arguments is
 * listed twice.
 */
#include "beatmap_files.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

namespace tarn::tool {
namespace fs = std::filesystem;

bool is_beatmap_name(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".osu";
}

std::vector<BatchFile> collect_beatmaps(const std::vector<fs::path>& arguments) {
  std::vector<BatchFile> files;
  for (const fs::path& argument : arguments) {
    std::error_code ec;
    // Also false for a missing path or a failed query, whose error is dropped here; the path then
    // passes through as a file.
    if (!fs::is_directory(argument, ec)) {
      files.push_back({argument, {}});
      continue;
    }
    std::vector<std::pair<std::string, fs::path>> found;
    fs::recursive_directory_iterator it(argument, fs::directory_options::skip_permission_denied,
                                        ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code type_ec;
      if (it->is_regular_file(type_ec) && is_beatmap_name(it->path()))
        found.emplace_back(it->path().lexically_relative(argument).generic_string(), it->path());
    }
    // Directory iteration order is unspecified, so sorting makes the output repeatable.
    std::sort(found.begin(), found.end());
    for (auto& [relative, path] : found) files.push_back({std::move(path), {}});
    // A walk that breaks off midway keeps the files already found and adds the problem entry after
    // them.
    if (ec)
      files.push_back({argument, argument.string() + ": " + ec.message()});
    else if (found.empty())
      files.push_back({argument, argument.string() + ": no .osu file under this directory"});
  }
  return files;
}

}  // namespace tarn::tool
