#include "tarn/buffer.hpp"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "block_cache.hpp"
#include "file_reading.hpp"

namespace tarn {
namespace {

using files::FileDescriptor;
using files::last_os_error;
using files::open_for_reading;
using files::throw_open_error;

struct FreeBlock {
  void operator()(unsigned char* p) const noexcept { std::free(p); }
};
using Block = std::unique_ptr<unsigned char, FreeBlock>;

Block allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  return Block(static_cast<unsigned char*>(p));
}

// Bytes of a file read whole or of a copy: a block from the thread's cache, returned to the cache
// of the thread that drops the last owner.
struct GiveBack {
  void operator()(unsigned char* p) const noexcept {
    blocks::give_back(reinterpret_cast<std::byte*>(p));
  }
};
using CachedBlock = std::unique_ptr<unsigned char, GiveBack>;

CachedBlock take_cached(std::size_t size) {
  return CachedBlock(reinterpret_cast<unsigned char*>(blocks::take(size)));
}

}  // namespace

Buffer Buffer::read_file(const std::filesystem::path& path) {
  struct stat st {};
  FileDescriptor file = open_for_reading(path, st);
  return read_open_file(file.fd, S_ISREG(st.st_mode), static_cast<std::size_t>(st.st_size), path);
}

Buffer Buffer::read_open_file(int fd, bool regular, std::size_t expected,
                              const std::filesystem::path& path) {
  std::size_t size = 0;
  // A regular file of no reported size may still have bytes (as the files of /proc have): it is
  // read to its end like a pipe.
  if (taking(regular, expected) != Taking::ReadToEnd) {
    CachedBlock block = take_cached(expected);
    size = files::read_up_to(fd, block.get(), expected, path);
    Buffer buffer;
    buffer.data_ = block.get();
    buffer.size_ = size;
    buffer.owner_ = std::shared_ptr<unsigned char>(std::move(block));
    return buffer;
  }
  // Pipes and devices have no size: read to the end, doubling the buffer.
  Block block;
  {
    std::size_t capacity = 1 << 16;
    block = allocate(capacity);
    for (;;) {
      if (size == capacity) {
        capacity *= 2;
        void* grown = std::realloc(block.get(), capacity);
        if (!grown) throw std::bad_alloc();
        block.release();
        block.reset(static_cast<unsigned char*>(grown));
      }
      // Fewer bytes than there was room for: the end was reached.
      const std::size_t room = capacity - size;
      const std::size_t n = files::read_up_to(fd, block.get() + size, room, path);
      size += n;
      if (n < room) break;
    }
  }
  Buffer buffer;
  buffer.data_ = block.get();
  buffer.size_ = size;
  buffer.owner_ = std::shared_ptr<unsigned char>(std::move(block));
  return buffer;
}

Buffer Buffer::map_file(const std::filesystem::path& path) {
  struct stat st {};
  FileDescriptor file = open_for_reading(path, st);
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  if (!S_ISREG(st.st_mode) || size == 0)
    return read_open_file(file.fd, S_ISREG(st.st_mode), size, path);
  return map_open_file(file.fd, size, path);
}

Buffer Buffer::map_open_file(int fd, std::size_t size, const std::filesystem::path& path) {
  // The page tables are filled in one call: faulting the pages in one at a time as the parse
  // reaches them cost more than the parse of a large file (with the file in the page cache).
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (p == MAP_FAILED) throw_open_error(path, last_os_error());
  ::madvise(p, size, MADV_SEQUENTIAL);
  Buffer buffer;
  buffer.owner_ = std::shared_ptr<const void>(
      p, [size](const void* mapping) { ::munmap(const_cast<void*>(mapping), size); });
  buffer.data_ = static_cast<const unsigned char*>(p);
  buffer.size_ = size;
  buffer.mapped_ = true;
  return buffer;
}

Buffer Buffer::open_file(const std::filesystem::path& path) {
  struct stat st {};
  FileDescriptor file = open_for_reading(path, st);  // opened once, whichever way it is read
  return take_open_file(file.fd, S_ISREG(st.st_mode), static_cast<std::size_t>(st.st_size), path);
}

Buffer Buffer::take_open_file(int fd, bool regular, std::size_t size,
                              const std::filesystem::path& path) {
  if (taking(regular, size) == Taking::Mapped) return map_open_file(fd, size, path);
  return read_open_file(fd, regular, size, path);
}

Buffer Buffer::read_to_end(int fd, const std::filesystem::path& name) {
  return read_open_file(fd, /*regular=*/false, 0, name);
}

Buffer Buffer::copy_of(std::span<const unsigned char> bytes) {
  CachedBlock block = take_cached(bytes.size());
  if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
  Buffer buffer;
  buffer.data_ = block.get();
  buffer.size_ = bytes.size();
  buffer.owner_ = std::shared_ptr<unsigned char>(std::move(block));
  return buffer;
}

Buffer Buffer::copy_of(std::string_view text) {
  return copy_of({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

Buffer Buffer::adopt(std::string&& text) {
  // Moved into its final place first: a short string keeps its bytes inside the object.
  auto owner = std::make_shared<const std::string>(std::move(text));
  Buffer buffer;
  buffer.data_ = reinterpret_cast<const unsigned char*>(owner->data());
  buffer.size_ = owner->size();
  buffer.owner_ = std::move(owner);
  return buffer;
}

Buffer Buffer::adopt(std::vector<unsigned char>&& bytes) {
  auto owner = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
  Buffer buffer;
  buffer.data_ = owner->data();
  buffer.size_ = owner->size();
  buffer.owner_ = std::move(owner);
  return buffer;
}

}  // namespace tarn
