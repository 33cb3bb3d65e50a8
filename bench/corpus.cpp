/*
 * Loads benchmark inputs from a tab-separated manifest into memory, adding up their bytes and
 * lines on the way. Both public loaders go through one manifest reader and differ only in the name
 * filter they pass it. An unreadable file, a selected manifest line without files or an empty
 * result ends the process with status 1, so callers need no error path.
 */
#include "corpus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tarn::bench {
namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(1);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path + " (run the corpus generator first)");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace

uint64_t count_lines(const char* data, std::size_t size) {
  uint64_t lines = 0;
  const char* p = data;
  const char* const end = data + size;
  while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
    ++lines;
    p = static_cast<const char*>(hit) + 1;
  }
  // Text after the last LF counts as one more line: "a\nb" gives 1 + 1 = 2, "a\nb\n" gives 2 + 0 =
  // 2, and empty text gives 0.
  return lines + (p < end ? 1 : 0);
}

namespace {

// The inputs of <directory>/manifest.txt for which wanted(name) holds, their files read.
template <typename Wanted>
std::vector<Input> load_manifest(const std::string& directory, Wanted wanted) {
  std::istringstream manifest(read_file(directory + "/manifest.txt"));
  std::vector<Input> inputs;
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    Input input;
    std::getline(fields, input.name, '\t');
    // Filtering before the paths are read keeps load_input from loading the files of other inputs.
    if (!wanted(input.name)) continue;
    std::string path;
    while (std::getline(fields, path, '\t')) {
      InputFile file{directory + "/" + path, read_file(directory + "/" + path)};
      input.bytes += file.bytes.size();
      input.lines += count_lines(file.bytes.data(), file.bytes.size());
      // Moved only now, because the totals above still read file.bytes.
      input.files.push_back(std::move(file));
    }
    if (input.files.empty()) fail("manifest line without files: " + line);
    inputs.push_back(std::move(input));
  }
  return inputs;
}

}  // namespace

std::vector<Input> load_inputs(const std::string& directory) {
  std::vector<Input> inputs = load_manifest(directory, [](const std::string&) { return true; });
  if (inputs.empty()) fail("empty manifest in " + directory);
  return inputs;
}

Input load_input(const std::string& directory, const std::string& name) {
  std::vector<Input> inputs =
      load_manifest(directory, [&name](const std::string& input) { return input == name; });
  if (inputs.empty()) fail("no input named " + name + " in the manifest");
  // If the name occurs twice, the first manifest line wins. front() is an lvalue, so without the
  // move all file bytes would be copied.
  return std::move(inputs.front());
}

}  // namespace tarn::bench
