// Owning input bytes: a file read with one read() or mapped read-only, or a copy of caller bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "tarn/export.hpp"

namespace tarn {
namespace detail {
struct TARN_API BufferRelease {
  std::size_t mapped_size = 0;  // non-zero: munmap, else free
  void operator()(unsigned char* p) const noexcept;
};
}  // namespace detail

class TARN_API Buffer {
 public:
  Buffer() noexcept = default;
  Buffer(Buffer&& other) noexcept
      : storage_(std::move(other.storage_)),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)) {}
  Buffer& operator=(Buffer&& other) noexcept {
    storage_ = std::move(other.storage_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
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
  static Buffer copy_of(std::span<const unsigned char> bytes);
  static Buffer copy_of(std::string_view text);

  const unsigned char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::span<const unsigned char> bytes() const noexcept { return {data_, size_}; }
  bool is_mapped() const noexcept;

 private:
  std::unique_ptr<unsigned char, detail::BufferRelease> storage_;
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tarn
