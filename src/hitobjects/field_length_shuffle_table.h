// Byte placement for the vector reading of a hit-object line's five leading fields. One entry per
// combination of field lengths (x 1-3, y 1-3, time 1-10, type 1-3, hit sound 1-2 digits: 540).
// Applied to the first 32 bytes of the line (after subtracting '0'), an entry's lane permutation
// and byte shuffle put every digit, right-aligned, where the multiply-add weights turn it into
// its field's value:
//   lanes 0, 1, 2: x, y, type        bytes weighted 0, 100, 10, 1
//   lanes 3 and 4: hit sound         bytes weighted 0, 0, 10, 1 (the sum of both lanes)
//   lane 5:        time digits 1-2 of 10   weighted 0, 0, 10, 1
//   lanes 6, 7:    time, 4 digits each     weighted 10, 1, 10, 1, then 100, 1
// vpshufb cannot cross the two 128-bit halves, so the permutation first gathers into the low half
// the 32-bit words that hold x, y and type, and into the high half those that hold the time; the
// hit-sound digits go to whichever half already has (or has room for) their word.
#pragma once

#include <array>
#include <cstdint>

namespace tarn {

struct alignas(32) FieldLengthShuffle {
  uint32_t permutation[8];
  uint8_t shuffle[32];
};
static_assert(sizeof(FieldLengthShuffle) == 64);

inline constexpr int kFieldLengthShuffleCount = 540;

// Index of the entry for the field end positions p0..p3 (the commas after x, y, time and type)
// and the hit-sound length. Derivation: with field lengths x, y, t, k (type), p0 = x,
// p1 = p0 + 1 + y, p2 = p1 + 1 + t, p3 = p2 + 1 + k, so
//   60 p0 + 27 p1 + 2 p2 + p3 = 90 x + 30 y + 3 t + k + 34
//                             = 90 (x-1) + 30 (y-1) + 3 (t-1) + (k-1) + 158,
// a mixed-radix number (k-1 < 3, t-1 < 10, y-1 < 3, x-1 < 3) counting 0 to 269 once each;
// doubled, plus the hit-sound length - 1 (0 or 1), it counts 0 to 539 once each (the test
// FieldLengthShuffleTable.IndicesAreDenseAndUnique checks it).
inline constexpr int field_length_shuffle_index(int p0, int p1, int p2, int p3, int hit_sound) {
  return 2 * (60 * p0 + 27 * p1 + 2 * p2 + p3) + (hit_sound - 1) - 316;
}

// The same from p0..p3 packed into the four 16-bit lanes of a word (p0 lowest): one
// multiplication by the lanes 1, 2, 27, 60 (lowest first) sums 60 p0 + 27 p1 + 2 p2 + p3 into the
// top lane; the lower lanes' sums stay far below 2^16 (positions are below 33), so no carry
// reaches it.
inline constexpr int field_length_shuffle_index(uint64_t packed, int hit_sound) {
  return 2 * static_cast<int>((packed * 0x003C001B00020001ull) >> 48) + (hit_sound - 1) - 316;
}

namespace detail {

constexpr bool packed_index_agrees() {
  for (int p0 = 1; p0 <= 3; ++p0)
    for (int p1 = p0 + 2; p1 <= p0 + 4; ++p1)
      for (int p2 = p1 + 2; p2 <= p1 + 11; ++p2)
        for (int p3 = p2 + 2; p3 <= p2 + 4; ++p3) {
          const uint64_t packed =
              uint64_t(p0) | uint64_t(p1) << 16 | uint64_t(p2) << 32 | uint64_t(p3) << 48;
          if (field_length_shuffle_index(packed, 1) !=
              field_length_shuffle_index(p0, p1, p2, p3, 1))
            return false;
        }
  return true;
}
static_assert(packed_index_agrees());

}  // namespace detail

namespace detail {

constexpr uint8_t kZeroByte = 0x80;  // a shuffle index with the top bit set yields 0

struct HalfBuilder {
  int words[4] = {0, 0, 0, 0};
  int used = 0;
  constexpr int slot_of(int word) const {
    for (int i = 0; i < used; ++i) {
      if (words[i] == word) return i;
    }
    return -1;
  }
  constexpr int add(int word) {
    const int existing = slot_of(word);
    if (existing >= 0) return existing;
    if (used == 4) return -1;
    words[used] = word;
    return used++;
  }
};

constexpr FieldLengthShuffle make_entry(int x, int y, int t, int k, int h) {
  const int p0 = x, p1 = p0 + 1 + y, p2 = p1 + 1 + t, p3 = p2 + 1 + k;
  HalfBuilder low, high;
  FieldLengthShuffle e{};
  for (uint8_t& b : e.shuffle) b = kZeroByte;

  // Places the digit at window byte `source` into destination byte `dest` (0..31).
  auto place = [&](HalfBuilder& half, int half_base, int source, int dest) {
    const int slot = half.add(source / 4);
    if (slot < 0) throw "no room in half";  // unreachable: checked for all 540 entries below
    e.shuffle[dest] = static_cast<uint8_t>(slot * 4 + source % 4);
    (void)half_base;
  };
  // Right-aligned fields of up to three digits in lanes 0..2 (bytes 1..3 of the lane).
  auto place_short = [&](int first, int length, int lane) {
    for (int i = 0; i < length; ++i) place(low, 0, first + i, lane * 4 + 4 - length + i);
  };
  place_short(0, x, 0);
  place_short(p0 + 1, y, 1);
  place_short(p2 + 1, k, 2);
  // Time: ten slots, lane 5 bytes 2..3 then lanes 6 and 7; dest bytes are within the high half.
  constexpr int time_slots[10] = {22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
  for (int i = 0; i < t; ++i) place(high, 16, p1 + 1 + i, time_slots[10 - t + i]);
  // Hit sound: tens at byte 2, ones at byte 3 of lane 3 (low) or lane 4 (high).
  for (int i = 0; i < h; ++i) {
    const int source = p3 + 1 + i;
    const int byte_in_lane = 4 - h + i;
    const int word = source / 4;
    if (low.slot_of(word) >= 0 || (high.slot_of(word) < 0 && low.used < 4)) {
      place(low, 0, source, 12 + byte_in_lane);
    } else {
      place(high, 16, source, 16 + byte_in_lane);
    }
  }
  // Shuffle indices in the high half are relative to that half, as vpshufb reads them.
  for (int i = 0; i < 4; ++i) {
    e.permutation[i] = static_cast<uint32_t>(low.words[i]);
    e.permutation[4 + i] = static_cast<uint32_t>(high.words[i]);
  }
  return e;
}

constexpr std::array<FieldLengthShuffle, kFieldLengthShuffleCount> make_table() {
  std::array<FieldLengthShuffle, kFieldLengthShuffleCount> table{};
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 3; ++y)
      for (int t = 1; t <= 10; ++t)
        for (int k = 1; k <= 3; ++k)
          for (int h = 1; h <= 2; ++h) {
            const int p0 = x, p1 = p0 + 1 + y, p2 = p1 + 1 + t, p3 = p2 + 1 + k;
            table[field_length_shuffle_index(p0, p1, p2, p3, h)] = make_entry(x, y, t, k, h);
          }
  return table;
}

}  // namespace detail

// Built at compile time; about 34 KB of read-only data.
inline constexpr std::array<FieldLengthShuffle, kFieldLengthShuffleCount> FieldLengthShuffleTable =
    detail::make_table();

}  // namespace tarn
