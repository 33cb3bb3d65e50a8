// Results take their arrays and file bytes from blocks that earlier results gave back. A result
// must never see another's bytes: every kept result must read back exactly what a parse into
// fresh memory gives, wherever and whenever the others were destroyed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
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

void expect_same_as(const ReferenceParse& fresh, const ParsedBeatmap& kept,
                    const NamedInput& input) {
  SCOPED_TRACE(input.name);
  ASSERT_EQ(kept.input().size(), input.bytes.size());
  ASSERT_EQ(
      std::string_view(reinterpret_cast<const char*>(kept.input().data()), kept.input().size()),
      input.bytes);
  EXPECT_EQ(compare_records(fresh.record.map, fresh.span(), engine_record_of(kept),
                            {kept.input().data(), kept.input().size()}),
            "");
}

void expect_same_as_fresh(const Engine& engine, const ParsedBeatmap& kept,
                          const NamedInput& input) {
  expect_same_as(parse_with_room(engine, input.bytes), kept, input);
}

std::vector<ParsedBeatmap> parse_all(const Engine& engine,
                                     const std::vector<const NamedInput*>& inputs) {
  std::vector<ParsedBeatmap> made;
  for (const NamedInput* input : inputs)
    made.push_back(engine.parse(Buffer::copy_of(input->bytes)));
  return made;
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

// Results made on a thread that has ended and destroyed on another: their blocks serve that
// thread's own parses. Run under ThreadSanitizer by the sanitizer builds, as are the other tests
// of blocks crossing threads.
TEST(MemoryReuse, ResultsDestroyedOnAnotherThread) {
  const std::vector<const NamedInput*> inputs = mixed_inputs();
  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    for (int round = 0; round < 3; ++round) {
      std::vector<ParsedBeatmap> made;
      std::thread maker([&] { made = parse_all(engine, inputs); });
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

// The blocks now held where held_memory() looks serve the next parses: a small parse takes one of
// the held_blocks, and every input parsed again from them reads as a fresh parse.
void expect_next_parses_take_held_blocks(const Engine& engine,
                                         const std::vector<const NamedInput*>& inputs,
                                         CachedMemory (*held_memory)(), std::size_t held_blocks) {
  {
    const ParsedBeatmap map = engine.parse_borrowed(std::string_view("osu file format v14\n"));
    EXPECT_EQ(held_memory().blocks, held_blocks - 1);
  }
  for (const NamedInput* input : inputs) {
    const ParsedBeatmap map = engine.parse(Buffer::copy_of(input->bytes));
    expect_same_as_fresh(engine, map, *input);
  }
}

// Results destroyed on a thread that then ends: their blocks wait for the thread that took them,
// whose next parses take them back.
TEST(MemoryReuse, BlocksReturnToTheThreadThatTookThem) {
  const std::vector<const NamedInput*> inputs = mixed_inputs();
  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    release_cached_memory();
    std::vector<ParsedBeatmap> made = parse_all(engine, inputs);
    std::thread([&] {
      made.clear();
      EXPECT_EQ(cached_memory().blocks, 0u);  // none stayed with the thread that destroyed them
    }).join();

    const CachedMemory back = cached_memory();
    EXPECT_GT(back.blocks, 0u);
    EXPECT_LE(back.blocks, CachedMemory::kMaxBlocks);
    EXPECT_LE(back.bytes, CachedMemory::kMaxBytes);
    expect_next_parses_take_held_blocks(engine, inputs, cached_memory, back.blocks);
  }
  release_cached_memory();
}

// A thread that ends leaves the blocks waiting for it, and those given back after, to the reserve
// (within the bounds), from which the next parses of any thread take them.
TEST(MemoryReuse, ThreadEndsBeforeItsBlocksComeBack) {
  const std::vector<const NamedInput*> inputs = mixed_inputs();
  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    release_cached_memory();
    std::vector<ParsedBeatmap> early, late;
    std::promise<void> made, dropped;
    std::thread owner([&] {
      early = parse_all(engine, inputs);
      late = parse_all(engine, inputs);
      made.set_value();
      dropped.get_future().wait();  // ends without another parse
    });
    made.get_future().wait();
    early.clear();  // while their thread still runs: they wait for it
    EXPECT_EQ(cached_memory().blocks, 0u);
    EXPECT_EQ(reserved_memory().blocks, 0u);
    dropped.set_value();
    owner.join();
    EXPECT_GT(reserved_memory().blocks, 0u);

    late.clear();  // their thread has ended
    EXPECT_EQ(cached_memory().blocks, 0u);
    const CachedMemory reserved = reserved_memory();
    EXPECT_LE(reserved.blocks, CachedMemory::kMaxReservedBlocks);
    EXPECT_LE(reserved.bytes, CachedMemory::kMaxBytes);
    expect_next_parses_take_held_blocks(engine, inputs, reserved_memory, reserved.blocks);
  }
  release_cached_memory();
  EXPECT_EQ(reserved_memory().blocks, 0u);
}

// Two threads parse while this one checks and drops their results, the shape of a pool of
// parsing threads with one consumer: blocks travel back while their threads parse, and the
// threads end while some of their results are still held here. Every result must read back
// exactly what a parse into fresh memory gives.
TEST(MemoryReuse, ParsingThreadsHandResultsToOneConsumer) {
  const std::vector<const NamedInput*> inputs = mixed_inputs();
  constexpr int kRounds = 3;
  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    std::vector<ReferenceParse> fresh;
    for (const NamedInput* input : inputs) fresh.push_back(parse_with_room(engine, input->bytes));

    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<ParsedBeatmap, std::size_t>> queue;
    auto parse_every_other = [&](std::size_t first) {
      for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = first; i < inputs.size(); i += 2) {
          ParsedBeatmap map = engine.parse(Buffer::copy_of(inputs[i]->bytes));
          std::lock_guard lock(mutex);
          queue.emplace_back(std::move(map), i);
          ready.notify_one();
        }
    };
    std::thread first(parse_every_other, 0), second(parse_every_other, 1);

    std::vector<std::pair<ParsedBeatmap, std::size_t>> held;
    for (std::size_t n = 0; n < kRounds * inputs.size(); ++n) {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return !queue.empty(); });
      auto [map, i] = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      expect_same_as(fresh[i], map, *inputs[i]);
      if (n % 7 == 0) held.emplace_back(std::move(map), i);  // outlives the thread that made it
    }
    first.join();
    second.join();
    for (const auto& [map, i] : held) expect_same_as(fresh[i], map, *inputs[i]);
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
