// tarn::Parser (and the owning results, through the thread's scratch arrays) size arrays by input
// length alone and reuse the memory from call to call: they must store exactly what arrays sized
// by the sizing pass store, path counters included, whatever the previous inputs left in that
// memory; and the length bounds they rely on must cover the sizing pass's bounds on every input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
namespace fs = std::filesystem;

static_assert(!std::is_copy_constructible_v<Parser> && !std::is_copy_assignable_v<Parser>);
static_assert(std::is_nothrow_move_constructible_v<Parser> &&
              std::is_nothrow_move_assignable_v<Parser>);
// The view's arrays are read-only, as a ParsedBeatmap's are.
static_assert(std::is_same_v<decltype(std::declval<const BeatmapView&>().hit_objects()),
                             std::span<const HitObject>>);
// Bytes that die at the end of the call are refused; kept ones are taken.
template <typename Arg>
constexpr bool parser_takes = requires(Parser& p, Arg&& a) {
  p.parse(std::forward<Arg>(a));
};
static_assert(!parser_takes<std::string> && !parser_takes<std::vector<unsigned char>>);
static_assert(parser_takes<const std::string&> && parser_takes<std::string_view> &&
              parser_takes<std::span<const unsigned char>>);

std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}
InputSpan span_of(const BeatmapView& map) { return {map.input().data(), map.input().size()}; }

std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Inputs packed as tightly as each bound allows (the shortest element lines with one-byte line
// ends, bars and commas on every byte), and random text from the bytes the bounds count.
std::vector<NamedInput> hostile_inputs() {
  std::vector<NamedInput> v;
  v.push_back({"shortest objects, no header", repeat("0,0,0,1,0\n", 999) + "0,0,0,1,0"});
  v.push_back({"shortest objects", "[HitObjects]\r" + repeat("0,0,0,1,0\r", 1000)});
  v.push_back({"shortest sliders", "[HitObjects]\n" + repeat("0,0,0,2,0,B,1\n", 1000)});
  v.push_back(
      {"one slider of bars", "[HitObjects]\n0,0,0,2,0,B" + std::string(20000, '|') + ",1,,,,,,"});
  v.push_back({"bars and commas only",
               "[HitObjects]\n" + repeat(",,,,,,|||||||||||||\n", 500) + repeat("|", 100)});
  v.push_back({"a line of commas", "[Editor]\n" + std::string(20000, ',')});
  v.push_back({"shortest timing points", "[TimingPoints]\n" + repeat("0,0\n", 2000)});
  v.push_back({"shortest breaks", "[Events]\n" + repeat("2,0,0\n", 2000)});
  v.push_back({"shortest colours", "[Colours]\n" + repeat("Combo1:0,0,0\n", 1000)});
  v.push_back({"one byte", ","});
  v.push_back({"byte-order mark and a header", "\xEF\xBB\xBF[HitObjects]"});
  // Every section's lines, shuffled from the bytes the bounds count.
  const char alphabet[] = ",,,,|||0\n\r:B[]";
  const char* headers[] = {"[HitObjects]", "[Editor]", "[TimingPoints]", "[Events]", "[Colours]"};
  uint64_t state = 20261216;
  auto next = [&state](uint32_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33) % below;
  };
  for (int file = 0; file < 40; ++file) {
    std::string text;
    const std::size_t length = 1 + next(4000);
    while (text.size() < length) {
      if (next(50) == 0) text += std::string(headers[next(std::size(headers))]) + "\n";
      text += alphabet[next(sizeof alphabet - 1)];
    }
    v.push_back({"random " + std::to_string(file), std::move(text)});
  }
  return v;
}

std::vector<const NamedInput*> every_input() {
  static const std::vector<NamedInput> hostile = hostile_inputs();
  std::vector<const NamedInput*> v = all_inputs();
  for (const NamedInput& in : hostile) v.push_back(&in);
  return v;
}

// The fields of `bound` below `need`, named; empty when the bound covers every array.
std::string uncovered(const Capacities& bound, const Capacities& need) {
  std::string out;
  const auto check = [&out](const char* name, uint64_t b, uint64_t n) {
    if (b < n)
      out += std::string(name) + " " + std::to_string(b) + " < " + std::to_string(n) + "; ";
  };
  check("breaks", bound.breaks, need.breaks);
  check("combo_colours", bound.combo_colours, need.combo_colours);
  check("timing_points", bound.timing_points, need.timing_points);
  check("hit_objects", bound.hit_objects, need.hit_objects);
  check("sliders", bound.sliders, need.sliders);
  check("path_segments", bound.path_segments, need.path_segments);
  check("control_points", bound.control_points, need.control_points);
  check("velocity_presets", bound.velocity_presets, need.velocity_presets);
  return out;
}

TEST(LengthBounds, CoverTheSizingPassOnEveryInput) {
  for (const NamedInput* in : every_input()) {
    const Capacities need = survey(bytes_of(in->bytes)).capacities;
    EXPECT_EQ(uncovered(capacities_for_length(in->bytes.size()), need), "") << in->name;
    // Every prefix of the short ones: the bounds must hold at every length, not only the whole.
    if (in->bytes.size() <= 300) {
      for (std::size_t n = 0; n < in->bytes.size(); ++n)
        ASSERT_EQ(uncovered(capacities_for_length(n),
                            survey(bytes_of(std::string_view(in->bytes).substr(0, n))).capacities),
                  "")
            << in->name << " cut at " << n;
    }
  }
}

// The packed inputs come within their header line of the bound they were built for: the bounds
// are as tight as argued, so the argument is the one the code follows.
TEST(LengthBounds, PackedInputsComeWithinAHeaderOfThem) {
  const struct {
    const char* input;
    uint64_t Capacities::*field;
    uint64_t slack;  // what the header line and the rest of the line may take
  } cases[] = {
      {"shortest objects", &Capacities::hit_objects, 2},
      {"shortest sliders", &Capacities::sliders, 1},
      {"shortest timing points", &Capacities::timing_points, 4},
      {"shortest breaks", &Capacities::breaks, 2},
      {"shortest colours", &Capacities::combo_colours, 1},
      {"one slider of bars", &Capacities::control_points, 40},
      {"a line of commas", &Capacities::velocity_presets, 10},
  };
  const std::vector<NamedInput> inputs = hostile_inputs();
  for (const auto& c : cases) {
    const auto in = std::find_if(inputs.begin(), inputs.end(),
                                 [&c](const NamedInput& i) { return i.name == c.input; });
    ASSERT_NE(in, inputs.end()) << c.input;
    const uint64_t bound = capacities_for_length(in->bytes.size()).*c.field;
    const uint64_t need = survey(bytes_of(in->bytes)).capacities.*c.field;
    EXPECT_LE(bound - need, c.slack) << c.input << ": bound " << bound << ", needed " << need;
  }
  const std::string objects = repeat("0,0,0,1,0\n", 999) + "0,0,0,1,0";
  EXPECT_EQ(capacities_for_length(objects.size()).hit_objects, 1000u);
}

// The record of a view against the one parse_borrowed gives for the same bytes.
void expect_same_record(const ParsedBeatmap& reference, const BeatmapView& view,
                        const std::string& label) {
  SCOPED_TRACE(label);
  ASSERT_EQ(
      std::string_view(reinterpret_cast<const char*>(view.input().data()), view.input().size()),
      std::string_view(reinterpret_cast<const char*>(reference.input().data()),
                       reference.input().size()));
  EXPECT_EQ(compare_records(engine_record_of(reference), span_of(reference), engine_record_of(view),
                            span_of(view)),
            "");
  EXPECT_EQ(view->HitObjectFastPathCount, reference->HitObjectFastPathCount);
  EXPECT_EQ(view->HitObjectGeneralPathCount, reference->HitObjectGeneralPathCount);
  EXPECT_EQ(view.backend(), reference.backend());
}

// The input parsed into arrays of exactly the sizing pass's capacities, as every owning result
// once was: what the far larger capacities by length must not change.
OwnedRecord parse_sized_by_survey(const Engine& engine, std::string_view text) {
  const Capacities c = survey(bytes_of(text)).capacities;
  OwnedRecord record({c.breaks, c.combo_colours, c.timing_points, c.hit_objects, c.sliders,
                      c.path_segments, c.control_points, c.velocity_presets},
                     default_record());
  engine.descriptor().parse(text.empty() ? nullptr : bytes_of(text).data(), text.size(),
                            &record.map, ParseOptions{}.flags, 0);
  return record;
}

void expect_record(const OwnedRecord& expected, const BeatmapView& view, std::string_view text) {
  const InputSpan input{bytes_of(text).data(), text.size()};
  EXPECT_EQ(compare_records(expected.map, input, engine_record_of(view), span_of(view)), "");
  EXPECT_EQ(view->HitObjectFastPathCount, expected.map.HitObjectFastPathCount);
  EXPECT_EQ(view->HitObjectGeneralPathCount, expected.map.HitObjectGeneralPathCount);
}

// One parser through every input, forwards then backwards, so that each input lands in memory a
// larger or a smaller one has just written, and the layout grows on the way. Its records, and
// those of the owning results (parsed into the thread's scratch arrays, then copied), are those
// of arrays sized by the sizing pass, path counters included.
TEST(Parser, StoresWhatArraysSizedByTheSizingPassStore) {
  const std::vector<const NamedInput*> inputs = every_input();
  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    Parser parser(engine);
    for (int round = 0; round < 2; ++round)
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        const NamedInput& in = *inputs[round == 0 ? i : inputs.size() - 1 - i];
        SCOPED_TRACE(in.name);
        const OwnedRecord expected = parse_sized_by_survey(engine, in.bytes);
        expect_record(expected, parser.parse(bytes_of(in.bytes)), in.bytes);
        if (round == 0)
          expect_record(expected, engine.parse_borrowed(bytes_of(in.bytes)), in.bytes);
      }
  }
}

// Flags and defaults reach the engine as parse_borrowed passes them.
TEST(Parser, TakesTheOptions) {
  ParseOptions hit_objects_only;
  hit_objects_only.flags = ParseHitObjects;
  ParseOptions old_defaults;
  old_defaults.defaults.FormatVersion = 9;
  old_defaults.defaults.SliderMultiplier = 2.5;
  for (const Engine& engine : runnable_engines()) {
    Parser parser(engine);
    for (const NamedInput* in : dense_beatmaps())
      for (const ParseOptions* options : {&hit_objects_only, &old_defaults})
        expect_same_record(engine.parse_borrowed(bytes_of(in->bytes), *options),
                           parser.parse(bytes_of(in->bytes), *options), in->name);
  }
}

class TempDirectory {
 public:
  TempDirectory() {
    path_ = fs::temp_directory_path() / ("tarn_parser_test_" + std::to_string(::getpid()));
    fs::create_directories(path_);
  }
  ~TempDirectory() { fs::remove_all(path_); }
  fs::path write(const std::string& name, std::string_view bytes) const {
    const fs::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Files of every size, an empty one included, read into the buffer the parser keeps; then a file
// above the mapping threshold, and the small ones again after it.
TEST(Parser, ReadsFilesIntoItsOwnMemory) {
  TempDirectory directory;
  std::vector<fs::path> files;
  std::vector<const NamedInput*> inputs = dense_beatmaps();
  for (const NamedInput& in : generated_inputs()) inputs.push_back(&in);
  for (std::size_t i = 0; i < inputs.size(); ++i)
    files.push_back(directory.write(std::to_string(i) + ".osu", inputs[i]->bytes));
  files.push_back(directory.write("empty.osu", ""));
  const std::string large = "osu file format v14\n[HitObjects]\n" +
                            repeat("256,192,1000,1,0,0:0:0:0:\n", Buffer::kMapFrom / 26 + 1);
  const fs::path large_file = directory.write("large.osu", large);
  for (const Engine& engine : runnable_engines()) {
    SCOPED_TRACE(std::string(to_string(engine.backend())));
    Parser parser(engine);
    for (int round = 0; round < 2; ++round) {
      for (const fs::path& file : files)
        expect_same_record(engine.parse_file(file), parser.parse_file(file), file.string());
      const BeatmapView mapped = parser.parse_file(large_file);
      EXPECT_EQ(mapped.hit_objects().size(), Buffer::kMapFrom / 26 + 1);
      expect_same_record(engine.parse_borrowed(std::string_view(large)), mapped, "large");
    }
    // A moved parser keeps its memory and goes on; the moved-from one can be assigned again (and
    // its first input is empty: no array has room, and the defaults still need some).
    Parser moved = std::move(parser);
    expect_same_record(engine.parse_file(files.front()), moved.parse_file(files.front()), "moved");
    parser = Parser(engine);
    expect_same_record(engine.parse_file(files.back()), parser.parse_file(files.back()), "again");
  }
}

// Files whose size the system reports as 0 (as /proc reports its files) are read to their end, as
// Buffer::open_file reads them, not taken as empty.
TEST(Parser, ReadsFilesOfUnknownSizeToTheirEnd) {
  const fs::path file = "/proc/version";
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) != 0) {
    GTEST_SKIP() << "no /proc/version reported with size 0";
  }
  Parser parser;
  const std::size_t size = parser.parse_file(file).input().size();
  EXPECT_GT(size, 0u);
  EXPECT_EQ(size, Buffer::open_file(file).size());
}

// A named pipe is opened once. Opened a second time after its writer has gone, it would wait for
// another writer for ever, and the bytes of the first would be lost: the writer here writes and
// closes as soon as the reader has the pipe open, so a second open comes after it in most rounds,
// and the alarm then ends the test process.
TEST(Parser, OpensANamedPipeOnce) {
  TempDirectory directory;
  const std::string text = "osu file format v14\n[HitObjects]\n1,2,3,1,0\n4,5,6,1,0\n";
  Parser parser;
  for (int round = 0; round < 8; ++round) {
    const fs::path pipe = directory.path() / ("pipe" + std::to_string(round) + ".osu");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] {
      // Opening for writing without waiting fails until a reader has the pipe open.
      int fd;
      while ((fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
        std::this_thread::yield();
      EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
      ::close(fd);
    });
    ::alarm(10);
    const BeatmapView map = parser.parse_file(pipe);
    ::alarm(0);
    writer.join();
    EXPECT_EQ(
        std::string_view(reinterpret_cast<const char*>(map.input().data()), map.input().size()),
        text);
    EXPECT_EQ(map.hit_objects().size(), 2u);
  }
}

TEST(Parser, ReportsUnreadableFilesAndGoesOn) {
  TempDirectory directory;
  const fs::path file = directory.write("a.osu", "osu file format v14\n[HitObjects]\n1,1,1,1,0\n");
  Parser parser;
  const auto code_of = [&parser](const fs::path& path) {
    try {
      parser.parse_file(path);
    } catch (const Error& e) {
      EXPECT_EQ(e.path(), path);
      return e.code();
    }
    ADD_FAILURE() << path << " was read";
    return ErrorCode::ReadFailed;
  };
  EXPECT_EQ(code_of(directory.path() / "missing.osu"), ErrorCode::FileNotFound);
  EXPECT_EQ(code_of(directory.path()), ErrorCode::NotAFile);
  EXPECT_EQ(parser.parse_file(file).hit_objects().size(), 1u);
}

// The early-exit walk gives the sizing pass's verdicts on every input, and on the shapes where the
// verdict needs more than the first line.
TEST(LooksLikeBeatmap, AgreesWithTheSizingPass) {
  std::vector<NamedInput> cases = {
      {"empty", ""},
      {"byte-order mark only", "\xEF\xBB\xBF"},
      {"version after a mark", "\xEF\xBB\xBFosu file format v14"},
      {"version after blank lines and a comment", "\n\r\n   \n// x\nosu file format v9\n"},
      {"version in a comment", "// osu file format v14\n"},
      {"version behind leading space", "  osu file format v14\n"},
      {"version without digits", "osu file format v\nosu file format v-\n"},
      {"version after the first header", "[Foo]\nosu file format v14\n"},
      {"a header that names no section, late", "text\nmore text\r[x]\rtail"},
      {"header with trailing blanks", "a\n[General] \t\n"},
      {"header with a leading space", " [General]\n"},
      {"bracket alone", "[\n]\n[ ]x\n"},
      {"text only", "just some text\r\nand more\n"},
      {"CR only lines", "x\rosu file format v3\r"},
  };
  std::vector<const NamedInput*> inputs = every_input();
  for (const NamedInput& c : cases) inputs.push_back(&c);
  for (const NamedInput* in : inputs) {
    const std::span<const unsigned char> bytes = bytes_of(in->bytes);
    EXPECT_EQ(looks_like_beatmap(bytes), survey(bytes).looks_like_beatmap()) << in->name;
    EXPECT_EQ(read_preamble(bytes).version_line, survey(bytes).version_line) << in->name;
  }
}

}  // namespace
}  // namespace tarn::test
