// Parsing into owning results, whose arrays never lack room.
//
// Inputs up to kThroughScratchUpTo (1 MiB) are parsed into the thread's scratch arrays, which have
// room for anything an input of that length can give (scratch_arrays.hpp), and the elements are
// then copied into one block of exactly their size. The copy (about 1.5 bytes per input byte,
// from memory the engine has just written) costs less than the sizing pass it replaces, and the
// result holds no unused capacity: on the benchmark corpora (one thread, bytes in memory)
// parse_borrowed runs at 94-98% of the engine alone.
//
// Longer inputs are sized by the sizing pass and parsed straight into their block: their
// elements could fill more scratch than a thread should keep.
#include <cstring>
#include <optional>

#include "array_layout.hpp"
#include "block_cache.hpp"
#include "tarn/engine.hpp"
#include "thread_scratch.hpp"

namespace tarn {
namespace {

// The scratch is laid out for inputs of up to this length (ScratchArrays::kSmallestLayout), which
// bounds what a thread keeps: about 50 MiB of address space, of which only the pages written are
// backed (about 1.7 MB for a map of 1 MB). Giving pages back after a large output instead would
// make every such parse fault them in again, at several times the cost of the parse.
constexpr std::size_t kThroughScratchUpTo = ScratchArrays::kSmallestLayout;

// The capacities that hold exactly what a parse stored.
Capacities counts_of(const Beatmap& r) {
  Capacities c;
  visit_arrays([&](auto array) { array.capacity(c) = array.of(r).count; });
  return c;
}

// Copies every array's elements from one record into the arrays of another, which have room.
void copy_elements(const Beatmap& from, const Beatmap& to) {
  visit_arrays([&](auto array) {
    const auto& source = array.of(from);
    if (source.count != 0)
      std::memcpy(array.of(to).data, source.data, source.count * sizeof(*source.data));
  });
}

}  // namespace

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
  result.backend_ = backend_;
  result.parsed_with_ = options;
  const unsigned char* const data = bytes.empty() ? nullptr : bytes.data();
  Beatmap& r = result.engine_record();

  ScratchArrays* scratch =
      bytes.size() <= kThroughScratchUpTo ? scratch::of_this_thread() : nullptr;
  if (scratch) {
    Beatmap parsed;
    scratch->prepare(bytes, options.defaults, backend_, parsed);
    descriptor_->parse(data, bytes.size(), &parsed, options.flags, 0);
    const Capacities counts = counts_of(parsed);
    const std::size_t total = layout::total_bytes(counts, blocks::kAlign);
    result.arena_.reset(blocks::take(total + blocks::kAlign));
    r = parsed;
    layout::carve(result.arena_.get(), counts, blocks::kAlign, r);
    copy_elements(parsed, r);
    return result;
  }

  result.survey_ = survey(bytes, backend_);
  const Capacities& c = result.survey_->capacities;
  // A recycled block is already backed by pages: no faults for arrays written into it.
  result.arena_.reset(blocks::take(layout::total_bytes(c, blocks::kAlign) + blocks::kAlign));
  layout::prepare(r, options.defaults, result.arena_.get(), c, blocks::kAlign);
  descriptor_->parse(data, bytes.size(), &r, options.flags, 0);
  return result;
}

}  // namespace tarn
