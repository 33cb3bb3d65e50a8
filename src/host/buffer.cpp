#include "tarn/buffer.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tarn/error.hpp"

namespace tarn {
namespace {

std::error_code last_os_error() { return {errno, std::generic_category()}; }

[[noreturn]] void throw_open_error(const std::filesystem::path& path, std::error_code os) {
  if (os == std::errc::no_such_file_or_directory)
    throw Error(ErrorCode::FileNotFound, path.string() + ": no such file", path, os);
  if (os == std::errc::is_a_directory)
    throw Error(ErrorCode::NotAFile, path.string() + ": is a directory, not a file", path, os);
  throw Error(ErrorCode::ReadFailed, path.string() + ": " + os.message(), path, os);
}

// Closes the descriptor on every path out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

FileDescriptor open_for_reading(const std::filesystem::path& path, struct stat& st) {
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) throw_open_error(path, last_os_error());
  if (::fstat(file.fd, &st) != 0) throw_open_error(path, last_os_error());
  if (S_ISDIR(st.st_mode)) throw_open_error(path, std::make_error_code(std::errc::is_a_directory));
  return file;
}

unsigned char* allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  return static_cast<unsigned char*>(p);
}

}  // namespace

void detail::BufferRelease::operator()(unsigned char* p) const noexcept {
  if (mapped_size != 0)
    ::munmap(p, mapped_size);
  else
    std::free(p);
}

bool Buffer::is_mapped() const noexcept { return storage_.get_deleter().mapped_size != 0; }

Buffer Buffer::read_file(const std::filesystem::path& path) {
  struct stat st {};
  FileDescriptor file = open_for_reading(path, st);
  Buffer buffer;
  if (S_ISREG(st.st_mode)) {
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    buffer.storage_.reset(allocate(size));
    std::size_t done = 0;
    // One read of the whole size; the loop only continues after a short read (signals, or files
    // larger than one read can return).
    while (done < size) {
      const ssize_t n = ::read(file.fd, buffer.storage_.get() + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw_open_error(path, last_os_error());
      if (n == 0) break;  // the file shrank meanwhile: keep what was there
      done += static_cast<std::size_t>(n);
    }
    buffer.data_ = buffer.storage_.get();
    buffer.size_ = done;
    return buffer;
  }
  // Pipes and devices have no size: read to the end, doubling the buffer.
  std::size_t capacity = 1 << 16, size = 0;
  unsigned char* data = allocate(capacity);
  buffer.storage_.reset(data);
  for (;;) {
    if (size == capacity) {
      capacity *= 2;
      void* grown = std::realloc(buffer.storage_.get(), capacity);
      if (!grown) throw std::bad_alloc();
      buffer.storage_.release();
      buffer.storage_.reset(static_cast<unsigned char*>(grown));
    }
    const ssize_t n = ::read(file.fd, buffer.storage_.get() + size, capacity - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw_open_error(path, last_os_error());
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  buffer.data_ = buffer.storage_.get();
  buffer.size_ = size;
  return buffer;
}

Buffer Buffer::map_file(const std::filesystem::path& path) {
  struct stat st {};
  FileDescriptor file = open_for_reading(path, st);
  if (!S_ISREG(st.st_mode) || st.st_size == 0) return read_file(path);
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
  if (p == MAP_FAILED) throw_open_error(path, last_os_error());
  ::madvise(p, size, MADV_SEQUENTIAL);
  Buffer buffer;
  buffer.storage_ = std::unique_ptr<unsigned char, detail::BufferRelease>(
      static_cast<unsigned char*>(p), detail::BufferRelease{size});
  buffer.data_ = buffer.storage_.get();
  buffer.size_ = size;
  return buffer;
}

Buffer Buffer::open_file(const std::filesystem::path& path) {
  struct stat st {};
  FileDescriptor file = open_for_reading(path, st);
  if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) >= kMapFrom)
    return map_file(path);
  return read_file(path);
}

Buffer Buffer::copy_of(std::span<const unsigned char> bytes) {
  Buffer buffer;
  buffer.storage_.reset(allocate(bytes.size()));
  if (!bytes.empty()) std::memcpy(buffer.storage_.get(), bytes.data(), bytes.size());
  buffer.data_ = buffer.storage_.get();
  buffer.size_ = bytes.size();
  return buffer;
}

Buffer Buffer::copy_of(std::string_view text) {
  return copy_of({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

}  // namespace tarn
