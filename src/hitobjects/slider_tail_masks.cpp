#include "hitobjects/slider_tail_masks.h"

#if TARN_AVX2

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "hitobjects/decimal_position.h"
#include "hitobjects/hit_sample.h"
#include "hitobjects/point_digit_shuffles.h"
#include "hitobjects/slider_tail.h"
#include "simd/block.h"
#include "simd/near_end.h"
#include "simd/splat.h"
#include "text/format_version.h"
#include "values/exact_decimal.h"
#include "values/vector_decimal.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

constexpr uint32_t kWindow = 64;
// With fewer bytes readable than this, the tail is copied into a zeroed block first, so every load
// stays in bounds.
constexpr uint32_t kShortTail = 32;

// The tail's bytes at data[0, length); `readable` bytes from data may be loaded (at least 32).
// The bytes past the tail, up to `readable`, are the lines after it: loaded, never classified.
struct TailBytes {
  const unsigned char* data;
  uint32_t length;
  uint32_t readable;
};

// Bit i stands for the byte at the window's start + i; bytes at or past the tail's end have no
// bit in any class.
struct Classes {
  uint64_t commas;
  uint64_t bars;
  uint64_t colons;
  uint64_t digits;
};

[[gnu::always_inline]] inline Classes classify(__m256i v, uint32_t skip) {
  using simd::Splat;
  const auto from_skip = [skip](uint32_t mask) { return uint64_t{mask} >> skip; };
  return Classes{from_skip(simd::byte_mask(v, Splat::Comma)),
                 from_skip(simd::byte_mask(v, Splat::Bar)),
                 from_skip(simd::byte_mask(v, Splat::Colon)), from_skip(simd::digit_mask(v))};
}

// The classes of the 32 bytes at offset `at`. Near the end of what may be read, the block that
// ends there is loaded and its masks shifted down, so no load passes the end.
[[gnu::always_inline]] inline Classes classify_block(const TailBytes& t, uint32_t at) {
  uint32_t skip;
  const __m256i v = simd::load32_backed_up(t.data, at, t.readable, &skip);
  return classify(v, skip);
}

// The classes of the 64 bytes from offset `at` (at < length). kReadable: the caller knows that
// the 64 bytes may be read.
template <bool kReadable = false>
[[gnu::always_inline]] inline Classes classify_window(const TailBytes& t, uint32_t at) {
  Classes c;
  if (kReadable || at + 64 <= t.readable) {
    // Both blocks whole: no backing up, no shifts.
    const Classes low =
        classify(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.data + at)), 0);
    const Classes high =
        classify(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.data + at + 32)), 0);
    c = Classes{low.commas | high.commas << 32, low.bars | high.bars << 32,
                low.colons | high.colons << 32, low.digits | high.digits << 32};
  } else {
    c = classify_block(t, at);
    if (at + 32 < t.length) {
      const Classes high = classify_block(t, at + 32);
      c.commas |= high.commas << 32;
      c.bars |= high.bars << 32;
      c.colons |= high.colons << 32;
      c.digits |= high.digits << 32;
    }
  }
  // The bytes past the tail's end lose their bits (an index of 64 keeps every bit).
  const uint64_t in_tail = _bzhi_u64(~uint64_t{0}, std::min(t.length - at, kWindow));
  c.commas &= in_tail;
  c.bars &= in_tail;
  c.colons &= in_tail;
  c.digits &= in_tail;
  return c;
}

// The 16 bytes at offset `at` (at < length); bytes past what may be read come in as zeros.
[[gnu::always_inline]] inline __m128i load_16(const TailBytes& t, uint32_t at) {
  return simd::load16_sliding(t.data, at, t.readable);
}

// The control points of a window that are not all plain digits: each number is "-" (optional),
// digits, and optionally "." and digits. The structure (bars and colons alternating, no empty
// number) is checked by the caller; this checks the numbers' bytes. Bits are relative to the
// window's start, region holds the points' bytes.
struct SignedPointShape {
  uint64_t minus_signs;
  uint64_t points;

  // The "-" and "." of the 64 bytes from `start`, loaded as classify_window loads them: classes
  // only the rarer windows need. Bytes past the tail may keep their bits: only those of the
  // points' region are looked at.
  static SignedPointShape of_window(const TailBytes& t, uint32_t start) {
    uint32_t skip;
    __m256i v = simd::load32_backed_up(t.data, start, t.readable, &skip);
    SignedPointShape shape{uint64_t{simd::byte_mask(v, simd::Splat::Minus)} >> skip,
                           uint64_t{simd::byte_mask(v, simd::Splat::Dot)} >> skip};
    if (start + 32 < t.length) {
      v = simd::load32_backed_up(t.data, start + 32, t.readable, &skip);
      shape.minus_signs |= (uint64_t{simd::byte_mask(v, simd::Splat::Minus)} >> skip) << 32;
      shape.points |= (uint64_t{simd::byte_mask(v, simd::Splat::Dot)} >> skip) << 32;
    }
    return shape;
  }

  // separators: the region's "|" and ":" (and the byte that ends it); each number starts right
  // after one of them.
  bool fits(const Classes& c, uint64_t region, uint64_t separators) const {
    return are_decimal_numbers(region, c.bars | c.colons, separators << 1, c.digits, minus_signs,
                               points);
  }
};

// The number in [first, last) (offsets from the window's start, the bytes checked by
// SignedPointShape::fits) as a position. False: the general reader must decide.
template <bool kChecked>
[[gnu::always_inline]] inline bool read_signed_number(const TailBytes& t, uint32_t start,
                                                      const SignedPointShape& shape, uint32_t first,
                                                      uint32_t last, bool keep_fractions,
                                                      float* out) {
  const auto negative = static_cast<uint32_t>(shape.minus_signs >> first & 1);
  const uint32_t digits_at = first + negative;
  if (last - digits_at > 16) return false;
  const __m128i text =
      kChecked ? load_16(t, start + digits_at)
               : _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data + start + digits_at));
  return read_decimal_position(text, last - digits_at, shape.points >> digits_at, negative != 0,
                               keep_fractions, out);
}

// A reading of the window: positions are offsets in the tail, shifts are relative to `start`,
// and every position looked at lies before the tail's end, which the window reaches (length -
// start <= 64).
struct Cursor {
  uint32_t start;
  Classes c;
  uint64_t stops;  // the "," of the window and, when it has a bit there, the tail's end

  Cursor(uint32_t window_start, const Classes& classes, uint32_t length)
      : start(window_start),
        c(classes),
        stops(classes.commas |
              (length - window_start < 64 ? uint64_t{1} << (length - window_start) : 0)) {}

  [[gnu::always_inline]] uint32_t digit_run(uint32_t at) const {
    return std::countr_one(c.digits >> (at - start));
  }
  // The first "," at or after at (at <= length), or the tail's end. The stops below at are
  // cleared (all of them when at is the window's end, 64 bytes on); with none left the scan gives
  // 64, the window's end, which is then the tail's end.
  [[gnu::always_inline]] uint32_t next_comma(uint32_t at) const {
    return start +
           static_cast<uint32_t>(std::countr_zero(stops & ~_bzhi_u64(~uint64_t{0}, at - start)));
  }
};

// kFallback: a decline hands the line to the full reading (a tail call) instead of returning
// false, so the slider reader is one call for the common line. kOneWindow: the caller has made
// sure that the tail fits in one window (at most 64 bytes) and that 64 bytes may be read; the
// same reading then needs no loop over windows and keeps fewer values in registers.
template <bool kFallback, bool kOneWindow = false>
[[gnu::always_inline]] inline bool read_tail_from_masks(Beatmap* out, HitObjectCounts* counts,
                                                        HitObject* object, const unsigned char* p,
                                                        const unsigned char* end,
                                                        const unsigned char* readable_end) {
  // Inlined at each use: called out of line, it made every call build a closure of the
  // arguments' addresses on the stack first.
  const auto decline = [&]() __attribute__((always_inline)) {
    if constexpr (kFallback) return read_slider_tail_with_shortcuts(out, counts, object, p, end);
    return false;
  };
  const auto length = static_cast<uint64_t>(end - p);
  if (length < 16 || length > 0xFFFF) return decline();
  __m128i block[4];  // 16-byte alignment is enough; wider would cost a stack realignment
  // No load reaches further than a window past the tail's last byte.
  const auto readable =
      static_cast<uint32_t>(std::min(static_cast<uint64_t>(readable_end - p), length + kWindow));
  TailBytes t{p, static_cast<uint32_t>(length), readable};
  Classes c;
  if (!kOneWindow && readable < kShortTail) {
    // A short tail at the input's end. The first 16 bytes, and the rest slid down from the 16
    // that end the tail, zeros after; the masks come from the register, the later loads from the
    // copy.
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    const __m128i rest = _mm_shuffle_epi8(last, simd::slide_control(16 + (kShortTail - length)));
    const __m256i v = _mm256_set_m128i(rest, head);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + 2), _mm256_setzero_si256());
    t = TailBytes{reinterpret_cast<const unsigned char*>(block), static_cast<uint32_t>(length), 64};
    c = classify(v, 0);
  } else {
    c = classify_window<kOneWindow>(t, 0);
  }
  const unsigned char* d = t.data;
  const uint32_t n = t.length;
  if (!is_curve_letter(d[0]) || d[1] != '|') return decline();

  // 1. Control points "x:y" up to the first ",": each number one to four digits, or signed or
  // fractional in the windows that are not all plain. A window holds the points up to its first
  // ",", or, with none in it, up to its last "|", where the next window starts.
  const uint64_t first_point = counts->control_points;
  const uint64_t room = out->ControlPoints.count - first_point;
  ControlPoint* const points = out->ControlPoints.data + first_point;
  uint64_t point_count = 0;
  uint32_t start = 0;  // the window's first byte
  uint32_t from = 1;   // the "|" of the window's first point, relative to start
  uint32_t region_end = 0;
  for (;;) {
    // One window: with no "," in it, the points never end (the general reading decides).
    if (kOneWindow && c.commas == 0) return decline();
    const bool last_window = kOneWindow || c.commas != 0;
    if (last_window) {
      region_end = static_cast<uint32_t>(std::countr_zero(c.commas));
    } else {
      if (start + kWindow >= n || c.bars == 0) return decline();
      region_end = 63 - static_cast<uint32_t>(std::countl_zero(c.bars));
    }
    if (region_end <= from) return decline();  // no whole point in the window
    const uint64_t region = ((uint64_t{1} << region_end) - 1) & (~uint64_t{0} << from);
    // The separators: the "|" and ":" of the points, then the byte that ends the region.
    const uint64_t separators = ((c.bars | c.colons) & region) | uint64_t{1} << region_end;
    const uint64_t colons = c.colons & region;
    const uint64_t digits = c.digits & region;
    // The region is "|x:y" repeated exactly when no two separators touch and every second
    // separator is the ":" (so they alternate and the region's end closes a y). The points are
    // plain, one to four digits in x and y, when every other byte is a digit and no five digits
    // follow each other; else they may still be signed or fractional numbers.
    if ((separators & separators >> 1) | (colons ^ _pdep_u64(0xAAAAAAAAAAAAAAAAull, separators))) {
      return decline();
    }
    // Runs of two digits, then of four, then of five.
    const uint64_t runs_of_two = digits & digits >> 1;
    const uint64_t runs_of_four = runs_of_two & runs_of_two >> 2;
    const uint64_t runs_of_five = runs_of_four & digits >> 4;
    const bool plain = (((~c.digits ^ (c.bars | c.colons)) & region) | runs_of_five) == 0;
    SignedPointShape shape{};
    if (!plain) {
      shape = SignedPointShape::of_window(t, start);
      if (!shape.fits(c, region, separators)) return decline();
    }
    const auto window_points = static_cast<uint64_t>(std::popcount(colons));
    if (room - point_count < window_points) return decline();
    // Each point: its "|", its ":" and the separator after it. The loads reach 16 bytes past a
    // point's first digit, so without 16 readable bytes after the region they take the checked
    // path (only near the end of a short tail).
    uint64_t bars = separators & ~colons;
    uint64_t points_left = colons;
    ControlPoint* at = points + point_count;
    // Walks the points of the window in order, handing each one's "|", ":" and closing
    // separator to read_point, which stores it at `at` or declines.
    const auto walk_points = [&](auto read_point) {
      uint32_t bar = static_cast<uint32_t>(std::countr_zero(bars));
      bars &= bars - 1;
      do {
        const auto next = static_cast<uint32_t>(std::countr_zero(bars));
        const auto colon = static_cast<uint32_t>(std::countr_zero(points_left));
        points_left &= points_left - 1;
        if (!read_point(bar, colon, next)) return false;
        ++at;
        bar = next;
        bars &= bars - 1;
      } while (bars != 0);
      return true;
    };
    // Plain points: both numbers at once by their digit counts.
    const auto read_points = [&](auto checked) {
      walk_points([&](uint32_t bar, uint32_t colon, uint32_t next) {
        const __m128i text =
            checked ? load_16(t, start + bar + 1)
                    : _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data + start + bar + 1));
        const __m128 xy = point_digits::point_values(
            text, point_digits::single_shuffle(colon - bar - 1, next - colon - 1));
        _mm_storel_pi(reinterpret_cast<__m64*>(at), xy);
        return true;
      });
    };
    // Signed and fractional points, one number at a time.
    const auto read_signed_points = [&](auto checked) {
      const bool keep_fractions = positions_keep_fractions(out->FormatVersion);
      return walk_points([&](uint32_t bar, uint32_t colon, uint32_t next) {
        constexpr bool kChecked = decltype(checked)::value;
        return read_signed_number<kChecked>(t, start, shape, bar + 1, colon, keep_fractions,
                                            &at->X) &&
               read_signed_number<kChecked>(t, start, shape, colon + 1, next, keep_fractions,
                                            &at->Y);
      });
    };
    const bool unchecked_loads = start + region_end + 16 <= t.readable;
    if (plain) {
      if (unchecked_loads) {
        read_points(std::false_type{});
      } else {
        read_points(std::true_type{});
      }
    } else if (!(unchecked_loads ? read_signed_points(std::false_type{})
                                 : read_signed_points(std::true_type{}))) {
      return decline();
    }
    point_count += window_points;
    if (last_window) break;
    start += region_end;
    from = 0;
    c = classify_window(t, start);
  }
  const uint32_t separator = start + region_end;  // the "," after the points

  // The rest of the tail must lie in one window.
  if (!kOneWindow && n - start > kWindow) {
    if (n - separator > kWindow) return decline();
    start = separator;
    c = classify_window(t, separator);
  }
  const Cursor cur(start, c, n);

  // 2. Slides: one to four digits.
  const uint32_t slides_at = separator + 1;
  if (slides_at >= n) return decline();
  const uint32_t slides_len = cur.digit_run(slides_at);
  if (slides_len - 1 > 3) return decline();
  uint32_t slides_read = 0;
  for (uint32_t i = 0; i < slides_len; ++i)
    slides_read = slides_read * 10 + (d[slides_at + i] - '0');
  if (slides_read > kSlidesLimit) return decline();
  const uint32_t slides = slides_read < 1 ? 1u : slides_read;
  uint32_t at = slides_at + slides_len;

  double length_value = 0.0;
  StrView edge_sounds{0, nullptr};
  StrView edge_sets{0, nullptr};
  StrView hit_sample{0, nullptr};
  if (at != n) {
    // 3. Length: digits, optionally "." and more digits, sixteen digits at most. The field runs
    // to the next ","; within it every byte but one "." must be a digit. Read without branches
    // on its shape, which follows the random order of the lines.
    if (d[at] != ',' || ++at == n) return decline();
    const uint32_t length_at = at;
    at = cur.next_comma(length_at);
    const uint32_t field_len = at - length_at;
    if (field_len - 1 > 15) return decline();
    const __m128i text = load_16(t, length_at);
    const uint32_t in_field = (uint32_t{1} << field_len) - 1;
    const auto non_digits =
        static_cast<uint32_t>(~(cur.c.digits >> (length_at - cur.start))) & in_field;
    const uint32_t point = simd::byte_mask(text, simd::Splat::Dot) & in_field;
    const uint32_t has_point = point != 0;
    if ((non_digits ^ point) | (point & (point - 1)) | (field_len == has_point)) return decline();
    const uint32_t digit_count = field_len - has_point;
    // Without a ".", the integer part is the whole field: no digit is a fraction.
    const uint32_t integer_len =
        static_cast<uint32_t>(std::countr_zero(point | uint32_t{1} << field_len));
    const uint32_t fraction_len = digit_count - integer_len;
    const uint64_t mantissa = decimal_mantissa(close_point_gap(text, integer_len), digit_count);
    if (mantissa > kLargestExactMantissa) return decline();
    // Dividing by 1e0 leaves the value as it is.
    length_value = static_cast<double>(mantissa) / kExactPowersOfTen[fraction_len];
    if (!(length_value <= kSliderLengthLimit)) return decline();

    // 4. Edge sounds (any text), edge sets and hit sample: the next three comma-separated views.
    if (at != n) {
      const uint32_t sounds_at = at + 1;
      const uint32_t sounds_end = cur.next_comma(sounds_at);
      edge_sounds = make_view(p + sounds_at, p + sounds_end);
      if (sounds_end != n) {
        const uint32_t sets_at = sounds_end + 1;
        const uint32_t sets_end = cur.next_comma(sets_at);
        edge_sets = make_view(p + sets_at, p + sets_end);
        // Entries "d:d" joined by "|": digits, ":", digit, "|", ... in a fixed rhythm of four.
        const uint32_t sets_len = sets_end - sets_at;
        if (sets_len != 0) {
          const uint32_t shift = sets_at - cur.start;
          if (!short_edge_sets_match(cur.c.digits >> shift, cur.c.colons >> shift,
                                     cur.c.bars >> shift, sets_len)) {
            return decline();
          }
        }
        if (sets_end != n) {
          const uint32_t sample_at = sets_end + 1;
          const uint32_t sample_end = cur.next_comma(sample_at);
          hit_sample = make_view(p + sample_at, p + sample_end);
          // Only the first two fields count: "d:d:" settles it.
          if (sample_end != sample_at) {
            if (sample_end - sample_at < 4) return decline();
            const uint32_t shift = sample_at - cur.start;
            if (!slider_sample_head_matches(cur.c.digits >> shift, cur.c.colons >> shift)) {
              return decline();
            }
          }
        }
      }
    }
  }

  // 5. The slider itself, written in place now that the line is certain to be taken.
  if (counts->sliders >= out->Sliders.count) return decline();
  Slider* const slider = out->Sliders.data + counts->sliders;
  slider->FirstPoint = static_cast<uint32_t>(first_point);
  slider->PointCount = static_cast<uint32_t>(point_count);
  slider->FirstSegment = static_cast<uint32_t>(counts->path_segments);
  slider->SegmentCount = 0;
  static_assert(offsetof(Slider, CurveType) == offsetof(Slider, Slides) + 4 &&
                offsetof(Slider, Length) == offsetof(Slider, Slides) + 8);
  // Slides, the curve letter and the padding after it as one word, the padding zero as in a
  // record built from scratch.
  const uint64_t slides_and_curve = slides | uint64_t{d[0]} << 32;
  std::memcpy(&slider->Slides, &slides_and_curve, sizeof slides_and_curve);
  slider->Length = length_value;
  slider->EdgeSounds = edge_sounds;
  slider->EdgeSets = edge_sets;
  object->SliderIndex = static_cast<int32_t>(counts->sliders);
  object->HitSample = hit_sample;
  ++counts->sliders;
  counts->control_points = first_point + point_count;
  return true;
}

}  // namespace

bool read_common_slider_tail(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                             const unsigned char* p, const unsigned char* end,
                             const unsigned char* readable_end) {
  return read_tail_from_masks<false>(out, counts, object, p, end, readable_end);
}

bool read_slider_tail_from_masks(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                                 const unsigned char* p, const unsigned char* end,
                                 const unsigned char* readable_end) {
  return read_tail_from_masks<true>(out, counts, object, p, end, readable_end);
}

bool read_one_window_slider_tail_from_masks(Beatmap* out, HitObjectCounts* counts,
                                            HitObject* object, const unsigned char* p,
                                            const unsigned char* end,
                                            const unsigned char* readable_end) {
  return read_tail_from_masks<true, true>(out, counts, object, p, end, readable_end);
}

}  // namespace tarn

#endif
