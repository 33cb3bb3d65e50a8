// Loading an engine build and parsing with it.
//
// Which build: the AVX2 build when the processor has AVX2, BMI1, BMI2, LZCNT and POPCNT and the
// operating system saves the 256-bit registers (cpuid and xgetbv), else the scalar build; both
// give identical records except for the two path counters (HitObjectFastPathCount and
// HitObjectGeneralPathCount), which tell which reader took each line and so differ by design.
// EngineOptions::backend forces one; so does the environment variable TARN_BACKEND=scalar|avx2 when
// the options leave the choice open. With no explicit choice, an AVX2 build that cannot be found
// falls back to the scalar build.
//
// Where the library is found, first match wins:
//   1. EngineOptions::library: that file, nothing else;
//   2. EngineOptions::directory: that directory, nothing else;
//   3. $TARN_ENGINE_DIR, when set: that directory, nothing else;
//   4. the directory of the host library (libtarn_host.so), where the build and the install put
//      the engine builds;
//   5. the directory of the running executable, and the library directory next to it (../lib);
//   6. the library directory of the installation this host library was built for;
//   7. the dynamic loader's own search (LD_LIBRARY_PATH, run paths, the loader cache).
// The engine itself reads no environment and no file; only this host does.
#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/backend.hpp"
#include "tarn/buffer.hpp"
#include "tarn/engine.h"
#include "tarn/export.hpp"
#include "tarn/parsed_beatmap.hpp"

namespace tarn {

namespace detail {
// What parse() may take over without copying: a non-const rvalue of exactly these types.
template <typename T>
concept adoptable = std::same_as<T, std::string> || std::same_as<T, std::vector<unsigned char>>;
// An argument whose bytes die with it: a temporary (or moved-from) container that owns its
// elements, as opposed to a view (string_view, span) or an lvalue the caller keeps.
template <typename T>
concept dangling_source = std::ranges::contiguous_range<T> && !std::ranges::borrowed_range<T>;
}  // namespace detail

struct EngineOptions {
  std::optional<Backend> backend;   // unset: the best build this processor runs
  std::filesystem::path library;    // an engine file to load instead of searching
  std::filesystem::path directory;  // the only directory to search
};

// A loaded engine build. Copies share the loaded library; parsing is thread-safe (the engine has
// no state), so one Engine may serve every thread.
class TARN_API Engine {
 public:
  // Throws Error (EngineNotFound, EngineInvalid, BackendUnsupported).
  static Engine load(const EngineOptions& options = {});
  // The process-wide engine, loaded with default options on first use (thread-safe).
  static const Engine& shared();

  Backend backend() const noexcept { return backend_; }
  const std::filesystem::path& path() const noexcept { return path_; }
  const EngineDescriptor& descriptor() const noexcept { return *descriptor_; }

  // Parses bytes the result then owns: its views live exactly as long as the ParsedBeatmap.
  ParsedBeatmap parse(Buffer input, const ParseOptions& options = {}) const;
  // A string or byte vector handed over (std::move) becomes the result's Buffer, not copied.
  template <typename Owned>
  requires detail::adoptable<Owned> ParsedBeatmap parse(Owned&& input,
                                                        const ParseOptions& options = {})
  const { return parse(Buffer::adopt(std::move(input)), options); }
  // Reads or maps a file (Buffer::open_file: files of 8 MiB and more are mapped, and must then
  // not shrink while the result lives) and parses it. Throws Error on unreadable input.
  ParsedBeatmap parse_file(const std::filesystem::path& path,
                           const ParseOptions& options = {}) const;

  // Parses bytes that stay the caller's: the views of the result point into them, so keep them
  // alive and unchanged while the result is used.
  ParsedBeatmap parse_borrowed(std::span<const unsigned char> bytes,
                               const ParseOptions& options = {}) const;
  ParsedBeatmap parse_borrowed(std::string_view text, const ParseOptions& options = {}) const;
  // A temporary string or vector would die before the views into it: refused at compile time.
  template <typename Temporary>
  requires detail::dangling_source<Temporary> ParsedBeatmap
  parse_borrowed(Temporary&& temporary, const ParseOptions& options = {})
  const = delete;

 private:
  Engine() = default;
  ParsedBeatmap run(std::optional<Buffer> owned, std::span<const unsigned char> bytes,
                    const ParseOptions& options) const;

  std::shared_ptr<void> library_;
  const EngineDescriptor* descriptor_ = nullptr;
  Backend backend_ = Backend::Scalar;
  std::filesystem::path path_;
};

// Shortcuts through Engine::shared().
inline ParsedBeatmap parse_file(const std::filesystem::path& path,
                                const ParseOptions& options = {}) {
  return Engine::shared().parse_file(path, options);
}
inline ParsedBeatmap parse(Buffer input, const ParseOptions& options = {}) {
  return Engine::shared().parse(std::move(input), options);
}
template <typename Owned>
requires detail::adoptable<Owned> ParsedBeatmap parse(Owned&& input,
                                                      const ParseOptions& options = {}) {
  return Engine::shared().parse(std::move(input), options);
}
inline ParsedBeatmap parse_borrowed(std::span<const unsigned char> bytes,
                                    const ParseOptions& options = {}) {
  return Engine::shared().parse_borrowed(bytes, options);
}
inline ParsedBeatmap parse_borrowed(std::string_view text, const ParseOptions& options = {}) {
  return Engine::shared().parse_borrowed(text, options);
}
template <typename Temporary>
requires detail::dangling_source<Temporary> ParsedBeatmap
parse_borrowed(Temporary&& temporary, const ParseOptions& options = {})
= delete;

}  // namespace tarn
