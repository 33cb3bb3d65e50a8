// Parsing with arrays sized by the sizing pass, so that the engine never drops an element for
// lack of room.
#include <cstring>
#include <new>
#include <optional>

#include "block_cache.hpp"
#include "tarn/engine.hpp"

namespace tarn {
namespace {

constexpr std::size_t kAlign = blocks::kAlign;

std::size_t round_up(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

template <typename T>
std::size_t bytes_for(uint64_t count) {
  return round_up(static_cast<std::size_t>(count) * sizeof(T));
}

// Hands out consecutive, aligned pieces of one allocation.
struct Carver {
  std::byte* next;
  template <typename T>
  OutArray<T> take(uint64_t capacity) {
    OutArray<T> array{reinterpret_cast<T*>(next), capacity};
    next += bytes_for<T>(capacity);
    return array;
  }
};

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
  result.survey_ = survey(bytes);
  result.backend_ = backend_;

  const Capacities& c = result.survey_.capacities;
  const std::size_t total =
      bytes_for<BreakPeriod>(c.breaks) + bytes_for<ComboColour>(c.combo_colours) +
      bytes_for<TimingPoint>(c.timing_points) + bytes_for<HitObject>(c.hit_objects) +
      bytes_for<Slider>(c.sliders) + bytes_for<PathSegment>(c.path_segments) +
      bytes_for<ControlPoint>(c.control_points) + bytes_for<double>(c.velocity_presets) + kAlign;
  // A recycled block is already backed by pages: no faults for arrays written into it.
  result.arena_.reset(blocks::take(total));

  Beatmap& r = result.engine_record();
  r = options.defaults;
  Carver carve{result.arena_.get()};
  r.Breaks = carve.take<BreakPeriod>(c.breaks);
  r.ComboColours = carve.take<ComboColour>(c.combo_colours);
  r.TimingPoints = carve.take<TimingPoint>(c.timing_points);
  r.HitObjects = carve.take<HitObject>(c.hit_objects);
  r.Sliders = carve.take<Slider>(c.sliders);
  r.PathSegments = carve.take<PathSegment>(c.path_segments);
  r.ControlPoints = carve.take<ControlPoint>(c.control_points);
  r.VelocityPresets = carve.take<double>(c.velocity_presets);
  r.HitObjectFastPathCount = 0;
  r.HitObjectGeneralPathCount = 0;
  r.ErrorCount = 0;
  r.UnhandledEventCount = 0;

  descriptor_->parse(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &r, options.flags, 0);
  return result;
}

}  // namespace tarn
