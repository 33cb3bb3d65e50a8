// Reading files whole, shared by tarn::Buffer and tarn::Parser: the descriptor that closes itself,
// the errors as tarn::Error reports them, and the read of a regular file's bytes.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <system_error>

namespace tarn::files {

// Closes the descriptor on every path out.
struct FileDescriptor {
  int fd;
  explicit FileDescriptor(int descriptor) noexcept : fd(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();
};

std::error_code last_os_error();

// Throws the tarn::Error for a file that could not be opened or read (FileNotFound, NotAFile or
// ReadFailed, with the system's message).
[[noreturn]] void throw_open_error(const std::filesystem::path& path, std::error_code os);

// Opens path for reading and stats it; directories and failures throw.
FileDescriptor open_for_reading(const std::filesystem::path& path, struct stat& st);

// Reads up to `size` bytes into dest: one read, continued only after a short read (signals, or
// files larger than one read can return). Returns the bytes read, fewer when the file shrank
// meanwhile (what was there is kept). Read errors throw.
std::size_t read_up_to(int fd, unsigned char* dest, std::size_t size,
                       const std::filesystem::path& path);

}  // namespace tarn::files
