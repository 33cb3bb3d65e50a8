// The engine builds this machine can run, loaded once for every test.
#pragma once

#include <string>
#include <vector>

#include "support/owned_record.h"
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

// The input parsed straight through the engine's descriptor into arrays with room to spare
// (support/owned_record.h): the reference a sized parse must equal.
struct ReferenceParse {
  std::string input;
  OwnedRecord record;
  InputSpan span() const {
    return {input.empty() ? nullptr : reinterpret_cast<const unsigned char*>(input.data()),
            input.size()};
  }
};
ReferenceParse parse_with_room(const Engine& engine, std::string_view text,
                               ParseFlags flags = ParseAllSections | ContinuePastUnknownSections);

// The engine's record as a ParsedBeatmap or a Parser's view holds it, rebuilt from the public
// accessors for the record comparison: the fields from record(), the arrays from the spans (never
// written).
Beatmap engine_record_of(const BeatmapView& map);

}  // namespace tarn::test
