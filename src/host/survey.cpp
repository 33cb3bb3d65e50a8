// The sizing pass: one walk over the input 64 bytes at a time. Each block becomes bitmaps of its
// line ends, commas and bars; lines are read off the line-end bitmap, and a line's comma and bar
// counts are differences of running counts taken at its two ends, so no line is scanned again.
// Lines break and sections are attributed exactly as the engine's line rules (text/lines.h)
// do; the bounds themselves are explained in tarn/capacity.hpp.
#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tarn/capacity.hpp"
#include "text/lines.h"

namespace tarn {
namespace {

// Shortest lines that can yield an element.
constexpr std::size_t kMinHitObjectLine = 9;    // "0,0,0,1,0"
constexpr std::size_t kMinSliderLine = 13;      // "0,0,0,2,0,B,1"
constexpr uint64_t kMinSliderCommas = 6;        // five fields, the curve, the slide count
constexpr std::size_t kMinTimingPointLine = 3;  // "0,0"
constexpr std::size_t kMinBreakLine = 5;        // "2,0,0"
constexpr std::size_t kMinColourLine = 12;      // "Combo1:0,0,0"
constexpr uint64_t kDefaultVelocityPresets = 3;

constexpr std::size_t kBlock = 64;

struct BlockMasks {
  uint64_t lf = 0, cr = 0, comma = 0, bar = 0;
};

// Bit i of each mask is set when byte i of the 64 bytes at p is that byte.
BlockMasks classify(const unsigned char* p) noexcept {
  BlockMasks m;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  const __m128i comma = _mm_set1_epi8(','), bar = _mm_set1_epi8('|');
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const int shift = 16 * i;
    m.lf |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << shift;
    m.cr |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << shift;
    m.comma |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)))) << shift;
    m.bar |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, bar)))) << shift;
  }
#else
  for (std::size_t i = 0; i < kBlock; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    m.lf |= p[i] == '\n' ? bit : 0;
    m.cr |= p[i] == '\r' ? bit : 0;
    m.comma |= p[i] == ',' ? bit : 0;
    m.bar |= p[i] == '|' ? bit : 0;
  }
#endif
  return m;
}

uint64_t below(unsigned i) noexcept { return i == 0 ? 0 : ~uint64_t{0} >> (64 - i); }

// The running state of the walk and what it has counted.
class Sizing {
 public:
  // A non-empty line [first, end) numbered `number`, holding `commas` commas and `bars` bars.
  void line(const unsigned char* first, const unsigned char* end, uint64_t number, uint64_t commas,
            uint64_t bars) noexcept {
    s_.lines = number;
    if (*first == '[' && is_header_line(first, end)) {
      section_ = section_named({reinterpret_cast<const char*>(first),
                                static_cast<std::size_t>(end - first)});
      preamble_ = false;
      ++s_.headers;
      s_.sections_present |= section_flag(section_);
      return;
    }
    Capacities& c = s_.capacities;
    const std::size_t n = static_cast<std::size_t>(end - first);
    switch (section_) {
      case Section::None:
        if (preamble_ && !s_.version_line)
          s_.version_line =
              is_version_line({reinterpret_cast<const char*>(first), static_cast<std::size_t>(n)});
        break;
      case Section::HitObjects:
        c.hit_objects += n >= kMinHitObjectLine;
        if (n >= kMinSliderLine && commas >= kMinSliderCommas) {
          ++c.sliders;
          bars_ += bars;
        }
        break;
      case Section::TimingPoints:
        c.timing_points += n >= kMinTimingPointLine;
        break;
      case Section::Events:
        c.breaks += n >= kMinBreakLine;
        break;
      case Section::Colours:
        c.combo_colours += n >= kMinColourLine;
        break;
      case Section::Editor:
        most_editor_items_ = std::max(most_editor_items_, commas + 1);
        break;
      default:
        break;
    }
  }

  Survey finish() noexcept {
    Capacities& c = s_.capacities;
    c.control_points = bars_;
    c.path_segments = c.sliders + bars_ / 2;
    c.velocity_presets = std::max(kDefaultVelocityPresets, most_editor_items_);
    return s_;
  }

 private:
  Survey s_;
  Section section_ = Section::None;
  bool preamble_ = true;
  uint64_t bars_ = 0;
  uint64_t most_editor_items_ = 0;
};

}  // namespace

Survey survey(std::span<const unsigned char> input) noexcept {
  Sizing sizing;
  if (input.empty()) return sizing.finish();
  const unsigned char* const last = input.data() + input.size();
  const unsigned char* const start = skip_byte_order_mark(input.data(), last);

  uint64_t number = 1;
  const unsigned char* line_start = start;
  // Commas and bars before the block, and before the last line end.
  uint64_t commas = 0, bars = 0;
  uint64_t commas_at_end = 0, bars_at_end = 0;
  uint64_t cr_carry = 0;  // a CR in the last byte of the previous block

  for (const unsigned char* base = start; base < last; base += kBlock) {
    const std::size_t size = std::min<std::size_t>(kBlock, static_cast<std::size_t>(last - base));
    BlockMasks m;
    if (size == kBlock) {
      m = classify(base);
    } else {
      unsigned char tail[kBlock] = {};
      std::memcpy(tail, base, size);
      m = classify(tail);
    }
    // Every CR ends a line, and an LF ends one unless it completes a CR LF.
    uint64_t ends = m.cr | (m.lf & ~((m.cr << 1) | cr_carry));
    cr_carry = m.cr >> 63;
    while (ends) {
      const unsigned i = static_cast<unsigned>(std::countr_zero(ends));
      ends &= ends - 1;
      const unsigned char* end = base + i;
      const uint64_t commas_here = commas + std::popcount(m.comma & below(i));
      const uint64_t bars_here = bars + std::popcount(m.bar & below(i));
      if (end > line_start)
        sizing.line(line_start, end, number, commas_here - commas_at_end, bars_here - bars_at_end);
      commas_at_end = commas_here;
      bars_at_end = bars_here;
      ++number;
      line_start = next_line_start(end, last);
    }
    commas += std::popcount(m.comma);
    bars += std::popcount(m.bar);
  }
  if (line_start < last)
    sizing.line(line_start, last, number, commas - commas_at_end, bars - bars_at_end);
  return sizing.finish();
}

}  // namespace tarn
