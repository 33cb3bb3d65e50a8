// Test helper: parses a text with the engine linked into the test (vector or scalar build) into
// an OwnedRecord. The result keeps its input alive, so its views stay valid as long as it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/owned_record.h"
#include "tarn/engine.h"

namespace tarn::test {

// Room to spare for the short texts of the unit suites; set a field to make one array tight.
struct Capacities : ArrayCapacities {
  Capacities() : ArrayCapacities{64, 16, 256, 1024, 256, 256, 4096, 16} {}
};

struct Parsed : OwnedRecord {
  using OwnedRecord::OwnedRecord;
  InputSpan input{nullptr, 0};
  std::shared_ptr<const void> input_owner;
};

// preset: the host's defaults (array fields are replaced by the owned arrays).
Parsed parse(std::string_view text, ParseFlags flags = ParseAllSections,
             const Capacities& capacities = {}, const Beatmap& preset = Beatmap{});

// The same with the input's last byte right before an unmapped page: a read past the input
// faults. (The arrays stay on the heap, exactly their capacity long, as with parse.)
Parsed parse_guarded(std::string_view text, ParseFlags flags = ParseAllSections,
                     const Capacities& capacities = {}, const Beatmap& preset = Beatmap{});

// The text rewritten with every line end as LF, as CR LF, as CR and as a mix of the three, each
// with and without a line end after the last line: every version must give the record the first
// gives, view for view (by the bytes shown). Returns the differences, empty when there are none.
std::string differences_across_line_ends(std::string_view text,
                                         ParseFlags flags = ParseAllSections);

// The text of a view, for comparisons.
inline std::string_view str(StrView v) {
  return {reinterpret_cast<const char*>(v.data), static_cast<std::size_t>(v.length)};
}

// True when the view lies inside the parsed input.
bool points_into_input(const Parsed& parsed, StrView v);

}  // namespace tarn::test
