// Every number reader over texts that end exactly at an unreadable page: a look at or past the
// end of the range (for instance an eight-byte load near the end) faults instead of passing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/guarded_text.h"
#include "values/integers.h"
#include "values/reals.h"

namespace tarn {
namespace {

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
      const unsigned char* last = buffer.last();
      const StrView view{text.size(), first};
      int64_t integer = 0;
      double real = 0;
      float single = 0;
      parse_int_prefix(first, last, &integer);
      parse_int_field(view);
      DecimalFastPath::read(first, last, false, &real);
      parse_double_prefix(first, last, &real);
      parse_real_prefix(first, last, &real);
      parse_double_limited(first, last, &real, 2147483647.0);
      parse_real_field(view);
      parse_float_limited(first, last, &single, 2147483648.0f);
      parse_float_field(view);
      parse_rating(view.length, first);
    }
  }
}

}  // namespace
}  // namespace tarn
