/*
 * Reads a file either into one buffer reused between calls or, when its size or type does not suit
 * that, through the general file opener. The returned span points into memory the reader owns, so
 * the next read invalidates it. A separate handler, installed once for the process, turns the bus
 * error of a shrunken mapped file into a message and an exit status.
 */
#include "input_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace tarn::tool {

std::span<const unsigned char> InputReader::read(const std::filesystem::path& path) {
  // Releases the previous file's mapping or buffer before the next one is opened.
  other_ = Buffer{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0 ||
      static_cast<std::size_t>(st.st_size) >= Buffer::kMapFrom) {
    if (fd >= 0) ::close(fd);
    // Large files, pipes and devices, files of no reported size (read to their end), and every
    // failure with its usual message.
    other_ = Buffer::open_file(path);
    return other_.bytes();
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  if (!memory_.data()) memory_ = HugePageMemory(Buffer::kMapFrom);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, memory_.data() + done, size - done);
    // A signal interrupted the read before any data came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before the close, which may overwrite errno.
      const std::error_code os(errno, std::generic_category());
      ::close(fd);
      throw Error(ErrorCode::ReadFailed, path.string() + ": " + os.message(), path, os);
    }
    if (n == 0) break;  // the file shrank meanwhile: keep what was there
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Only the bytes actually read, which may be fewer than the size reported at opening.
  return {memory_.data(), done};
}

namespace {
static_assert(Buffer::kMapFrom == std::size_t{8} << 20, "the message below names the size");

void on_bus_error(int) {
  static const char message[] =
      "tarn: an input file shrank while it was being parsed (files of 8 MiB and more are "
      "mapped); run again once it no longer changes\n";
  // Only async-signal-safe calls are allowed here, so it uses write and _exit, not streams or
  // exit. The length leaves out the terminating null.
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message, sizeof message - 1);
  ::_exit(2);
}
}  // namespace

void report_shrunk_inputs_cleanly() {
  struct sigaction action {};
  action.sa_handler = on_bus_error;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}

}  // namespace tarn::tool
