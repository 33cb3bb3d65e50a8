/*
 * Parses text through the given engine and hands back the record for the writer to check. The
 * engine fills arrays it is given, so memory is set up ahead of each parse, sized by a survey of
 * the text or taken from the thread's scratch arrays. Counting what a few lines yield uses the
 * surveyed kind, on a small text built around them.
 */
#include "writer_read_back.hpp"

#include <algorithm>
#include <string>

#include "array_layout.hpp"
#include "tarn/capacity.hpp"
#include "tarn/parsed_beatmap.hpp"
#include "thread_scratch.hpp"

namespace tarn::writing {

ReadBack read_back(const EngineDescriptor& reader, std::span<const unsigned char> text) {
  ReadBack out;
  Capacities c = survey(text).capacities;
  c.velocity_presets = std::max<uint64_t>(c.velocity_presets, 3);
  constexpr std::size_t kAlign = 8;
  // The division drops a remainder and the extra word covers it: 20 bytes give 2 + 1 words, and 0
  // bytes still give one.
  out.memory = std::make_unique_for_overwrite<uint64_t[]>(
      layout::total_bytes(c, kAlign) / sizeof(uint64_t) + 1);
  layout::prepare(out.record, default_record(), reinterpret_cast<std::byte*>(out.memory.get()), c,
                  kAlign);
  reader.parse(text.data(), text.size(), &out.record,
               ParseAllSections | ContinuePastUnknownSections, 0);
  // Moving the pointer leaves the block where it is, so the record's arrays stay valid in the
  // result.
  return out;
}

Beatmap read_back_in_scratch(const EngineDescriptor& reader, std::span<const unsigned char> text) {
  ScratchArrays* scratch = scratch::of_this_thread();
  if (scratch == nullptr) return read_back(reader, text).record;
  Beatmap r;
  // The backend only picks the sizing walk for long inputs; both walks give the same sizes.
  scratch->prepare(text, default_record(), Backend::Avx2, r);
  reader.parse(text.data(), text.size(), &r, ParseAllSections | ContinuePastUnknownSections, 0);
  return r;
}

uint64_t stored_from_lines(const EngineDescriptor& reader, int32_t version, Section section,
                           std::span<const std::string_view> lines) {
  std::string text = "osu file format v" + std::to_string(version) + "\n";
  text.append(section_header(section));
  for (const std::string_view line : lines) {
    text.push_back('\n');
    text.append(line);
  }
  const auto bytes = std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  const ReadBack r = read_back(reader, bytes);
  switch (section) {
    case Section::Events:
      return r.record.Breaks.count;
    case Section::TimingPoints:
      return r.record.TimingPoints.count;
    case Section::Colours:
      return r.record.ComboColours.count;
    case Section::HitObjects:
      return r.record.HitObjects.count;
    default:
      // The error count covers the whole text, so one rejected line among three gives 0, not 2.
      return r.record.ErrorCount == 0 ? lines.size() : 0;  // a key/value line: accepted or not
  }
}

}  // namespace tarn::writing
