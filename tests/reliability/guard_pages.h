// Memory with unmapped pages around it, so that a read or write one byte outside an input or an
// output array faults at once instead of going unnoticed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/record_compare.h"
#include "tarn/engine.h"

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

 private:
  unsigned char* mapping_ = nullptr;
  unsigned char* window_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapping_size_ = 0;
};

// An input copied against one guard page; an empty input is the null pointer.
class GuardedInput {
 public:
  GuardedInput(std::string_view bytes, Edge edge);
  InputSpan span() const { return {data_, length_}; }

 private:
  GuardedRegion region_;
  const unsigned char* data_;
  std::size_t length_;
};

// A record whose every output array lies against a guard page of its own: with Edge::Back the
// element at the capacity is the first byte of an unmapped page. Arrays are poisoned.
class GuardedRecord {
 public:
  GuardedRecord(const ArrayCapacities& caps, const Beatmap& preset, Edge edge);
  // Back to the state after construction: the preset, the capacities, poisoned arrays.
  void reset();
  Beatmap map{};

 private:
  Beatmap prepared_{};
  ArrayCapacities caps_;
  GuardedRegion breaks_, combo_colours_, timing_points_, hit_objects_, sliders_, path_segments_,
      control_points_, velocity_presets_;
};

// Names the case being parsed in the message of a fault (SIGSEGV, SIGBUS), which is then handled
// as before (by the sanitizer runtime, or by ending the process).
class FaultLabel {
 public:
  explicit FaultLabel(const std::string& label);
  ~FaultLabel();
};

}  // namespace tarn::test
