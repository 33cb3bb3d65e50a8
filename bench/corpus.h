// The benchmark inputs as the generator left them: a manifest naming each input and its files,
// loaded whole into memory before anything is measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn::bench {

struct InputFile {
  std::string path;
  std::string bytes;
};

struct Input {
  std::string name;
  std::vector<InputFile> files;
  uint64_t bytes = 0;  // all files together
  uint64_t lines = 0;  // all files together
};

// Reads <directory>/manifest.txt and every file it names. Exits with a message on failure.
std::vector<Input> load_inputs(const std::string& directory);

// The input of that name alone, only its files read. Exits with a message when there is none.
Input load_input(const std::string& directory, const std::string& name);

// Lines of a text: its LF bytes, plus one for a last line without a terminator. This is the
// floor contender's whole job, and the line count every contender's lines/s is based on.
uint64_t count_lines(const char* data, std::size_t size);

}  // namespace tarn::bench
