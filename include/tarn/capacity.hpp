// Output-array capacities that are always enough: derived from one cheap pass over the input, or
// (further down) from its length alone.
//
// The engine stores no more elements than the capacities it is given and counts the rest as
// errors. These bounds are safe upper bounds, never guesses: for each array, every element it
// can receive is tied to something in the input that can be counted without parsing.
//
//   HitObjects      one per line of a [HitObjects] section at least 9 bytes long ("0,0,0,1,0")
//   Sliders         one per [HitObjects] line at least 13 bytes long with at least 6 commas
//                   ("0,0,0,2,0,B,1": five fields, the curve, then the slide count); a circle
//                   with a hit sample has only 5
//   ControlPoints   one per "|" in those slider lines: every point is read right after a "|"
//   PathSegments    per slider line, at most 1 + (its "|" count) / 2: the first segment, and one
//                   per segment letter inside the list, which needs its own "|" and a "|" point
//   TimingPoints    one per line of a [TimingPoints] section at least 3 bytes long ("0,0")
//   Breaks          one per line of an [Events] section at least 5 bytes long ("2,0,0")
//   ComboColours    one per line of a [Colours] section at least 12 bytes long ("Combo1:0,0,0")
//   VelocityPresets the most commas + 1 of any [Editor] line (the last VelocityPresets line
//                   defines the list, cut at commas), and at least 3 for the default presets
//
// Sections are attributed with the engine's own line and header rules (the host and the engine
// share one definition of them), counting every occurrence of a section whether or not it is
// requested or reached, so the bounds hold whatever the flags. A line is counted whatever its
// text: comments and bad lines only make the bound looser.
#pragma once

#include <cstdint>
#include <span>

#include "tarn/backend.hpp"
#include "tarn/export.hpp"
#include "tarn/record_table.h"

namespace tarn {

// The shortest lines that can yield an element, and the other constants of the bounds above. The
// sizing pass and capacities_for_length both count with these.
inline constexpr uint64_t kMinHitObjectLine = 9;    // "0,0,0,1,0"
inline constexpr uint64_t kMinSliderLine = 13;      // "0,0,0,2,0,B,1"
inline constexpr uint64_t kMinSliderCommas = 6;     // five fields, the curve, the slide count
inline constexpr uint64_t kMinTimingPointLine = 3;  // "0,0"
inline constexpr uint64_t kMinBreakLine = 5;        // "2,0,0"
inline constexpr uint64_t kMinColourLine = 12;      // "Combo1:0,0,0"
inline constexpr uint64_t kDefaultVelocityPresets = 3;

// One capacity per output array, named as the array's snake_name (hit_objects, ...).
struct Capacities {
#define TARN_CAPACITY(Name, snake, Element, Kind, ELEMENTS) uint64_t snake = 0;
  TARN_RECORD_ARRAYS(TARN_CAPACITY)
#undef TARN_CAPACITY
};

// What the sizing pass learns about an input besides the capacities.
struct Survey {
  Capacities capacities;
  uint64_t lines = 0;             // number of the last line holding any byte (0: no such line)
  bool version_line = false;      // the preamble has a line the engine reads the version from
  uint32_t headers = 0;           // section header lines, named or not
  uint64_t sections_present = 0;  // ParseFlags-style bits of the named sections that occur

  bool looks_like_beatmap() const noexcept { return version_line || headers != 0; }
};

// The sizing pass with the walk of a build: vector code for Backend::Avx2 (where this processor
// runs it, cpu_supports_avx2()), plain code for Backend::Scalar. A parse passes the backend of
// its engine, so an engine loaded as the scalar build (EngineOptions::backend, or
// TARN_BACKEND=scalar) keeps the whole parse off vector code. Both walks give the same Survey.
TARN_API Survey survey(std::span<const unsigned char> input, Backend backend) noexcept;
// The same with the vector walk wherever this processor runs it.
TARN_API Survey survey(std::span<const unsigned char> input) noexcept;

// What the first lines of an input say, as the sizing pass says it (survey(input).version_line and
// .looks_like_beatmap()) without the whole pass: the lines are walked only up to the first section
// header or preamble version line (nearly always the first line).
struct Preamble {
  bool version_line = false;
  bool looks_like_beatmap = false;
};
TARN_API Preamble read_preamble(std::span<const unsigned char> input) noexcept;

inline bool looks_like_beatmap(std::span<const unsigned char> input) noexcept {
  return read_preamble(input).looks_like_beatmap;
}

// Capacities that are enough for every input of `length` bytes whatever they hold: each bound
// above, taken at its largest over all inputs of that length, so no pass over the input is needed.
// They are far above what real files need (a few tens of output bytes per input byte in all), so
// they suit memory of which only the pages written cost anything (tarn::Parser reserves address
// space for them and sizes exactly, with the sizing pass, above Parser::kLengthBoundsUpTo).
//
// Why each is at least survey(input).capacities for every input of `length` bytes:
//   - a count of lines of at least k bytes: the lines are disjoint and each but the last is
//     followed by at least one line-end byte, so n of them need n*k + (n-1) bytes, and
//     n <= (length + 1) / (k + 1). (The byte-order mark only takes bytes away.)
//   - control points count "|" bytes of slider lines: at most one per byte.
//   - path segments are sliders + bars / 2, over slider lines that hold at least 6 commas each
//     (kMinSliderCommas) besides their bars: bars + 6 * sliders <= length, so
//     sliders + bars / 2 <= length / 2.
//   - velocity presets: the most commas + 1 of one line, at most length + 1, and at least 3.
constexpr Capacities capacities_for_length(uint64_t length) noexcept {
  const auto lines_of_at_least = [length](uint64_t bytes) { return (length + 1) / (bytes + 1); };
  Capacities c;
  c.hit_objects = lines_of_at_least(kMinHitObjectLine);
  c.sliders = lines_of_at_least(kMinSliderLine);
  c.timing_points = lines_of_at_least(kMinTimingPointLine);
  c.breaks = lines_of_at_least(kMinBreakLine);
  c.combo_colours = lines_of_at_least(kMinColourLine);
  c.control_points = length;
  static_assert(kMinSliderCommas >= 2, "sliders + bars / 2 <= length / 2 needs two per slider");
  c.path_segments = length / 2;
  c.velocity_presets = length + 1 > kDefaultVelocityPresets ? length + 1 : kDefaultVelocityPresets;
  return c;
}

}  // namespace tarn
