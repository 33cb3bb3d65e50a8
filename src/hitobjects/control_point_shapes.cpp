#include "hitobjects/control_point_shapes.h"

#if TARN_AVX2

#include <array>
#include <bit>

#include "hitobjects/point_digit_shuffles.h"
#include "simd/block.h"
#include "simd/near_end.h"

namespace tarn {
namespace {

// Every shape fits in 16 bytes (a pair of 3:3 points with both separators is exactly 16).
constexpr std::ptrdiff_t kWindow = 16;

using point_digits::empty_shuffle;
using point_digits::place_point;
using point_digits::point_values;
using point_digits::Shuffle;

constexpr Shuffle make_pair_shuffle(int x_len, int y_len) {
  Shuffle s = empty_shuffle();
  place_point(s, 0, 0, x_len, y_len);
  place_point(s, 8, x_len + y_len + 2, x_len, y_len);
  return s;
}

alignas(16) constexpr Shuffle kPair33 = make_pair_shuffle(3, 3);
alignas(16) constexpr Shuffle kPair32 = make_pair_shuffle(3, 2);
alignas(16) constexpr Shuffle kPair11 = make_pair_shuffle(1, 1);

// A pair shape: its non-digit positions among the first `span` bytes, the two ":" among them, the
// "|" between the points and the separator that closes the second one.
struct PairShape {
  uint32_t span_mask;
  uint32_t non_digits;
  uint32_t colons;
  uint32_t bar;
  uint32_t last_separator;
};

constexpr PairShape make_pair_shape(int x_len, int y_len) {
  const int colon = x_len;
  const int bar = x_len + y_len + 1;
  const int span = 2 * bar + 2;
  PairShape shape{};
  shape.span_mask = (1u << span) - 1;
  shape.colons = (1u << colon) | (1u << (bar + 1 + colon));
  shape.bar = 1u << bar;
  shape.last_separator = 1u << (span - 1);
  shape.non_digits = shape.colons | shape.bar | shape.last_separator;
  return shape;
}

constexpr PairShape kShape33 = make_pair_shape(3, 3);
constexpr PairShape kShape32 = make_pair_shape(3, 2);
constexpr PairShape kShape11 = make_pair_shape(1, 1);

struct WindowMasks {
  uint32_t non_digits;
  uint32_t colons;
  uint32_t bars;
  uint32_t separators;  // "|" or ","
};

bool matches(const WindowMasks& m, const PairShape& shape) {
  return (m.non_digits & shape.span_mask) == shape.non_digits &&
         (m.colons & shape.non_digits) == shape.colons && (m.bars & shape.bar) != 0 &&
         (m.separators & shape.last_separator) != 0;
}

// The 16 bytes at p; near the line end the bytes before it in a zeroed block, so nothing at or past
// end is read (a NUL byte is neither a digit nor a separator, so no shape runs past the line).
__m128i load_window(const unsigned char* p, const unsigned char* end) {
  static_assert(kWindow == 16);
  return simd::load16_zero_padded(p, end);
}

}  // namespace

ShapedPoints read_shaped_points(ControlPoint* pool, uint64_t* count, uint64_t capacity,
                                const unsigned char* p, const unsigned char* end) {
  if (*count >= capacity) return {nullptr, 0};
  const __m128i window = load_window(p, end);
  using simd::Splat;
  WindowMasks m;
  m.non_digits = simd::non_digit_mask(window);
  m.colons = simd::byte_mask(window, Splat::Colon);
  m.bars = simd::byte_mask(window, Splat::Bar);
  m.separators = m.bars | simd::byte_mask(window, Splat::Comma);

  if (capacity - *count >= 2) {
    const Shuffle* pair = nullptr;
    int span = 0;
    if (matches(m, kShape33)) {
      pair = &kPair33, span = 15;
    } else if (matches(m, kShape32)) {
      pair = &kPair32, span = 13;
    } else if (matches(m, kShape11)) {
      pair = &kPair11, span = 7;
    }
    if (pair != nullptr) {
      _mm_storeu_ps(reinterpret_cast<float*>(pool + *count), point_values(window, *pair));
      *count += 2;
      return {p + span, 2};
    }
  }

  // One point: x of 1-4 digits, ":", y of 1-4 digits, then "|" or ",".
  const int x_len = std::countr_zero(m.non_digits);  // 16 or more when the window is all digits
  if (x_len < 1 || x_len > 4 || !(m.colons >> x_len & 1)) return {nullptr, 0};
  const int y_len = std::countr_zero(m.non_digits >> (x_len + 1));
  if (y_len < 1 || y_len > 4) return {nullptr, 0};
  const int after = x_len + 1 + y_len;
  if (!(m.separators >> after & 1)) return {nullptr, 0};
  const __m128 values = point_values(window, point_digits::single_shuffle(x_len, y_len));
  _mm_storel_pi(reinterpret_cast<__m64*>(pool + *count), values);
  *count += 1;
  return {p + after, 1};
}

}  // namespace tarn

#endif
