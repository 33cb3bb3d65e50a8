// The engine builds this machine can run, loaded once for every test.
#pragma once

#include <string>
#include <vector>

#include "tarn/tarn.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARN_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARN_TEST_SANITIZED 1
#endif
#endif

namespace tarn::test {

// Under the sanitizers every byte parsed costs many times more: the tests of large inputs shrink
// their inputs there.
#ifdef TARN_TEST_SANITIZED
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

inline EngineOptions with_backend(Backend backend) {
  EngineOptions o;
  o.backend = backend;
  return o;
}
inline EngineOptions with_library(std::filesystem::path library,
                                  std::optional<Backend> backend = std::nullopt) {
  EngineOptions o;
  o.library = std::move(library);
  o.backend = backend;
  return o;
}
inline EngineOptions with_directory(std::filesystem::path directory) {
  EngineOptions o;
  o.directory = std::move(directory);
  return o;
}

// The scalar build, and the AVX2 build when the processor supports it.
const std::vector<Engine>& runnable_engines();

// Parses with every capacity far above anything the input can need, straight through the
// engine's descriptor: the reference the sized parse must equal.
struct HugeParse {
  std::vector<unsigned char> input;
  Beatmap record{};
  std::vector<BreakPeriod> breaks;
  std::vector<ComboColour> colours;
  std::vector<TimingPoint> timing;
  std::vector<HitObject> objects;
  std::vector<Slider> sliders;
  std::vector<PathSegment> segments;
  std::vector<ControlPoint> points;
  std::vector<double> presets;
};
HugeParse parse_huge(const Engine& engine, std::string_view text,
                     ParseFlags flags = ParseAllSections | ContinuePastUnknownSections);

}  // namespace tarn::test
