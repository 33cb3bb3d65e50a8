// Loading and dispatch, input buffers, and the owning result.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engines.h"

namespace tarn::test {
namespace {
namespace fs = std::filesystem;

// Sets (or, with nullptr, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied into a string because setenv and unsetenv may change or free the
  // memory getenv points to. Reading it has to come before the change below.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Variables declared together are restored in reverse order, as C++ destroys locals that way, so
  // nested scopes on one name unwind to the first value.
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept and the destructor uses it again, so the name must outlive the scope;
  // the tests pass string literals.
  const char* name_;
  std::string old_;
  // Tells a variable that was set to an empty string from one that was not set: the first is set
  // again, the second removed.
  bool had_ = false;
};

// Named per process: two test runs at once (two build trees) must not share files.
fs::path temp_file(const std::string& name, std::string_view content) {
  const fs::path path =
      fs::temp_directory_path() / ("tarn_host_test_" + std::to_string(::getpid()) + "_" + name);
  // The stream is a temporary that closes at the end of this statement, so the bytes are on file
  // before the path is returned. Binary mode keeps line ends as given.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

TEST(Dispatch, PicksTheScalarBuildWhenAsked) {
  const Engine engine = Engine::load(with_backend(Backend::Scalar));
  EXPECT_EQ(engine.backend(), Backend::Scalar);
  EXPECT_EQ(engine.path().filename(), "libtarn_engine_scalar.so");
  EXPECT_EQ(engine.descriptor().abi_version, 1u);
}

TEST(Dispatch, PicksTheBestBuildTheProcessorRuns) {
  // Both variables steer the loader, so they are removed here; a value in the caller's shell would
  // otherwise decide the result.
  ScopedEnv no_backend("TARN_BACKEND", nullptr), no_directory("TARN_ENGINE_DIR", nullptr);
  const Engine engine = Engine::load();
  EXPECT_EQ(engine.backend(), cpu_supports_avx2() ? Backend::Avx2 : Backend::Scalar);
  EXPECT_EQ(engine.path().filename(), library_name(engine.backend()));
  // Found beside the host library, without any help from the environment.
  EXPECT_EQ(fs::canonical(engine.path()).parent_path(),
            fs::canonical(fs::path(TARN_HOST_LIBRARY)).parent_path());
}

TEST(Dispatch, EnvironmentCanForceTheScalarBuild) {
  // The request holds on a processor with AVX2 too, where the default choice would be the other
  // build.
  ScopedEnv env("TARN_BACKEND", "scalar");
  EXPECT_EQ(Engine::load().backend(), Backend::Scalar);
}

TEST(Dispatch, AvxBuildIsRefusedWithoutAvx2) {
  // The processor decides which half runs: either the AVX2 build loads, or asking for it by name
  // must throw rather than fall back to the scalar build.
  if (cpu_supports_avx2()) {
    EXPECT_EQ(Engine::load(with_backend(Backend::Avx2)).backend(), Backend::Avx2);
  } else {
    try {
      Engine::load(with_backend(Backend::Avx2));
      FAIL() << "loaded an AVX2 build on a processor without AVX2";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::BackendUnsupported);
    }
  }
}

TEST(Dispatch, ExplicitPlacesAreTheOnlyOnesTried) {
  EXPECT_EQ(Engine::load(with_library(TARN_ENGINE_SCALAR)).backend(), Backend::Scalar);
  const auto code_of = [](const EngineOptions& options) {
    try {
      Engine::load(options);
    } catch (const Error& e) {
      return e.code();
    }
    return ErrorCode::ReadFailed;  // "no error": none of the codes expected below
  };
  EXPECT_EQ(code_of(with_directory("/nonexistent/tarn")), ErrorCode::EngineNotFound);
  EXPECT_EQ(code_of(with_library("/nonexistent/libx.so", Backend::Scalar)),
            ErrorCode::EngineNotFound);
  // A loadable library that is not an engine.
  EXPECT_EQ(code_of(with_library(TARN_HOST_LIBRARY, Backend::Scalar)), ErrorCode::EngineInvalid);
  {
    ScopedEnv env("TARN_ENGINE_DIR", "/nonexistent/tarn");
    EXPECT_EQ(code_of(EngineOptions{}), ErrorCode::EngineNotFound);
  }
  {
    // setenv copies the value, so the temporary path behind c_str() only has to last for this
    // declaration.
    ScopedEnv env("TARN_ENGINE_DIR", fs::path(TARN_ENGINE_SCALAR).parent_path().c_str());
    EXPECT_EQ(code_of(EngineOptions{}), ErrorCode::ReadFailed);  // loads fine
  }
}

TEST(Buffer, ReadsFilesAndExplainsFailures) {
  // The explicit length carries the zero byte in the middle, where a plain C string would end. 26
  // is the 25 characters written plus the literal's own terminating zero.
  const std::string content = std::string("osu file format v14\n\0[x]\n", 26);
  const fs::path file = temp_file("buffer.osu", content);
  const Buffer read = Buffer::read_file(file);
  // Compared as a view with the buffer's size, so the zero bytes take part and a short read shows
  // up.
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(read.data()), read.size()), content);
  EXPECT_FALSE(read.is_mapped());
  const Buffer mapped = Buffer::map_file(file);
  EXPECT_TRUE(mapped.is_mapped());
  // Must stop the test on a mismatch, since memcmp below reads content.size() bytes from the
  // mapping.
  ASSERT_EQ(mapped.size(), content.size());
  EXPECT_EQ(std::memcmp(mapped.data(), content.data(), content.size()), 0);
  // An empty file is valid input: it gives a buffer of size 0, not an error.
  const fs::path empty = temp_file("empty.osu", "");
  EXPECT_EQ(Buffer::read_file(empty).size(), 0u);
  fs::remove(empty);
  fs::remove(file);  // the mapping above stays valid without its name

  // Besides returning the code, this checks that the Error names the path that was asked for.
  const auto code_of = [](const fs::path& path) {
    try {
      Buffer::read_file(path);
    } catch (const Error& e) {
      EXPECT_EQ(e.path(), path);
      return e.code();
    }
    return ErrorCode::EngineInvalid;  // "no error"
  };
  EXPECT_EQ(code_of("/nonexistent/file.osu"), ErrorCode::FileNotFound);
  // The path exists but is a directory, which is reported apart from a missing file.
  EXPECT_EQ(code_of(fs::temp_directory_path()), ErrorCode::NotAFile);
}

TEST(ParsedBeatmap, ViewsPointIntoTheInputAndSurviveMoves) {
  // The first engine is the scalar build, so this runs on every machine.
  const Engine& engine = runnable_engines().front();
  const std::string text =
      "osu file format v14\n[Metadata]\nTitle: Song\n[HitObjects]\n"
      "100,100,1000,2,0,L|200:100|300:100,1,200\n";
  // Caller bytes: the views point into them.
  const ParsedBeatmap borrowed = engine.parse_borrowed(text);
  EXPECT_FALSE(borrowed.owns_input());
  // The same address proves that the input was not copied; text therefore has to outlive the
  // result.
  EXPECT_EQ(borrowed.input().data(), reinterpret_cast<const unsigned char*>(text.data()));
  // Handed-over bytes: the result owns them, and a move keeps every view valid.
  ParsedBeatmap owned = engine.parse(Buffer::copy_of(text));
  EXPECT_TRUE(owned.owns_input());
  // Taken before the move: the bytes must stay at this address, or the views into them would
  // dangle.
  const unsigned char* before = owned.input().data();
  ParsedBeatmap moved = std::move(owned);
  EXPECT_EQ(moved.input().data(), before);
  for (const ParsedBeatmap* map : std::array<const ParsedBeatmap*, 2>{&borrowed, &moved}) {
    const std::string_view title = map->title();
    EXPECT_EQ(title, "Song");
    EXPECT_GE(title.data(), reinterpret_cast<const char*>(map->input().data()));
    ASSERT_EQ(map->hit_objects().size(), 1u);
    for (const HitObject& o : map->hit_objects()) {
      const Slider* s = map->slider(o);
      // slider() gives a pointer exactly for slider objects and null for the rest.
      ASSERT_EQ(s != nullptr, kind_of(o) == ObjectKind::Slider);
      if (!s) continue;
      // The slider's own position, 100,100, is not counted: only 200:100 and 300:100 are points.
      ASSERT_EQ(map->points(*s).size(), 2u);
      EXPECT_EQ(map->points(*s)[1].X, 300.0f);
      // A path with a single type letter lists no segments; its type applies to all its points.
      EXPECT_TRUE(map->segments(*s).empty());
    }
  }
}

TEST(ParsedBeatmap, SegmentsGiveTheirOwnPoints) {
  const ParsedBeatmap map = runnable_engines().front().parse_borrowed(
      "osu file format v128\n[HitObjects]\n"
      "0,0,0,1,0\n1,1,10,2,0,B|0:0|100:0|L|100:100|200:200,1,300\n");
  ASSERT_EQ(map.hit_objects().size(), 2u);
  ASSERT_EQ(map.sliders().size(), 1u);
  EXPECT_EQ(map.slider(map.hit_objects()[0]), nullptr);
  const Slider* s = map.slider(map.hit_objects()[1]);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(map.points(*s).size(), 4u);
  const std::span<const PathSegment> segments = map.segments(*s);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].Type, 'B');
  // B takes 0:0, 100:0 and 100:100, and L takes 100:100 and 200:200. That is 3 + 2 = 5 points seen
  // through 4 stored ones.
  EXPECT_EQ(map.points(*s, segments[0]).size(), 3u);
  const std::span<const ControlPoint> line = map.points(*s, segments[1]);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[0].X, 100.0f);  // the point where one segment ends starts the next
  EXPECT_EQ(line[1].Y, 200.0f);
}

TEST(ParsedBeatmap, DefaultsAndFlagsComeFromTheOptions) {
  const Engine& engine = runnable_engines().front();
  ParseOptions options;
  options.defaults.FormatVersion = 3;
  options.defaults.ErrorCount = 99;  // counters always start at 0
  // Only metadata is requested, so the Mode line under [General] is passed over and Mode stays 0
  // below.
  options.flags = ParseMetadata;
  const ParsedBeatmap map = engine.parse_borrowed("[General]\nMode: 1\n", options);
  // The text has no format line, so the version comes from the defaults.
  EXPECT_EQ(map->FormatVersion, 3);
  EXPECT_EQ(map->Mode, 0);
  EXPECT_EQ(map->ErrorCount, 0u);
  EXPECT_EQ(map.velocity_presets().size(), 0u);  // [Editor] not requested: no defaults
  // A default string_view has null data and length 0, which must parse like any other input.
  const ParsedBeatmap empty = engine.parse_borrowed(std::string_view());
  EXPECT_EQ(empty.velocity_presets().size(), 3u);  // room was left for the default presets
}

TEST(ParsedBeatmap, BothBuildsGiveTheSameRecordForTheExample) {
  // The second engine is in the list only when the processor supports AVX2, so indexing it needs
  // this check.
  if (runnable_engines().size() < 2) GTEST_SKIP() << "no AVX2 on this processor";
  const ParsedBeatmap a = runnable_engines()[0].parse_file(TARN_EXAMPLE_BEATMAP);
  const ParsedBeatmap b = runnable_engines()[1].parse_file(TARN_EXAMPLE_BEATMAP);
  EXPECT_EQ(a.hit_objects().size(), b.hit_objects().size());
  EXPECT_EQ(a.control_points().size(), b.control_points().size());
  EXPECT_EQ(a->ErrorCount, b->ErrorCount);
  EXPECT_EQ(a.title(), b.title());
}

}  // namespace
}  // namespace tarn::test
