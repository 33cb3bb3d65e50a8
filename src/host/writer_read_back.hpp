// Reading text back with the engine, for the writer's checks: the whole written text, or a few
// lines of one section behind a version line and the section's header.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "tarn/engine.h"
#include "text/lines.h"

namespace tarn::writing {

// A record and the memory of its arrays, sized exactly for its input by the sizing pass.
struct ReadBack {
  Beatmap record{};
  std::unique_ptr<uint64_t[]> memory;  // not cleared: only the pages the engine writes are touched
};

// Parses text with every section requested and the host defaults (tarn::default_record()).
ReadBack read_back(const EngineDescriptor& reader, std::span<const unsigned char> text);

// The same into the calling thread's scratch arrays (those the owning parses go through), which
// are already backed by pages and need no sizing pass: the record's arrays are valid only until
// the next parse on this thread, so it is for a check made at once, never kept.
Beatmap read_back_in_scratch(const EngineDescriptor& reader, std::span<const unsigned char> text);

// The elements one array receives from these lines read as the body of `section` in a file of
// `version`.
uint64_t stored_from_lines(const EngineDescriptor& reader, int32_t version, Section section,
                           std::span<const std::string_view> lines);

}  // namespace tarn::writing
