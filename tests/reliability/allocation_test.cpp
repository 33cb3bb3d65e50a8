// The parse path allocates nothing. This test binary replaces malloc and its relatives and every
// form of operator new with counting versions that forward to the C library; the count is taken
// on the parsing thread only, between the start and the end of each call.
//
// Sanitizer runtimes own malloc themselves, so under AddressSanitizer or ThreadSanitizer the
// counting versions are left out and the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/driver.h"
#include "support/inputs.h"
#include "support/record_compare.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC signals a sanitizer with these macros and Clang through __has_feature. That test sits in its
// own nested #if because a preprocessor without __has_feature could not parse the call.
#define TARN_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TARN_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TARN_COUNT_ALLOCATIONS
#define TARN_COUNT_ALLOCATIONS 1
#endif

namespace {

// Both are per thread, so allocations made by other threads during a measured call never reach
// this count.
thread_local bool counting = false;
thread_local long allocations = 0;

void note_allocation() {
  if (counting) ++allocations;
}

}  // namespace

#if TARN_COUNT_ALLOCATIONS
extern "C" {
// These are glibc's own entry points, which still reach the real allocator once malloc is
// replaced. Calling malloc from the replacements below would recurse forever.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  note_allocation();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  note_allocation();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  note_allocation();
  return __libc_realloc(p, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  note_allocation();
  return __libc_memalign(alignment, n);
}
void* memalign(size_t alignment, size_t n) {
  note_allocation();
  return __libc_memalign(alignment, n);
}
// Failure is reported through the return value, as posix_memalign requires, and not through errno.
int posix_memalign(void** out, size_t alignment, size_t n) {
  note_allocation();
  *out = __libc_memalign(alignment, n);
  return *out != nullptr ? 0 : ENOMEM;
}
// Only allocations are counted, so releasing memory inside a measured call leaves the count
// unchanged.
void free(void* p) { __libc_free(p); }
}

namespace {
// Serves the throwing forms of new. A request for 0 bytes becomes 1, because operator new must not
// return null on success. Ordinary alignments use __libc_malloc; where max_align_t is 16-aligned,
// a request for 64 goes to __libc_memalign. Both go straight to the C library, so one new counts
// once and not again in malloc.
void* counted_new(std::size_t n, std::size_t alignment = alignof(std::max_align_t)) {
  note_allocation();
  void* p = alignment <= alignof(std::max_align_t) ? __libc_malloc(n ? n : 1)
                                                   : __libc_memalign(alignment, n ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t n) { return counted_new(n); }
void* operator new[](std::size_t n) { return counted_new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  return counted_new(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return counted_new(n, static_cast<std::size_t>(a));
}
// The nothrow forms report failure by returning null, so they cannot go through counted_new, which
// throws.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  note_allocation();
  return __libc_malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  note_allocation();
  return __libc_malloc(n ? n : 1);
}
// Every replaced form of new takes its block from the C library, so one release call fits all of
// these and the size and alignment can be ignored.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
#endif

namespace tarn::test {
namespace {

// Runs f with counting on; returns the number of allocations it made.
template <typename F>
long allocations_during(F&& f) {
  // Resetting here makes each result independent of earlier measurements. f has to do its work on
  // the calling thread to be seen.
  allocations = 0;
  counting = true;
  f();
  counting = false;
  return allocations;
}

// Shows that the replacements are really linked in; without this, a count of zero in the next test
// would prove nothing.
TEST(Allocation, TheCounterSeesAllocations) {
  if (!TARN_COUNT_ALLOCATIONS) GTEST_SKIP() << "the sanitizer runtime owns malloc";
  EXPECT_GE(allocations_during([] { std::vector<int> v(100); }), 1);
  EXPECT_GE(allocations_during([] { std::free(std::malloc(100)); }), 1);
}

TEST(Allocation, ParsingAllocatesNothing) {
  if (!TARN_COUNT_ALLOCATIONS) GTEST_SKIP() << "the sanitizer runtime owns malloc";
  for (const NamedInput* in : all_inputs()) {
    const InputSpan input{reinterpret_cast<const unsigned char*>(in->bytes.data()),
                          in->bytes.size()};
    for (const ArrayCapacities& caps : {capacities_for_input(input), ArrayCapacities{}}) {
      // The record is built before counting starts, so memory it takes for its own arrays is not
      // charged to the parser.
      OwnedRecord record(caps, sentinel_preset());
      const long n = allocations_during([&] {
        parse_beatmap(input.length != 0 ? input.data : nullptr, input.length, &record.map,
                      ParseAllSections | ContinuePastUnknownSections, 0);
      });
      EXPECT_EQ(n, 0) << in->name;
    }
  }
}

}  // namespace
}  // namespace tarn::test
