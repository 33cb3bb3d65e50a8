// A process that forks while other threads parse: the child has only the forking thread, and any
// lock another thread held at that moment would stay held in the child for ever. Every lock of
// the host library (the block caches' inboxes, the reserves of ended threads, the engine loader)
// is held across fork(), so the child can parse at once and to the end.
//
// A child that hangs is killed after a deadline and fails the test; it never hangs the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engines.h"

namespace tarn::test {
namespace {

using namespace std::chrono_literals;

// A map with objects of every kind, a storyboard and rejected lines, so that a parse and
// reported_lines take every path that keeps memory.
std::string map_text(int objects) {
  std::string s = "osu file format v14\n[General]\nMode: 0\n[Events]\n";
  for (int i = 0; i < objects; ++i) s += "Sprite,Foreground,Centre,\"s.png\",320,240\n";
  s += "[TimingPoints]\n0,500,4,2,0,50,1,0\n[HitObjects]\n";
  for (int i = 0; i < objects; ++i) {
    const std::string t = std::to_string(i * 100);
    s += i % 3 == 0   ? "64,64," + t + ",1,0,0:0:0:0:\n"
         : i % 3 == 1 ? "64,64," + t + ",2,0,B|100:100|200:50,1,120\n"
                      : "256,192," + t + ",12,0," + std::to_string(i * 100 + 50) + ",0:0:0:0:\n";
    if (i % 50 == 0) s += "not,a,hit,object\n";
  }
  return s;
}

struct Expected {
  std::size_t hit_objects, sliders;
  uint32_t errors;
};

// What the child does: parses through every way in, on its own thread and on a new one. The exit
// status says which step went wrong.
int child_parses(const Engine& engine, const std::string& text, const Expected& want) {
  const auto same = [&](const BeatmapView& map) {
    return map.hit_objects().size() == want.hit_objects && map.sliders().size() == want.sliders &&
           map->ErrorCount == want.errors;
  };
  if (!same(engine.parse(Buffer::copy_of(text)))) return 10;
  Parser parser(engine);
  if (!same(parser.parse(std::string_view(text)))) return 11;
  if (reported_lines(engine, engine.parse_borrowed(std::string_view(text)), {.unhandled = false})
          .size() != want.errors)
    return 12;
  int from_thread = 13;
  std::thread([&] { from_thread = same(engine.parse(Buffer::copy_of(text))) ? 0 : 14; }).join();
  if (from_thread != 0) return from_thread;
  if (!same(tarn::parse(Buffer::copy_of(text)))) return 15;
  return 0;
}

// Waits for the child up to `deadline`; kills it after. Returns its exit status, or -1 when it
// had to be killed, -2 when it died of a signal.
int wait_with_deadline(pid_t child, std::chrono::steady_clock::duration deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    if (done < 0) return -3;
    if (std::chrono::steady_clock::now() > until) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(1ms);
  }
}

// Threads that keep every lock of the library busy: two parse and hand their results to a
// consumer that drops them (blocks posted back to their owners), one starts threads that parse
// once and end (the reserves of ended threads), one reports lines through a Parser, and one does
// nothing but take the reserves' locks, so that a fork often finds one of them held.
class BusyThreads {
 public:
  BusyThreads(const Engine& engine, const std::string& text) {
    for (int w = 0; w < 2; ++w)
      threads_.emplace_back([this, &engine, &text] {
        while (!stop_) {
          ParsedBeatmap map = engine.parse(Buffer::copy_of(text));
          std::lock_guard lock(mutex_);
          if (queue_.size() < 8) queue_.push_back(std::move(map));
          ready_.notify_one();
        }
      });
    threads_.emplace_back([this] {
      std::unique_lock lock(mutex_);
      while (!stop_) {
        ready_.wait_for(lock, 10ms);
        std::deque<ParsedBeatmap> taken = std::move(queue_);
        queue_.clear();
        lock.unlock();
        taken.clear();  // given back to the parsing threads, from this one
        lock.lock();
      }
    });
    threads_.emplace_back([this, &engine, &text] {
      while (!stop_) std::thread([&] { (void)engine.parse(Buffer::copy_of(text)); }).join();
    });
    threads_.emplace_back([this] {
      while (!stop_) {
        (void)reserved_memory();
        release_cached_memory();
      }
    });
    threads_.emplace_back([this, &engine, &text] {
      Parser parser(engine);
      while (!stop_) (void)reported_lines(engine, parser.parse(std::string_view(text)));
    });
  }
  ~BusyThreads() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<ParsedBeatmap> queue_;
  std::vector<std::thread> threads_;
};

TEST(ForkSafety, ChildParsesWhileParentThreadsParse) {
  // The sanitizer runtimes' own allocator and thread registry are not held across fork(): their
  // children hang in them (not in this library) when a thread allocated at the moment of the fork.
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizer runtime is not fork-safe with threads";
  constexpr int kForks = 100;
  const std::string text = map_text(300);
  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    const ParsedBeatmap reference = engine.parse(Buffer::copy_of(text));
    const Expected want{reference.hit_objects().size(), reference.sliders().size(),
                        reference->ErrorCount};
    ASSERT_EQ(want.hit_objects, 300u);
    ASSERT_EQ(want.errors, 6u);
    (void)Engine::shared();  // loaded before the threads, so that every child has it
    BusyThreads busy(engine, text);
    for (int i = 0; i < kForks; ++i) {
      // A little apart, so that the forks fall at different points of the threads' work.
      std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 7)));
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) ::_exit(child_parses(engine, text, want));
      const int status = wait_with_deadline(child, 10s);
      ASSERT_EQ(status, 0) << "fork " << i << ": -1 is a child killed at the deadline (hung)";
    }
  }
}

// A child that never parses, and a parent that exits while its threads parse, only need to end:
// run as a process of its own so that its exit can be watched with a deadline.
TEST(ForkSafety, ChildThatNeverParsesAndParentExitingWhileThreadsRun) {
  const std::string text = map_text(100);
  // The shared engine is never unloaded: the threads may still parse while the process exits.
  const Engine& engine = Engine::shared();
  const pid_t parent = ::fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    // Threads that never stop: the process exits under them.
    for (int w = 0; w < 2; ++w)
      std::thread([&engine, &text] {
        for (;;) (void)engine.parse(Buffer::copy_of(text));
      }).detach();
    std::this_thread::sleep_for(20ms);
    const pid_t idle = ::fork();
    if (idle == 0) ::_exit(0);
    int status = 0;
    ::waitpid(idle, &status, 0);
    const int code = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    // Under the sanitizers the leak check at exit would count what the running threads hold.
    if constexpr (kSanitizedBuild) std::quick_exit(code);
    std::exit(code);
  }
  EXPECT_EQ(wait_with_deadline(parent, 20s), 0);
}

}  // namespace
}  // namespace tarn::test
