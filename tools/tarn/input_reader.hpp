// How the tool reads its inputs: large regular files are mapped (the rule of
// tarn::Buffer::open_file), every other file is read into memory the reader keeps from one file to
// the next, so that a batch does not pay for fresh pages on every file.
//
// That memory is one reservation of the largest size ever read (below Buffer::kMapFrom), made
// once and never grown: the system backs its pages only as they are first written, so a batch
// pays for as many fresh pages as its largest file needs, once, and in huge pages where it can
// (huge_page_memory.hpp). A buffer grown to fit each larger file would pay again at every growth,
// and copy what it held; a fresh small page costs about as much as parsing a few kilobytes.
#pragma once

#include <filesystem>
#include <span>

#include "huge_page_memory.hpp"
#include "tarn/tarn.hpp"

namespace tarn::tool {

class InputReader {
 public:
  // The bytes of the file, valid until the next call. Throws tarn::Error as Buffer::read_file.
  std::span<const unsigned char> read(const std::filesystem::path& path);

 private:
  HugePageMemory memory_;  // Buffer::kMapFrom bytes, taken at the first file read into it
  Buffer other_;           // a mapped file, or a pipe or device read to its end
};

// A mapped file that shrinks while it is parsed makes the kernel raise SIGBUS on access. The tool
// then says which way the input changed under it and ends with the unreadable-input status,
// instead of dying with a bus error.
void report_shrunk_inputs_cleanly();

}  // namespace tarn::tool
