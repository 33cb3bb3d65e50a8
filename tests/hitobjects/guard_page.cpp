/*
 * Copies the text so that its last byte lies right before an inaccessible page, which makes a read
 * past the input fault at once.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "hit_objects_fixture.h"

namespace tarn::test {

Parsed parse_at_page_end(std::string_view text, const Capacities& capacities) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up and adds one: with 4096-byte pages, 5000 bytes take three, and empty text still gets
  // one.
  const size_t pages = (text.size() + page - 1) / page + 1;
  void* mapping =
      mmap(nullptr, (pages + 1) * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return {};
  auto* base = static_cast<unsigned char*>(mapping);
  mprotect(base + pages * page, page, PROT_NONE);
  unsigned char* data = base + pages * page - text.size();
  std::memcpy(data, text.data(), text.size());
  mprotect(base, pages * page, PROT_READ);  // the engine only reads its input

  return parse_in_place(data, text.size(), ParseHitObjects, capacities);
}

}  // namespace tarn::test
