// Test helper for the number readers: a text copied into a buffer of exactly its own size, so a
// reader that looks at or past the end of its range reads outside the allocation.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "support/same_bits.h"
#include "tarn/engine.h"

namespace tarn::test {

// A real compared bit for bit, so the sign of zero counts.
template <typename Real>
::testing::AssertionResult SameBits(Real expected, Real actual) {
  if (same_bits(expected, actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

class NumberText {
 public:
  explicit NumberText(std::string_view text)
      : bytes_(new unsigned char[text.size() ? text.size() : 1]), size_(text.size()) {
    for (std::size_t i = 0; i < size_; ++i) bytes_[i] = static_cast<unsigned char>(text[i]);
  }
  const unsigned char* first() const { return bytes_.get(); }
  const unsigned char* last() const { return bytes_.get() + size_; }
  StrView view() const { return StrView{size_, bytes_.get()}; }
  // Offset of a returned position from the start of the text.
  std::ptrdiff_t offset(const unsigned char* p) const { return p - first(); }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_;
};

}  // namespace tarn::test
