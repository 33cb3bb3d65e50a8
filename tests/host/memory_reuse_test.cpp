// Results take their arrays and file bytes from blocks that earlier results gave back. A result
// must never see another's bytes: every kept result must read back exactly what a parse into
// fresh memory gives, wherever and whenever the others were destroyed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engines.h"
#include "support/inputs.h"
#include "support/record_compare.h"

namespace tarn::test {
namespace {

// Inputs of very different sizes, so that blocks are reused by smaller and by larger inputs.
std::vector<const NamedInput*> mixed_inputs() {
  std::vector<const NamedInput*> inputs = dense_beatmaps();
  for (const NamedInput& generated : generated_inputs())
    if (generated.bytes.size() < (std::size_t{4} << 20)) inputs.push_back(&generated);
  return inputs;
}

void expect_same_as_fresh(const Engine& engine, const ParsedBeatmap& kept,
                          const NamedInput& input) {
  SCOPED_TRACE(input.name);
  const ReferenceParse fresh = parse_with_room(engine, input.bytes);
  ASSERT_EQ(kept.input().size(), input.bytes.size());
  ASSERT_EQ(
      std::string_view(reinterpret_cast<const char*>(kept.input().data()), kept.input().size()),
      input.bytes);
  EXPECT_EQ(compare_records(fresh.record.map, fresh.span(), engine_record_of(kept),
                            {kept.input().data(), kept.input().size()}),
            "");
}

class TempDirectory {
 public:
  TempDirectory() {
    path_ = std::filesystem::temp_directory_path() /
            ("tarn_memory_reuse_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
  }
  ~TempDirectory() { std::filesystem::remove_all(path_); }
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::filesystem::path path_;
};

// Every third result is kept while the others go back to the cache and are taken again by the
// next parses, through each way in: a file, an owned buffer, borrowed bytes.
TEST(MemoryReuse, KeptResultsMatchFreshParses) {
  const std::vector<const NamedInput*> inputs = mixed_inputs();
  ASSERT_GT(inputs.size(), 5u);
  TempDirectory directory;
  std::vector<std::filesystem::path> files;
  for (std::size_t i = 0; i < inputs.size(); ++i)
    files.push_back(directory.write("map" + std::to_string(i) + ".osu", inputs[i]->bytes));

  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    std::vector<std::pair<ParsedBeatmap, const NamedInput*>> kept;
    for (int round = 0; round < 2; ++round) {
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        const NamedInput& input = *inputs[i];
        ParsedBeatmap map = i % 3 == 0   ? engine.parse_file(files[i])
                            : i % 3 == 1 ? engine.parse(Buffer::copy_of(input.bytes))
                                         : engine.parse_borrowed(input.bytes);
        if ((i + round) % 2 == 0) kept.emplace_back(std::move(map), &input);
      }
    }
    for (const auto& [map, input] : kept) expect_same_as_fresh(engine, map, *input);
  }
}

// Results made on one thread and destroyed on another: their blocks join the destroying thread's
// cache, which then serves that thread's own parses. Run under ThreadSanitizer by the sanitizer
// builds.
TEST(MemoryReuse, ResultsDestroyedOnAnotherThread) {
  const std::vector<const NamedInput*> inputs = mixed_inputs();
  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    for (int round = 0; round < 3; ++round) {
      std::vector<ParsedBeatmap> made;
      std::thread maker([&] {
        for (const NamedInput* input : inputs)
          made.push_back(engine.parse(Buffer::copy_of(input->bytes)));
      });
      maker.join();
      std::thread destroyer([&] {
        made.clear();
        // This thread's parses now take the blocks the other thread's results held.
        for (const NamedInput* input : inputs) {
          const ParsedBeatmap map = engine.parse(Buffer::copy_of(input->bytes));
          expect_same_as_fresh(engine, map, *input);
        }
        EXPECT_GT(cached_memory().blocks, 0u);
      });
      destroyer.join();
    }
  }
}

TEST(MemoryReuse, CacheStaysWithinItsBounds) {
  const Engine& engine = runnable_engines().front();
  release_cached_memory();
  EXPECT_EQ(cached_memory().blocks, 0u);
  EXPECT_EQ(cached_memory().bytes, 0u);

  // Many results of many sizes destroyed together: the cache keeps at most its bounds.
  {
    std::vector<ParsedBeatmap> results;
    for (const NamedInput* input : mixed_inputs())
      results.push_back(engine.parse_borrowed(input->bytes));
  }
  const CachedMemory held = cached_memory();
  EXPECT_GT(held.blocks, 0u);
  EXPECT_LE(held.blocks, CachedMemory::kMaxBlocks);
  EXPECT_LE(held.bytes, CachedMemory::kMaxBytes);

  // The next parse takes a block from the cache instead of new memory.
  {
    const ParsedBeatmap map = engine.parse_borrowed(std::string_view("osu file format v14\n"));
    EXPECT_EQ(cached_memory().blocks, held.blocks - 1);
  }
  EXPECT_EQ(cached_memory().blocks, held.blocks);

  // A block larger than the whole cache goes back to the system, and keeps nothing out.
  { const Buffer huge = Buffer::copy_of(std::string(CachedMemory::kMaxBytes + 1, 'x')); }
  EXPECT_EQ(cached_memory().blocks, held.blocks);
  EXPECT_EQ(cached_memory().bytes, held.bytes);

  release_cached_memory();
  EXPECT_EQ(cached_memory().blocks, 0u);
  EXPECT_EQ(cached_memory().bytes, 0u);
}

}  // namespace
}  // namespace tarn::test
