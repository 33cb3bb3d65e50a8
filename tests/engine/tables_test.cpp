/*
 * Checks the hash tables that map section headers, keys, value names and event types to their
 * entries. A table pairs its entries with a slot array that holds entry numbers, and a lookup
 * hashes the word with fnv1a to find its way in. The tests rebuild the slot arrays by the
 * insertion rule, then look up each word and some near misses.
 */
#include "keyvalue/key_tables.h"
#include "text/section_table.h"
#include "timing/event_types.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarn {
namespace {

// Gives the bytes without copying or adding a NUL, so the length has to be passed separately.
const unsigned char* bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// The slot array that inserting the entries in order, with linear probing, must produce.
template <typename Table>
void expect_layout_rule(const Table& table) {
  std::vector<uint64_t> expected(table.slots.size(), 0);
  // The mask works as a remainder only if the number of slots is a power of two.
  const std::size_t mask = expected.size() - 1;
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    std::size_t s = fnv1a(entry_word(table.entries[i])) & mask;
    while (expected[s] != 0) s = (s + 1) & mask;
    // Slots store the index plus one because 0 marks an empty slot; entry 0 is stored as 1.
    expected[s] = i + 1;
  }
  EXPECT_EQ(std::vector<uint64_t>(table.slots.begin(), table.slots.end()), expected);
  // At least half the slots stay empty, so linear probing for an absent word reaches an empty slot
  // and ends.
  EXPECT_GE(table.slots.size(), 2 * table.entries.size());
}

template <typename Table>
void expect_every_word_found(const Table& table) {
  for (const auto& e : table.entries) {
    const std::string_view word = entry_word(e);
    EXPECT_EQ(table_lookup(table, bytes(word), word.size()), &e) << word;
    // One byte longer than the longest word: refused before hashing.
    const std::string longer = std::string(word) + std::string(table.longest, 'x');
    EXPECT_EQ(table_lookup(table, bytes(longer), longer.size()), nullptr);
  }
  EXPECT_EQ(table_lookup(table, bytes(""), 0), nullptr);
}

TEST(Tables, SlotArraysFollowTheLayoutRuleAndEveryWordIsFound) {
  expect_layout_rule(SectionTable);
  expect_layout_rule(GeneralKeyTable);
  expect_layout_rule(EditorKeyTable);
  expect_layout_rule(MetadataKeyTable);
  expect_layout_rule(DifficultyKeyTable);
  expect_layout_rule(SampleSetTable);
  expect_layout_rule(CountdownTable);
  expect_layout_rule(EventTypeTable);
  expect_every_word_found(SectionTable);
  expect_every_word_found(GeneralKeyTable);
  expect_every_word_found(EditorKeyTable);
  expect_every_word_found(MetadataKeyTable);
  expect_every_word_found(DifficultyKeyTable);
  expect_every_word_found(SampleSetTable);
  expect_every_word_found(CountdownTable);
  expect_every_word_found(EventTypeTable);
}

TEST(Tables, LookupIsExactAndCaseSensitive) {
  const std::string_view misses[] = {"title", "Title ", " Title", "TitleX", "Titl"};
  for (std::string_view key : misses) {
    EXPECT_EQ(table_lookup(MetadataKeyTable, bytes(key), key.size()), nullptr) << key;
  }
  // A key of another section's table is not found.
  EXPECT_EQ(table_lookup(GeneralKeyTable, bytes("Title"), 5), nullptr);
  // The trailing space makes this a different word, which is why the driver treats such a header
  // as naming no section.
  EXPECT_EQ(table_lookup(SectionTable, bytes("[General] "), 10), nullptr);
  EXPECT_EQ(table_lookup(EventTypeTable, bytes("video"), 5), nullptr);
  EXPECT_EQ(table_lookup(EventTypeTable, bytes("Video"), 5)->handler, &on_video_event);
  // The number and the name of an event type are separate entries that lead to the same handler.
  EXPECT_EQ(table_lookup(EventTypeTable, bytes("1"), 1)->handler, &on_video_event);
  EXPECT_EQ(table_lookup(EventTypeTable, bytes("Break"), 5)->handler, &on_break_event);
  EXPECT_EQ(table_lookup(CountdownTable, bytes("DoubleSpeed"), 11)->value, 3u);
  EXPECT_EQ(table_lookup(SectionTable, bytes("[HitObjects]"), 12)->value, 8u);
}

TEST(Tables, KnownHashesAndSharedHomeSlots) {
  EXPECT_EQ(fnv1a("[General]"), 0x74C1F7BDu);
  EXPECT_EQ(fnv1a("None"), 0x304FF7FBu);
  // "[Metadata]", "[Difficulty]" and "[Events]" share home slot 6.
  for (std::string_view w : {"[Metadata]", "[Difficulty]", "[Events]"}) {
    // Masking with 15 gives the home slot in an array of 16. Three words that start at one slot
    // make linear probing do real work.
    EXPECT_EQ(fnv1a(w) & 15, 6u) << w;
  }
}

}  // namespace
}  // namespace tarn
