/*
 * Splits a source text into lines, sorts them by section in one forward pass, and works out which
 * lines gave the elements the reader stored. The content lists of the pass can serve as candidates
 * for that second step, which asks the engine about groups of lines instead of judging their
 * syntax here. Lines are kept as offsets into the caller's bytes, so those bytes must outlive the
 * layout.
 */
#include "writer_source.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

#include "writer_read_back.hpp"

namespace tarn::writing {

// Searches from the end, so a section opened twice gives its later run. The pointer goes into runs
// and is lost when the layout is filled again.
const SectionRun* SourceLayout::last_run(Section section) const {
  for (std::size_t k = runs.size(); k-- > 0;)
    if (runs[k].section == section) return &runs[k];
  return nullptr;
}

void read_layout(std::span<const unsigned char> bytes, SourceLayout& layout) {
  layout.bytes = bytes;
  layout.eol = "\n";
  layout.version_line.reset();
  layout.runs.clear();
  for (auto& lines : layout.content) lines.clear();
  const unsigned char* const base = bytes.data();
  const unsigned char* const last = base + bytes.size();
  const unsigned char* p = skip_byte_order_mark(base, last);
  layout.start = static_cast<std::size_t>(p - base);
  // Holds for a text without any header, which is preamble to its end.
  layout.preamble_end = bytes.size();
  bool eol_known = false;
  SectionRun* run = nullptr;
  // The next CR and LF are kept between lines: a file that uses only one of them costs one search
  // for the other, not one per line.
  const auto find = [last](const unsigned char* from, unsigned char byte) {
    const void* hit =
        from < last ? std::memchr(from, byte, static_cast<std::size_t>(last - from)) : nullptr;
    // A miss gives last, which is never below p inside the loop, so a byte that no longer occurs
    // is not searched for again.
    return hit ? static_cast<const unsigned char*>(hit) : last;
  };
  const unsigned char* next_cr = find(p, '\r');
  const unsigned char* next_lf = find(p, '\n');
  while (p < last) {
    // Empty lines leave before append is moved, which keeps new lines ahead of the blank ones that
    // close a run.
    if (is_line_end(*p)) {
      ++p;
      continue;
    }
    if (next_cr < p) next_cr = find(p, '\r');
    if (next_lf < p) next_lf = find(p, '\n');
    const unsigned char* e = next_cr < next_lf ? next_cr : next_lf;
    const ScannedLine line = classify_line_bytes(p, e, last);
    const SourceLine at{static_cast<std::size_t>(p - base), static_cast<std::size_t>(e - base),
                        static_cast<std::size_t>(line.next - base)};
    // Only a line that has an end decides: "a\r\nb\n" gives CR LF, and a text of one unended line
    // keeps "\n".
    if (!eol_known && e != last) {
      layout.eol =
          (*e == '\r' && e + 1 != last && e[1] == '\n') ? "\r\n" : (*e == '\r' ? "\r" : "\n");
      eol_known = true;
    }
    if (line.kind == LineKind::Header) {
      if (run == nullptr) layout.preamble_end = at.first;
      layout.runs.push_back({section_named(layout.text(at)), at, at.next});
      // Taken anew after each push_back, since growth may move the runs.
      run = &layout.runs.back();
    } else if (run == nullptr) {
      if (line.kind == LineKind::Content && read_format_version(p, e)) layout.version_line = at;
    } else {
      // Lines under a header that names no section are not listed, yet they still move that run's
      // append.
      if (line.kind == LineKind::Content && run->section != Section::None)
        layout.content[static_cast<unsigned>(run->section)].push_back(at);
      run->append = at.next;
    }
    p = line.next;
  }
}

std::optional<std::string_view> event_type_word(std::string_view line) {
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  return line.substr(0, comma);
}

bool is_break_line(std::string_view line) {
  const auto word = event_type_word(line);
  // The word must match exactly, blanks and case included: "2,100,200" is a break, " 2,100,200" is
  // not.
  return word && (*word == "2" || *word == "Break");
}

namespace {

struct Acceptance {
  const SourceLayout& layout;
  Section section;
  int32_t version;
  const EngineDescriptor& reader;
  std::vector<SourceLine> accepted;

  // Adds the lines of [first, last) that the reader keeps, knowing it keeps `kept` of them.
  void split(std::span<const SourceLine> lines, uint64_t kept) {
    // Whole groups are settled without further reading. With 4 lines and 3 kept, a front half that
    // keeps 2 is taken as it is, and only the back half, left with 1, is split again.
    if (kept == lines.size()) {
      accepted.insert(accepted.end(), lines.begin(), lines.end());
      return;
    }
    if (kept == 0) return;
    const std::size_t half = lines.size() / 2;
    const auto front = lines.first(half);
    const uint64_t front_kept = count(front);
    split(front, front_kept);
    // The back half's number follows by subtraction, which saves a read but needs the reader to
    // judge each line independently of its neighbours.
    split(lines.subspan(half), kept - front_kept);
  }

  uint64_t count(std::span<const SourceLine> lines) const {
    std::vector<std::string_view> texts;
    texts.reserve(lines.size());
    for (const SourceLine& l : lines) texts.push_back(layout.text(l));
    return stored_from_lines(reader, version, section, texts);
  }
};

}  // namespace

std::vector<SourceLine> element_lines(const SourceLayout& layout, Section section,
                                      const std::vector<SourceLine>& candidates, uint64_t stored,
                                      int32_t version, const EngineDescriptor& reader) {
  // Equal numbers mean that no line was rejected, so nothing has to be read back.
  if (candidates.size() == stored) return candidates;
  if (candidates.size() < stored)
    throw std::logic_error("the source holds fewer lines than its record has elements");
  Acceptance a{layout, section, version, reader, {}};
  a.split(candidates, stored);
  if (a.accepted.size() != stored)
    throw std::logic_error("the lines read back one by one do not give the record's elements");
  return a.accepted;
}

}  // namespace tarn::writing
