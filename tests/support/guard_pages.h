// Memory with unmapped pages around it, so that a read or write one byte outside an input or an
// output array faults at once instead of going unnoticed. GuardedRegion is the one mapping every
// such test uses; the rest place inputs and texts in one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/owned_record.h"

namespace tarn::test {

// Which end of the memory touches an unmapped page.
enum class Edge { Front, Back };

// A readable and writable window of whole pages with an unmapped (PROT_NONE) page on each side.
class GuardedRegion {
 public:
  explicit GuardedRegion(std::size_t bytes);
  ~GuardedRegion();
  GuardedRegion(const GuardedRegion&) = delete;
  GuardedRegion& operator=(const GuardedRegion&) = delete;

  std::size_t size() const { return size_; }
  // bytes placed so that the first one follows the front guard page, or the last one precedes
  // the back guard page.
  unsigned char* place(std::size_t bytes, Edge edge) const {
    return edge == Edge::Front ? window_ : window_ + size_ - bytes;
  }
  // The window becomes read-only: the engine never writes its input.
  void protect() const;

 private:
  unsigned char* mapping_ = nullptr;
  unsigned char* window_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapping_size_ = 0;
};

// An input copied against one guard page, read-only; an empty input is the null pointer.
class GuardedInput {
 public:
  GuardedInput(std::string_view bytes, Edge edge);
  InputSpan span() const { return {data_, length_}; }
  const unsigned char* data() const { return data_; }
  const unsigned char* last() const { return data_ + length_; }

 private:
  GuardedRegion region_;
  const unsigned char* data_;
  std::size_t length_;
};

// One page reused for short texts, each placed to end right at the guard page, for calling
// readers directly on [first, last).
class GuardedText {
 public:
  GuardedText();
  // Copies text (at most one page) so that it ends at the guard page; returns its first byte.
  const unsigned char* place(std::string_view text);
  const unsigned char* last() const { return region_.place(0, Edge::Back); }

 private:
  GuardedRegion region_;
};

// Names the case being parsed in the message of a fault (SIGSEGV, SIGBUS), which is then handled
// as before (by the sanitizer runtime, or by ending the process).
class FaultLabel {
 public:
  explicit FaultLabel(const std::string& label);
  ~FaultLabel();
};

}  // namespace tarn::test
