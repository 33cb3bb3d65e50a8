// How the tool reads its inputs: large regular files are mapped (the rule of
// tarn::Buffer::open_file), every other file is read into memory the reader keeps from one file to
// the next, so that a batch does not pay for fresh pages on every file.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "tarn/tarn.hpp"

namespace tarn::tool {

class InputReader {
 public:
  // The bytes of the file, valid until the next call. Throws tarn::Error as Buffer::read_file.
  std::span<const unsigned char> read(const std::filesystem::path& path);

 private:
  std::vector<unsigned char> memory_;
  Buffer other_;  // a mapped file, or a pipe or device read to its end
};

// A mapped file that shrinks while it is parsed makes the kernel raise SIGBUS on access. The tool
// then says which way the input changed under it and ends with the unreadable-input status,
// instead of dying with a bus error.
void report_shrunk_inputs_cleanly();

}  // namespace tarn::tool
