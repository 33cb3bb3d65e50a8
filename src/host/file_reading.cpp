/*
 * Opens a file, turns directories away and reads its bytes in a loop; failures leave through
 * throw_open_error, which picks the ErrorCode from the system error.
 */
#include "file_reading.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "tarn/error.hpp"

namespace tarn::files {

FileDescriptor::~FileDescriptor() {
  // A moved-from object holds -1, so the descriptor is closed once, by its last owner.
  if (fd >= 0) ::close(fd);
}

std::error_code last_os_error() { return {errno, std::generic_category()}; }

void throw_open_error(const std::filesystem::path& path, std::error_code os) {
  if (os == std::errc::no_such_file_or_directory)
    throw Error(ErrorCode::FileNotFound, path.string() + ": no such file", path, os);
  if (os == std::errc::is_a_directory)
    throw Error(ErrorCode::NotAFile, path.string() + ": is a directory, not a file", path, os);
  throw Error(ErrorCode::ReadFailed, path.string() + ": " + os.message(), path, os);
}

FileDescriptor open_for_reading(const std::filesystem::path& path, struct stat& st) {
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) throw_open_error(path, last_os_error());
  if (::fstat(file.fd, &st) != 0) throw_open_error(path, last_os_error());
  // Opening a directory read-only succeeds, so errno reports nothing and the error is made here.
  if (S_ISDIR(st.st_mode)) throw_open_error(path, std::make_error_code(std::errc::is_a_directory));
  return file;
}

std::size_t read_up_to(int fd, unsigned char* dest, std::size_t size,
                       const std::filesystem::path& path) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, dest + done, size - done);
    // Interrupted before any byte arrived: done is unchanged, so the same read is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw_open_error(path, last_os_error());
    // Zero means end of file; without this exit a shrunken file would loop for ever.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace tarn::files
