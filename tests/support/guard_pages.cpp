/*
 * Maps memory with an inaccessible page on each side, places inputs and texts against those pages,
 * and prints a label when an access faults. The label and the two earlier signal handlers are
 * file-wide state shared by FaultLabel and on_fault, so labels must not overlap: a second one
 * would save on_fault itself as the earlier handler.
 */
#include "support/guard_pages.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tarn::test {
namespace {

std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

char fault_label[512];
struct sigaction previous_segv;
struct sigaction previous_bus;

// Writes a fixed buffer with plain write calls, because stdio and allocation are not allowed
// inside a signal handler.
void on_fault(int signal) {
  static const char kPrefix[] = "\nfault while parsing: ";
  (void)!write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
  (void)!write(STDERR_FILENO, fault_label, strnlen(fault_label, sizeof fault_label));
  (void)!write(STDERR_FILENO, "\n", 1);
  // Back to the earlier handler; returning re-runs the faulting access, which it then handles.
  sigaction(signal, signal == SIGSEGV ? &previous_segv : &previous_bus, nullptr);
}

}  // namespace

GuardedRegion::GuardedRegion(std::size_t bytes) {
  const std::size_t page = page_size();
  // Rounds up to whole pages: with 4096-byte pages, 5000 bytes give 8192. Zero bytes would give no
  // window, so one page is the minimum.
  size_ = (bytes + page - 1) / page * page;
  if (size_ == 0) size_ = page;
  mapping_size_ = size_ + 2 * page;
  // Everything starts inaccessible and only the middle is opened below, which leaves the first and
  // last page as guards.
  void* m = mmap(nullptr, mapping_size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) std::abort();
  mapping_ = static_cast<unsigned char*>(m);
  window_ = mapping_ + page;
  if (mprotect(window_, size_, PROT_READ | PROT_WRITE) != 0) std::abort();
}

GuardedRegion::~GuardedRegion() { munmap(mapping_, mapping_size_); }

void GuardedRegion::protect() const {
  if (mprotect(window_, size_, PROT_READ) != 0) std::abort();
}

GuardedInput::GuardedInput(std::string_view bytes, Edge edge)
    : region_(bytes.size()), length_(bytes.size()) {
  unsigned char* p = region_.place(bytes.size(), edge);
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  // Has to follow the copy, since writing to the window faults from here on.
  region_.protect();
  data_ = bytes.empty() ? nullptr : p;
}

GuardedText::GuardedText() : region_(page_size()) {}

const unsigned char* GuardedText::place(std::string_view text) {
  // A longer text would make place return an address before the window.
  if (text.size() > region_.size()) std::abort();
  unsigned char* first = region_.place(text.size(), Edge::Back);
  if (!text.empty()) std::memcpy(first, text.data(), text.size());
  return first;
}

FaultLabel::FaultLabel(const std::string& label) {
  // At most 511 bytes are copied, so the last byte of the static buffer stays zero and a long
  // label is cut but still terminated. It is filled before the handlers that read it are
  // installed.
  std::strncpy(fault_label, label.c_str(), sizeof fault_label - 1);
  struct sigaction action {};
  action.sa_handler = on_fault;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &previous_segv);
  sigaction(SIGBUS, &action, &previous_bus);
}

FaultLabel::~FaultLabel() {
  sigaction(SIGSEGV, &previous_segv, nullptr);
  sigaction(SIGBUS, &previous_bus, nullptr);
}

}  // namespace tarn::test
