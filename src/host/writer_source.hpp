// The lines of a source text as the writer needs them: where each section runs, which content
// lines each section holds, the version line, the line end the file uses; and which of a section's
// lines produced the elements of its array (the reader stores elements in line order and skips
// the lines it rejects).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tarn/engine.h"
#include "text/lines.h"

namespace tarn::writing {

struct SourceLine {
  std::size_t first;  // offsets into the source
  std::size_t end;    // the line end (CR, LF or the input end)
  std::size_t next;   // the start of the next line
};

struct SectionRun {
  Section section;  // None for a header naming no section
  SourceLine header;
  std::size_t append;  // after the run's last line that is not empty: where new lines go
};

struct SourceLayout {
  std::span<const unsigned char> bytes;
  std::string_view eol = "\n";  // the file's first line end, for new lines
  std::size_t start = 0;        // after the byte-order mark
  std::size_t preamble_end = 0;
  std::optional<SourceLine> version_line;              // the last one of the preamble
  std::vector<SectionRun> runs;                        // every header, in order
  std::vector<SourceLine> content[kSectionCount + 1];  // content lines of each named section

  std::string_view text(const SourceLine& line) const {
    return {reinterpret_cast<const char*>(bytes.data()) + line.first, line.end - line.first};
  }
  const SectionRun* last_run(Section section) const;
};

// Fills layout with the lines of bytes (its vectors are cleared, their memory kept for the next).
void read_layout(std::span<const unsigned char> bytes, SourceLayout& layout);

// The type word of an [Events] line: the text before its first comma (none without a comma).
std::optional<std::string_view> event_type_word(std::string_view line);
bool is_break_line(std::string_view line);

// The lines of `candidates` that produced the `stored` elements of the section's array, in order,
// decided by reading groups of them back (halving the groups that lose elements).
std::vector<SourceLine> element_lines(const SourceLayout& layout, Section section,
                                      const std::vector<SourceLine>& candidates, uint64_t stored,
                                      int32_t version, const EngineDescriptor& reader);

}  // namespace tarn::writing
