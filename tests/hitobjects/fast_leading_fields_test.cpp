/*
 * Checks the vector reading of a line's five leading fields against a plain byte-by-byte reading,
 * and checks that the shuffle-table index gives each combination of field lengths its own slot.
 * The generated-lines test makes comma-separated digit fields from a fixed seed, damages some of
 * them and hands the same line to both readers. They must agree on whether the line matches and,
 * if it does, on all five values. A build without vectors must answer NotMatched for every line
 * instead.
 */
#include "hitobjects/fast_leading_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hitobjects/field_length_shuffle_table.h"
#include "simd/backend.h"

namespace tarn {
namespace {

// The fast pattern and its values, read plainly byte by byte.
std::optional<LeadingFields> reference(const std::string& line, std::size_t line_length) {
  const int max_lengths[5] = {3, 3, 10, 3, 2};
  int64_t values[5];
  std::size_t p = 0;
  for (int field = 0; field < 5; ++field) {
    const std::size_t start = p;
    int64_t v = 0;
    // The longest accepted pattern is 21 digits and four commas, 25 bytes, so the 32-byte bound
    // cannot cut an acceptable line short.
    while (p < line_length && p < 32 && line[p] >= '0' && line[p] <= '9')
      v = v * 10 + (line[p++] - '0');
    const std::size_t length = p - start;
    if (length < 1 || length > static_cast<std::size_t>(max_lengths[field])) return std::nullopt;
    values[field] = v;
    if (field < 4) {
      if (p >= line_length || line[p] != ',') return std::nullopt;
      ++p;
    }
  }
  // A NUL after the hit sound still counts as a match here; a whole parse then rejects such a line
  // by its tail.
  if (p != line_length && line[p] != ',' && line[p] != '\0') return std::nullopt;
  // Ten digits can exceed a 32-bit integer: 2147483647 matches, 2147483648 does not.
  if (values[2] > 2147483647) return std::nullopt;
  LeadingFields f{};
  f.x = static_cast<float>(values[0]);
  f.y = static_cast<float>(values[1]);
  f.time = static_cast<double>(values[2]);
  f.type = static_cast<int32_t>(values[3]);
  f.hit_sound = static_cast<int32_t>(values[4]);
  return f;
}

TEST(FieldLengthShuffleTable, IndicesAreDenseAndUnique) {
  std::set<int> seen;
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 3; ++y)
      for (int t = 1; t <= 10; ++t)
        for (int k = 1; k <= 3; ++k)
          for (int h = 1; h <= 2; ++h) {
            // These are the comma positions: lengths 3, 3, 4 and 1 put them at 3, 7, 12 and 14.
            const int p0 = x, p1 = p0 + 1 + y, p2 = p1 + 1 + t, p3 = p2 + 1 + k;
            seen.insert(field_length_shuffle_index(p0, p1, p2, p3, h));
          }
  // 3 * 3 * 10 * 3 * 2 = 540 combinations; that many distinct values from 0 to 539 leave no gap
  // and no shared slot.
  ASSERT_EQ(seen.size(), 540u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 539);
}

TEST(FastLeadingFields, AgreesWithAPlainReadingOnGeneratedLines) {
  std::mt19937_64 rng(42);
  const char noise[] = {',', '.', '-', ' ', '+', ':', '|', 'e', '\0', '\r', '\n'};
  int matched = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string line;
    // Each range runs one digit past the field's limit, so overlong fields occur too.
    const int lengths[5] = {1 + int(rng() % 4), 1 + int(rng() % 4), 1 + int(rng() % 11),
                            1 + int(rng() % 4), 1 + int(rng() % 3)};
    for (int field = 0; field < 5; ++field) {
      const int n = (rng() % 50 == 0) ? 0 : lengths[field];
      for (int i = 0; i < n; ++i) line += static_cast<char>('0' + rng() % 10);
      if (field == 2 && rng() % 4 == 0)
        line = line.substr(0, line.size() - n) + std::string(n, '9');
      if (field < 4) line += ',';
    }
    static const char* tails[] = {"", ",", ",0:0:0:0:", ",B|1:2,1,100", "\0x", ":", "5"};
    line += tails[rng() % 7];
    // The four commas keep the line from being empty, so the modulo has a nonzero divisor.
    if (rng() % 3 == 0) line[rng() % line.size()] = noise[rng() % sizeof noise];
    // The line ends at its first CR or LF; the input may go on behind it.
    std::size_t line_length = line.find_first_of("\r\n");
    if (line_length == std::string::npos) line_length = line.size();
    if (line_length == 0) continue;
    const std::size_t input_length = rng() % 2 ? line.size() : line_length;
    // Exactly sized buffer: a read past the input shows under AddressSanitizer.
    std::vector<unsigned char> input(line.begin(), line.begin() + input_length);
    LeadingFields fast{};
    const FastLeadingFields result = read_leading_fields_fast(
        input.data(), input.data() + line_length, input.data() + input.size(), &fast);
    if (!simd::kVectorBuild) {
      EXPECT_EQ(result, FastLeadingFields::NotMatched);
      continue;
    }
    const auto expected = reference(line, line_length);
    ASSERT_EQ(result == FastLeadingFields::Matched, expected.has_value())
        << testing::PrintToString(line);
    if (!expected) continue;
    ++matched;
    EXPECT_EQ(fast.x, expected->x) << line;
    EXPECT_EQ(fast.y, expected->y) << line;
    EXPECT_EQ(fast.time, expected->time) << line;
    EXPECT_EQ(fast.type, expected->type) << line;
    EXPECT_EQ(fast.hit_sound, expected->hit_sound) << line;
  }
  if (simd::kVectorBuild) {
    // Without this floor, agreement could come almost wholly from lines both readers refuse.
    EXPECT_GT(matched, 10000);
  }
}

}  // namespace
}  // namespace tarn
