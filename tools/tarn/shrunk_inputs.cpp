/*
 * Installs a SIGBUS handler that prints a fixed message and ends the process with status 2.
 */
#include "shrunk_inputs.hpp"

#include <unistd.h>

#include <csignal>
#include <cstddef>

#include "tarn/buffer.hpp"

namespace tarn::tool {

namespace {
static_assert(Buffer::kMapFrom == std::size_t{8} << 20, "the message below names the size");

void on_bus_error(int) {
  static const char message[] =
      "tarn: an input file shrank while it was being parsed (files of 8 MiB and more are "
      "mapped); run again once it no longer changes\n";
  // Only async-signal-safe calls are allowed here. Returning instead would retry the faulting
  // access.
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
