// A large generated storyboard file (made here, removed afterwards): every way of reading it gives
// the same record, and its few rejected lines are found with their numbers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engines.h"
#include "support/record_compare.h"

namespace tarn::test {
namespace {
namespace fs = std::filesystem;

// Large enough to show the shape of a storyboard-heavy file; just above the mapping threshold in
// the sanitizer builds, where every byte costs many times more.
constexpr std::size_t kTargetBytes =
    kSanitizedBuild ? Buffer::kMapFrom + (1 << 20) : std::size_t{100} << 20;

struct LargeFile {
  fs::path path;
  std::string text;
  uint64_t late_bad_line = 0;  // the number of the rejected [Events] line near the end
};

// A few settings, a background and a break, then storyboard lines (each an unhandled event line)
// up to the target size, with one bad break line near the start and one near the end; a timing
// point and hit objects last, one of them bad.
const LargeFile& large_file() {
  static const LargeFile file = [] {
    LargeFile f;
    f.text.reserve(kTargetBytes + 4096);
    f.text +=
        "osu file format v14\r\n[General]\r\nAudioFilename: audio.mp3\r\n[Metadata]\r\n"
        "Title:Large\r\n[Events]\r\n0,0,\"bg.jpg\",0,0\r\n2,1000,2000\r\n2,100\r\n";
    uint64_t line = 9;
    const std::string block =
        "Sprite,Foreground,Centre,\"sb/star.png\",320,240\r\n"
        " M,0,1000,2000,320,240,330,250\r\n"
        " F,0,1000,2000,0,1\r\n"
        " S,0,1000,2000,0.5,1\r\n";
    while (f.text.size() < kTargetBytes) {
      f.text += block;
      line += 4;
    }
    f.text += "2,x,3000\r\n";
    f.late_bad_line = ++line;
    f.text +=
        "[TimingPoints]\r\n0,500,4,2,1,60,1,0\r\n[HitObjects]\r\n256,192,1000,1,0,0:0:0:0:\r\n"
        "256,192,x,1,0\r\n128,96,1500,2,0,B|200:100|300:100,1,140\r\n";
    f.path = fs::temp_directory_path() / ("tarn_large_test_" + std::to_string(::getpid()) + ".osu");
    std::ofstream(f.path, std::ios::binary) << f.text;
    return f;
  }();
  return file;
}

class RemoveLargeFile : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    fs::remove(
        fs::temp_directory_path() / ("tarn_large_test_" + std::to_string(::getpid()) + ".osu"), ec);
  }
};
const auto* const remove_large_file = ::testing::AddGlobalTestEnvironment(new RemoveLargeFile);

InputSpan span_of(const BeatmapView& map) { return {map.input().data(), map.input().size()}; }

TEST(LargeFile, EveryWayOfReadingGivesTheSameRecord) {
  const LargeFile& file = large_file();
  EXPECT_TRUE(Buffer::open_file(file.path).is_mapped());
  EXPECT_FALSE(Buffer::open_file(TARN_EXAMPLE_BEATMAP).is_mapped());  // small files are read
  EXPECT_FALSE(Buffer::read_file(file.path).is_mapped());
  for (const Engine& engine : runnable_engines()) {
    const ParsedBeatmap reference = engine.parse_borrowed(std::string_view(file.text));
    EXPECT_EQ(reference.title(), "Large");
    EXPECT_EQ(reference.breaks().size(), 1u);
    EXPECT_EQ(reference.hit_objects().size(), 2u);
    EXPECT_EQ(reference->ErrorCount, 3u);
    EXPECT_EQ(reference->UnhandledEventCount, (file.late_bad_line - 10) / 4 * 4);
    std::vector<ParsedBeatmap> ways;
    ways.push_back(engine.parse_file(file.path));
    ways.push_back(engine.parse(Buffer::map_file(file.path)));
    // Reading into fresh memory is the slow way in; once is enough.
    if (&engine == &runnable_engines().front())
      ways.push_back(engine.parse(Buffer::read_file(file.path)));
    // A Parser maps it too, and above Parser::kLengthBoundsUpTo sizes it with the sizing pass.
    Parser parser(engine);
    const BeatmapView view = parser.parse_file(file.path);
    EXPECT_EQ(compare_records(engine_record_of(view), span_of(view), engine_record_of(reference),
                              span_of(reference)),
              "");
    EXPECT_EQ(view->HitObjectFastPathCount, reference->HitObjectFastPathCount);
    // The next input, small, is laid out by its length in the same parser.
    EXPECT_EQ(parser.parse(std::string_view("[Editor]\nVelocityPresets: 1,2,3,4\n"))
                  .velocity_presets()
                  .size(),
              4u);
    for (const ParsedBeatmap& map : ways) {
      EXPECT_TRUE(map.owns_input());
      EXPECT_EQ(compare_records(engine_record_of(map), span_of(map), engine_record_of(reference),
                                span_of(reference)),
                "");
    }
  }
}

TEST(LargeFile, FindsItsFewRejectedLines) {
  const LargeFile& file = large_file();
  for (const Engine& engine : runnable_engines()) {
    const ParsedBeatmap map = engine.parse_file(file.path);
    const std::vector<ReportedLine> lines =
        reported_lines(engine, map, {.rejected = true, .unhandled = false});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 9u);
    EXPECT_EQ(lines[0].text, "2,100");
    EXPECT_EQ(lines[1].number, file.late_bad_line);
    EXPECT_EQ(lines[1].text, "2,x,3000");
    EXPECT_EQ(lines[2].section, "[HitObjects]");
    EXPECT_EQ(lines[2].number, file.late_bad_line + 5);
  }
}

#ifdef TARN_TOOL
// The tool maps the file: dump gives the record's counts, check lists the three lines.
TEST(LargeFile, TheToolDumpsAndChecksIt) {
  const LargeFile& file = large_file();
  const fs::path out = file.path.string() + ".out";
  auto run = [&](const std::string& args) {
    const std::string command = std::string("'") + TARN_TOOL + "' " + args + " '" +
                                file.path.string() + "' >'" + out.string() + "'";
    const int raw = std::system(command.c_str());
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(out);
    return std::make_pair(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str());
  };
  const auto [dump_status, dump] = run("dump --compact");
  EXPECT_EQ(dump_status, 0);
  const nlohmann::json j = nlohmann::json::parse(dump);
  EXPECT_EQ(j["Title"], "Large");
  EXPECT_EQ(j["ErrorCount"], 3);
  EXPECT_EQ(j["Counts"]["HitObjects"], 2);
  EXPECT_EQ(j["Counts"]["Breaks"], 1);

  const auto [check_status, check] = run("check -q");
  EXPECT_EQ(check_status, 1);
  const std::string name = file.path.string();
  EXPECT_EQ(check, name + ":9: rejected in [Events]: 2,100\n" + name + ":" +
                       std::to_string(file.late_bad_line) + ": rejected in [Events]: 2,x,3000\n" +
                       name + ":" + std::to_string(file.late_bad_line + 5) +
                       ": rejected in [HitObjects]: 256,192,x,1,0\n");
}
#endif

}  // namespace
}  // namespace tarn::test
