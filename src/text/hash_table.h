// Constant open-addressing tables keyed by the 32-bit FNV-1a hash of a word. Every word the
// parser recognises by name goes through one of these. The tables are built at compile time from
// their word lists: M slots (the smallest power of two at least twice the entry count), each entry
// placed at hash & (M - 1) or the next free slot upwards, wrapping. Slots hold 1-based entry
// indices, 0 for empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarn {

inline constexpr uint32_t fnv1a(const unsigned char* p, std::size_t n) {
  uint32_t h = 0x811C9DC5u;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x01000193u;
  }
  return h;
}

inline constexpr uint32_t fnv1a(std::string_view s) {
  uint32_t h = 0x811C9DC5u;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x01000193u;
  }
  return h;
}

template <typename Handler>
struct KeyEntry {
  uint64_t length;
  const char* key;
  Handler handler;
  uint32_t hash;
};

struct EnumEntry {
  uint64_t length;
  const char* word;
  uint32_t value;
  uint32_t hash;
};

inline constexpr std::size_t slot_count_for(std::size_t entries) {
  std::size_t m = 1;
  while (m < 2 * entries) m *= 2;
  return m;
}

template <typename Entry, std::size_t N>
struct HashTable {
  static constexpr std::size_t kSlotCount = slot_count_for(N);
  std::array<Entry, N> entries;
  std::array<uint64_t, kSlotCount> slots;
  uint64_t longest;
};

template <typename Entry>
constexpr std::string_view entry_word(const Entry& e) {
  if constexpr (requires { e.word; }) {
    return std::string_view(e.word, e.length);
  } else {
    return std::string_view(e.key, e.length);
  }
}

// Builds a table from entries whose word and payload are set; fills lengths, hashes and slots.
template <typename Entry, std::size_t N>
constexpr HashTable<Entry, N> make_hash_table(std::array<Entry, N> entries) {
  HashTable<Entry, N> table{entries, {}, 0};
  constexpr std::size_t mask = HashTable<Entry, N>::kSlotCount - 1;
  for (std::size_t i = 0; i < N; ++i) {
    Entry& e = table.entries[i];
    const char* text = nullptr;
    if constexpr (requires { e.word; }) {
      text = e.word;
    } else {
      text = e.key;
    }
    e.length = std::char_traits<char>::length(text);
    e.hash = fnv1a(std::string_view(text, e.length));
    if (e.length > table.longest) table.longest = e.length;
    std::size_t s = e.hash & mask;
    while (table.slots[s] != 0) s = (s + 1) & mask;
    table.slots[s] = i + 1;
  }
  return table;
}

// The entry whose word equals [key, key + length) exactly, or nullptr.
template <typename Entry, std::size_t N>
const Entry* table_lookup(const HashTable<Entry, N>& table, const unsigned char* key,
                          uint64_t length) {
  // Over-long keys are refused before hashing, so long garbage stays cheap.
  if (length == 0 || length > table.longest) return nullptr;
  const uint32_t h = fnv1a(key, length);
  constexpr std::size_t mask = HashTable<Entry, N>::kSlotCount - 1;
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    const uint64_t slot = table.slots[s];
    if (slot == 0) return nullptr;
    const Entry& e = table.entries[slot - 1];
    if (e.hash == h && e.length == length) {
      const std::string_view word = entry_word(e);
      if (std::memcmp(word.data(), key, length) == 0) return &e;
    }
  }
}

}  // namespace tarn
