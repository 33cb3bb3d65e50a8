// Every number reader over texts that end exactly at an unreadable page: a look at or past the
// end of the range (for instance an eight-byte load near the end) faults instead of passing, and
// changes no answer when more digits follow the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "support/guard_pages.h"
#include "values/integers.h"
#include "values/reals.h"

namespace tarn {
namespace {

// What every number reader makes of [first, last): where it stopped and what it stored, as text.
std::string read_with_every_reader(const unsigned char* first, const unsigned char* last) {
  std::string out;
  const auto note = [&](const char* reader, const unsigned char* end, double value) {
    out += std::string(reader) + " " + std::to_string(end - first) + " " + std::to_string(value) +
           "; ";
  };
  const auto note_field = [&](const char* reader, bool ok, double value) {
    out += std::string(reader) + (ok ? " " + std::to_string(value) : " rejected") + "; ";
  };
  const StrView view{static_cast<uint64_t>(last - first), first};
  int64_t integer = -1;
  note("parse_int_prefix", parse_int_prefix(first, last, &integer), static_cast<double>(integer));
  const std::optional<int32_t> int_field = parse_int_field(view);
  note_field("parse_int_field", int_field.has_value(), int_field.value_or(0));
  double real = -1;
  const unsigned char* fast = DecimalFastPath::read(first, last, false, &real);
  note("DecimalFastPath", fast != nullptr ? fast : first, fast != nullptr ? real : -1);
  real = -1;
  note("parse_double_prefix", parse_double_prefix(first, last, &real), real);
  real = -1;
  note("parse_real_prefix", parse_real_prefix(first, last, &real), real);
  real = -1;
  note("parse_double_limited", parse_double_limited(first, last, &real, 2147483647.0), real);
  const RealField real_field = parse_real_field(view);
  note_field("parse_real_field", real_field.ok, real_field.value);
  float single = -1;
  note("parse_float_limited", parse_float_limited(first, last, &single, 2147483648.0f), single);
  const std::optional<float> float_field = parse_float_field(view);
  note_field("parse_float_field", float_field.has_value(), float_field.value_or(0));
  const RealField rating = parse_rating(view.length, first);
  note_field("parse_rating", rating.ok, rating.value);
  return out;
}

// Each text ends at an unreadable page, where a look past the range faults; and each reading
// must equal the reading of the same range followed by more digits, which a reader that looked
// past its range would take in.
TEST(NumberReaders, NeverReadPastTheEndOfTheRange) {
  test::GuardedText buffer;
  const std::string texts[] = {"1",
                               "12345678",
                               "123456789",
                               "1234567890123456",
                               "12345678.1234567",
                               "1.5",
                               "-0.25",
                               "+7",
                               "5.",
                               ".5",
                               "1e5",
                               "1e",
                               "-",
                               "+",
                               " ",
                               "\t\t 42 ",
                               "inf",
                               "nan(abc",
                               "0.1234567890123456789",
                               "99999999999999999999",
                               "2147483647",
                               "12345678901234567.8"};
  for (const std::string& full : texts) {
    // Every prefix, so each number also ends mid-token at the page edge.
    for (std::size_t size = 0; size <= full.size(); ++size) {
      const std::string text = full.substr(0, size);
      const unsigned char* first = buffer.place(text);
      const std::string guarded = read_with_every_reader(first, buffer.last());
      const std::string followed = text + "0123456789e9";
      const auto* more = reinterpret_cast<const unsigned char*>(followed.data());
      EXPECT_EQ(guarded, read_with_every_reader(more, more + size)) << '"' << text << '"';
    }
  }
}

}  // namespace
}  // namespace tarn
