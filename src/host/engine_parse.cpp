// Parsing with arrays sized by the sizing pass, so that the engine never drops an element for
// lack of room.
#include <cstring>
#include <new>
#include <optional>

#include "array_layout.hpp"
#include "block_cache.hpp"
#include "tarn/engine.hpp"

namespace tarn {

ParsedBeatmap Engine::parse(Buffer input, const ParseOptions& options) const {
  const std::span<const unsigned char> bytes = input.bytes();
  return run(std::move(input), bytes, options);
}

ParsedBeatmap Engine::parse_file(const std::filesystem::path& path,
                                 const ParseOptions& options) const {
  return parse(Buffer::open_file(path), options);
}

ParsedBeatmap Engine::parse_borrowed(std::span<const unsigned char> bytes,
                                     const ParseOptions& options) const {
  return run(std::nullopt, bytes, options);
}

ParsedBeatmap Engine::parse_borrowed(std::string_view text, const ParseOptions& options) const {
  return run(std::nullopt, {reinterpret_cast<const unsigned char*>(text.data()), text.size()},
             options);
}

// owned holds the bytes when the result is to own them, and is empty when they are borrowed.
ParsedBeatmap Engine::run(std::optional<Buffer> owned, std::span<const unsigned char> bytes,
                          const ParseOptions& options) const {
  ParsedBeatmap result;
  result.owns_input_ = owned.has_value();
  if (owned) result.owned_input_ = std::move(*owned);
  result.input_ = bytes;
  result.survey_ = survey(bytes);
  result.backend_ = backend_;

  const Capacities& c = result.survey_.capacities;
  // A recycled block is already backed by pages: no faults for arrays written into it.
  result.arena_.reset(blocks::take(layout::total_bytes(c, blocks::kAlign) + blocks::kAlign));
  Beatmap& r = result.engine_record();
  layout::prepare(r, options.defaults, result.arena_.get(), c, blocks::kAlign);

  descriptor_->parse(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &r, options.flags, 0);
  return result;
}

}  // namespace tarn
