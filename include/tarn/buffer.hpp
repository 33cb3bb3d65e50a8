// Owning input bytes: a file read with one read() or mapped read-only, a copy of caller bytes, or
// a string or byte vector handed over without copying.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarn/export.hpp"

namespace tarn {

class TARN_API Buffer {
 public:
  Buffer() noexcept = default;
  Buffer(Buffer&& other) noexcept
      : owner_(std::move(other.owner_)),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        mapped_(std::exchange(other.mapped_, false)) {}
  Buffer& operator=(Buffer&& other) noexcept {
    owner_ = std::move(other.owner_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
    return *this;
  }

  // Reads a whole file. Regular files are read with a single read of their size (repeated only if
  // the kernel returns less); pipes and character devices are read to their end.
  // Throws Error (FileNotFound, NotAFile, ReadFailed).
  static Buffer read_file(const std::filesystem::path& path);
  // Maps a regular file read-only. The file must not shrink while the mapping lives (the kernel
  // would then fault on access): prefer read_file unless the file is large and stable.
  static Buffer map_file(const std::filesystem::path& path);
  // Regular files of kMapFrom bytes or more are mapped (map_file), anything else is read
  // (read_file). Reading a large file into fresh memory costs a page fault per page of the copy,
  // several times what parsing it costs; a mapping costs only what the page cache hands over.
  // The price of the mapping is map_file's rule: the file must not shrink while the Buffer (or
  // the ParsedBeatmap holding it) lives. Use read_file for large files that may be rewritten in
  // place meanwhile.
  static constexpr std::size_t kMapFrom = std::size_t{8} << 20;
  static Buffer open_file(const std::filesystem::path& path);
  // Reads an open descriptor (left open) from where it stands to its end, whatever it is:
  // standard input, a pipe, a socket, a file that grows or shrinks meanwhile (what was there when
  // each read ran is kept). Never mapped. `name` names it in errors. Throws Error (ReadFailed).
  static Buffer read_to_end(int fd, const std::filesystem::path& name);
  static Buffer copy_of(std::span<const unsigned char> bytes);
  static Buffer copy_of(std::string_view text);
  // Takes over a string or a byte vector: its bytes are not copied (a short string's few bytes
  // move with it), and they stay where data() says for as long as the Buffer lives.
  static Buffer adopt(std::string&& text);
  static Buffer adopt(std::vector<unsigned char>&& bytes);

  const unsigned char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::span<const unsigned char> bytes() const noexcept { return {data_, size_}; }
  bool is_mapped() const noexcept { return mapped_; }

 private:
  // The parser opens each file once and hands the ones it does not read itself to
  // take_open_file.
  friend class Parser;

  // read_file, map_file and open_file on a descriptor already open (left open): size is the
  // file's size when it is a regular file.
  static Buffer read_open_file(int fd, bool regular, std::size_t size,
                               const std::filesystem::path& path);
  static Buffer map_open_file(int fd, std::size_t size, const std::filesystem::path& path);
  static Buffer take_open_file(int fd, bool regular, std::size_t size,
                               const std::filesystem::path& path);
  // How open_file (and the parser) takes a file: mapped (regular, kMapFrom bytes or more), read
  // with reads of its known size, or read to its end (pipes, devices, files of no reported size).
  enum class Taking { Mapped, ReadWhole, ReadToEnd };
  static Taking taking(bool regular, std::size_t size) noexcept {
    if (!regular || size == 0) return Taking::ReadToEnd;
    return size >= kMapFrom ? Taking::Mapped : Taking::ReadWhole;
  }

  // Whatever keeps the bytes alive: a cached or malloc block, a mapping or an adopted container,
  // each released its own way.
  std::shared_ptr<const void> owner_;
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace tarn
