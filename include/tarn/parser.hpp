// A parser that keeps its memory from one input to the next, for loops over many files.
//
//   tarn::Parser parser;                          // one per thread
//   for (const auto& path : paths) {
//     const tarn::BeatmapView map = parser.parse_file(path);
//     use(map.hit_objects());                     // valid until the next call on parser
//   }
//
// Each call returns a view of the record in the parser's own memory: its arrays, and for
// parse_file the bytes of the file. The view (every span and string_view it gives) is valid until
// the next call on the same parser, or its destruction, whichever comes first. parse(bytes) leaves
// the bytes with the caller: they must also stay alive and unchanged while the view is used.
//
// Memory: the arrays live in address space reserved for the largest input of its length (the
// bounds of tarn::capacities_for_length), so no sizing pass runs; only the pages written cost
// memory, and the next input writes the same pages again, so a loop over files of similar sizes
// stops paying for fresh pages after the first few. Inputs over kLengthBoundsUpTo bytes are sized
// exactly by the sizing pass instead (their bounds by length would reserve too much). Files below
// Buffer::kMapFrom are read into a buffer the parser keeps; larger ones are mapped, as
// Buffer::open_file does (and must then not shrink while the view is used). Both are advised onto
// 2 MiB pages where the system allows it (one fault makes 2 MiB ready, against one per 4 KiB), so
// a parser in use holds more than it needs (4 MiB after one small file, 18 MiB after 1,400 maps
// of up to 1 MB); the pages stay with it until it is destroyed.
//
// The record is the one Engine::parse_borrowed gives for the same input and options. A Parser is
// not thread-safe (use one per thread); it can be moved, not copied; a moved-from Parser may only
// be assigned to or destroyed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "tarn/beatmap_view.hpp"
#include "tarn/engine.hpp"
#include "tarn/export.hpp"
#include "tarn/parsed_beatmap.hpp"

namespace tarn {

class TARN_API Parser {
 public:
  // Inputs up to this length get arrays sized by their length alone (about 50 bytes of address
  // space per input byte, only the pages written backed); longer ones are sized by the sizing pass.
  static constexpr std::size_t kLengthBoundsUpTo = std::size_t{16} << 20;

  // Parses with `engine` (copies share its loaded library). Reserves nothing yet.
  explicit Parser(const Engine& engine = Engine::shared());
  Parser(Parser&&) noexcept;
  Parser& operator=(Parser&&) noexcept;
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser();

  // Parses bytes that stay the caller's. Throws std::bad_alloc when no address space is left.
  BeatmapView parse(std::span<const unsigned char> bytes, const ParseOptions& options = {});
  BeatmapView parse(std::string_view text, const ParseOptions& options = {});
  // A temporary string or vector would die before the views into it: refused at compile time.
  template <typename Temporary>
  requires detail::dangling_source<Temporary> BeatmapView parse(Temporary&& temporary,
                                                                const ParseOptions& options = {})
  = delete;

  // Reads (or from Buffer::kMapFrom bytes, maps) a file into the parser's memory and parses it.
  // Throws Error as Buffer::open_file does.
  BeatmapView parse_file(const std::filesystem::path& path, const ParseOptions& options = {});

  const Engine& engine() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tarn
