// The tarn tool, run as a user runs it: output and exit status of each subcommand.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engines.h"

#ifdef TARN_TOOL
namespace tarn::test {
namespace {
namespace fs = std::filesystem;

// Result of one tool run. status holds the exit status, or -1 when the command did not exit
// normally, so a run cut short by a signal cannot pass for status 0, 1 or 2.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Reads in binary so that CRLF line ends and bytes that are not UTF-8 compare exactly. A file that
// cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The static initializer runs once, on the first call: it clears what an earlier process with the
// same id may have left, then creates the directory. The process id in the name keeps test
// binaries that run at the same time apart.
fs::path scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tarn_tool_test_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Removes the scratch directory when the tests are done.
class ScratchCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    // This path must stay the same as the one scratch() builds. Calling scratch() here would
    // create the directory first if no test had used it. The error_code overload keeps a failed
    // removal from throwing out of the teardown.
    fs::remove_all(fs::temp_directory_path() / ("tarn_tool_test_" + std::to_string(::getpid())),
                   ec);
  }
};
// Registered during static initialization, hence before the tests run. GoogleTest takes ownership
// of the environment, so nothing here deletes it.
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

// name may hold subdirectories, which are created under scratch(). An existing file is replaced,
// so tests that share a name see the last content written.
fs::path write(const std::string& name, std::string_view content) {
  const fs::path path = scratch() / name;
  fs::create_directories(path.parent_path());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool is started on it.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

ToolRun tarn(const std::string& args) {
  const fs::path out = scratch() / "stdout", err = scratch() / "stderr";
  const std::string command = std::string("'") + TARN_TOOL + "' " + args + " >'" + out.string() +
                              "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  // std::system() returns a wait status, not an exit code, so the code has to be taken out with
  // WEXITSTATUS, which has a meaning only if WIFEXITED holds.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

// Wraps a path in single quotes so that the shell takes spaces and special characters literally.
// The path itself must not contain a single quote, which would end the quoting early.
std::string quoted(const fs::path& path) {
  std::string out = "'";
  out += path.string();
  out += '\'';
  return out;
}

TEST(ToolDump, PrintsTheWholeRecordAsJson) {
  const ToolRun run = tarn("dump " + quoted(TARN_EXAMPLE_BEATMAP));
  // Fatal, because parsing the output of a failed run would only bury the tool's own message under
  // a JSON exception.
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  for (const char* key : {"FormatVersion", "AudioFilename", "TitleUnicode", "ApproachRate",
                          "Breaks", "ComboColours", "TimingPoints", "HitObjects", "Sliders",
                          "VelocityPresets", "Counts", "ErrorCount", "UnhandledEventCount"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_EQ(j["FormatVersion"], 14);
  // The arrays and the counters are separate parts of the record, so their sizes are checked
  // against each other, here for the sliders and below for the points of each slider.
  EXPECT_EQ(j["Sliders"].size(), j["Counts"]["Sliders"]);
  for (const auto& slider : j["Sliders"]) EXPECT_EQ(slider["Points"].size(), slider["PointCount"]);

  const ToolRun scalar = tarn("dump --scalar --compact " + quoted(TARN_EXAMPLE_BEATMAP));
  ASSERT_EQ(scalar.status, 0) << scalar.err;
  // The two builds agree on everything but which path read the hit-object lines.
  nlohmann::json vector_record = j, scalar_record = nlohmann::json::parse(scalar.out);
  // How the lines split between the two paths may differ between builds, but the total may not.
  // Each record gets the sum and loses the two parts: splits of 90 + 10 and 0 + 100 would both
  // become 100 and compare equal.
  for (nlohmann::json* record : {&vector_record, &scalar_record}) {
    (*record)["HitObjectPaths"] = (*record)["HitObjectFastPathCount"].get<uint64_t>() +
                                  (*record)["HitObjectGeneralPathCount"].get<uint64_t>();
    record->erase("HitObjectFastPathCount");
    record->erase("HitObjectGeneralPathCount");
  }
  // Compares the whole record, so a field added to the dump later is covered without a change
  // here.
  EXPECT_EQ(scalar_record, vector_record);

  // "-" reads standard input.
  const ToolRun piped = tarn("dump --compact - <" + quoted(TARN_EXAMPLE_BEATMAP));
  ASSERT_EQ(piped.status, 0) << piped.err;
  // Equality with the first dump also shows that the record holds nothing that depends on where
  // the input came from, and that --compact changes the layout of the JSON but not its values.
  EXPECT_EQ(nlohmann::json::parse(piped.out), j);
}

TEST(ToolDump, SectionsSelectWhatIsParsed) {
  // The two names differ in case from each other on purpose of coverage: "Metadata" is spelled as
  // in the file and "difficulty" in lower case, and both are accepted.
  const ToolRun run = tarn("dump --sections Metadata,difficulty " + quoted(TARN_EXAMPLE_BEATMAP));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["HitObjects"].size(), 0u);
  EXPECT_EQ(j["VelocityPresets"].size(), 0u);  // [Editor] not requested
  // One known name does not save the list: an unknown one beside it fails the command with status
  // 2, and the message has to repeat the offending name.
  const ToolRun bad = tarn("dump --sections general,nonsense " + quoted(TARN_EXAMPLE_BEATMAP));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("nonsense"), std::string::npos) << bad.err;
}

// A value that is not valid UTF-8 cannot be a JSON string as it stands, so it becomes an object
// with two forms: text for reading, and hex, from which the exact bytes can be recovered.
TEST(ToolDump, InvalidUtf8IsWrittenAsTextAndHex) {
  const fs::path file =
      write("latin1.osu", "osu file format v14\n[Metadata]\nTitle: caf\xE9\nArtist: ok\n");
  const ToolRun run = tarn("dump " + quoted(file));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);  // valid JSON whatever the bytes
  // One pair of digits per byte of the value: 63 61 66 for "caf" and e9 for the lone Latin-1 byte.
  EXPECT_EQ(j["Title"]["hex"], "636166e9");
  // EF BF BD is U+FFFD, the replacement character, in UTF-8; it stands in for the one invalid
  // byte.
  EXPECT_EQ(j["Title"]["text"], "caf\xEF\xBF\xBD");
  // Valid text stays a plain string even in a file with invalid text elsewhere, so a consumer has
  // to accept both forms for a text field.
  EXPECT_EQ(j["Artist"], "ok");
}

// Single-precision fields are written as the float they hold, in the fewest digits; rejected
// lines are counted in the record and do not change dump's exit status.
TEST(ToolDump, PrintsFloatsShortestAndExitsZeroOnRejectedLines) {
  // Version 128 goes with the fractional coordinates of the object. The last line is the rejected
  // one that ErrorCount must show.
  const fs::path file = write("floats.osu",
                              "osu file format v128\n[General]\nStackLeniency: 0.7\n"
                              "[Difficulty]\nCircleSize: 4.2\nOverallDifficulty: 8.1\n"
                              "[HitObjects]\n0.1,384.3,1000,1,0\nnot an object\n");
  const ToolRun run = tarn("dump --compact " + quoted(file));
  EXPECT_EQ(run.status, 0) << run.err;
  // Searches the printed text, since parsing it would hide surplus digits: 0.7 held as a float and
  // printed as a double would read 0.699999988. The comma after each number makes the match end
  // where the number ends. ApproachRate is not in the file; it takes the value of
  // OverallDifficulty, 8.1.
  for (const char* printed :
       {"\"StackLeniency\":0.7,", "\"CircleSize\":4.2,", "\"OverallDifficulty\":8.1,",
        "\"ApproachRate\":8.1,", "\"X\":0.1,", "\"Y\":384.3,", "\"ErrorCount\":1,"})
    EXPECT_NE(run.out.find(printed), std::string::npos) << printed << " in " << run.out;
}

TEST(ToolHelp, NamesTheFileFormatAndTheExitStatusOfEachCommand) {
  const ToolRun run = tarn("--help");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(".osu beatmaps"), std::string::npos) << run.out;
  // The help names the format only: no product name, and so no exclamation mark anywhere.
  EXPECT_EQ(run.out.find('!'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("dump exits 0"), std::string::npos) << run.out;
}

TEST(ToolDump, ExplainsInputsThatAreNotBeatmaps) {
  // Nothing writes missing.osu, so this is the case of a path that does not exist. It and the
  // directory below both end with status 2 but must be told apart by their messages.
  const ToolRun missing = tarn("dump " + quoted(scratch() / "missing.osu"));
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
  const ToolRun directory = tarn("dump " + quoted(scratch()));
  EXPECT_EQ(directory.status, 2);
  EXPECT_NE(directory.err.find("is a directory"), std::string::npos) << directory.err;
  // Text without any beatmap structure is still readable input: dump warns on stderr, exits 0 and
  // writes a record.
  const ToolRun text = tarn("dump " + quoted(write("notes.osu", "just some notes\n")));
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.err.find("no \"osu file format v\" version line and no section header"),
            std::string::npos)
      << text.err;
  // accept() checks the syntax and returns false on bad input, where parse() would throw. It shows
  // that the warning did not get mixed into standard output.
  EXPECT_TRUE(nlohmann::json::accept(text.out));
}

TEST(ToolDump, DerivedAddsTheTimingOfEveryObject) {
  // The second timing point has a negative beat length, which is a velocity factor: -50 gives 100
  // / 50 = 2. Its last column, 1, switches kiai on. The slider is 100 long with 3 slides and
  // starts exactly on that point.
  const fs::path file = write("derived.osu",
                              "osu file format v14\n[Difficulty]\nSliderMultiplier: 2\n"
                              "[TimingPoints]\n0,500,4,2,0,100,1,0\n1000,-50,4,2,0,100,0,1\n"
                              "[HitObjects]\n256,192,500,1,0\n"
                              "100,100,1000,2,0,L|200:100,3,100\n");
  const ToolRun run = tarn("dump --derived --compact " + quoted(file));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  // Derived runs parallel to HitObjects, one entry per object in the same order. The assertion
  // guards the index below.
  ASSERT_EQ(j["Derived"].size(), j["HitObjects"].size());
  const nlohmann::json& slider = j["Derived"][1];
  // A timing point at the same time as the object already applies to it, so the slider at 1000
  // gets point 1 and not point 0.
  EXPECT_EQ(slider["TimingPointIndex"], 1);
  EXPECT_EQ(slider["SliderVelocity"], 2.0);
  // One beat covers 100 * 2 (SliderMultiplier) * 2 (velocity) = 400 units, so 100 units take a
  // quarter of the 500 ms beat, 125 ms.
  EXPECT_EQ(slider["SlideDuration"], 125.0);
  // 1000 + 3 slides * 125 ms = 1375.
  EXPECT_EQ(slider["EndTime"], 1375.0);
  EXPECT_EQ(slider["Kiai"], true);
  // The slider's type, 2, has no new-combo bit, so it continues the combo that the circle at 500
  // began.
  EXPECT_EQ(slider["ComboNumber"], 2);
  EXPECT_EQ(slider["Flags"], nlohmann::json::array());

  // Without its timing points the map has no beat length: NaN, and the reason by name.
  const ToolRun bare = tarn("dump --derived --compact --sections hitobjects " + quoted(file));
  ASSERT_EQ(bare.status, 0) << bare.err;
  const nlohmann::json b = nlohmann::json::parse(bare.out);
  // JSON has no number for NaN, so the dump writes it as a string. Consumers of EndTime must
  // expect either type.
  EXPECT_EQ(b["Derived"][1]["EndTime"], "NaN");
  EXPECT_EQ(b["Derived"][1]["Flags"], nlohmann::json::array({"NoUninheritedPoint"}));
  // The key is left out without --derived, rather than written as an empty array.
  EXPECT_FALSE(
      nlohmann::json::parse(tarn("dump --compact " + quoted(file)).out).contains("Derived"));
}

TEST(ToolDump, GeometryAddsPathsEventsAndEndPositions) {
  // At multiplier 1 and a 500 ms beat the slider moves 100 units per beat, so one slide of 250
  // units takes 1250 ms. With a tick rate of 1, ticks fall at 100 and 200 units. The path is drawn
  // to x = 300, longer than the stated length of 250.
  const fs::path file = write("geometry.osu",
                              "osu file format v14\n[Difficulty]\nSliderMultiplier: 1\n"
                              "SliderTickRate: 1\n[TimingPoints]\n0,500,4,2,0,100,1,0\n"
                              "[HitObjects]\n256,192,500,1,0\n0,0,1000,2,0,L|300:0,2,250\n");
  const ToolRun run = tarn("dump --geometry --compact " + quoted(file));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  ASSERT_EQ(j["Geometry"].size(), 2u);
  const nlohmann::json& circle = j["Geometry"][0];
  // A circle ends where it stands, and it has no Path key at all.
  EXPECT_EQ(circle["EndX"], 256.0);
  EXPECT_FALSE(circle.contains("Path"));
  const nlohmann::json& slider = j["Geometry"][1];
  // Each point is x, y and the distance travelled so far. The line to 300,0 is cut at the slider's
  // length, so the last point is 250,0 at distance 250.
  EXPECT_EQ(slider["Path"], nlohmann::json::parse("[[0,0,0],[250,0,250]]"));
  EXPECT_EQ(slider["PathLength"], 250.0);
  EXPECT_EQ(slider["EndX"], 0.0);  // two slides: back at the head
  EXPECT_EQ(slider["Flags"], nlohmann::json::array());
  // Fatal because the events at 3 and 7 are read next.
  ASSERT_EQ(slider["Events"].size(), 8u);
  // Events come in time order: the head, the ticks at 100 and 200, then the repeat at index 3. Its
  // time is 1000 + 1250 = 2250, and it lies at the far end, x = 250, of the first span, number 0.
  EXPECT_EQ(slider["Events"][3],
            nlohmann::json::parse(R"({"Kind":"Repeat","Time":2250.0,"X":250.0,"Y":0.0,"Span":0})"));
  EXPECT_EQ(slider["Events"][7]["Kind"], "Tail");

  // Without timing points the events cannot be timed: none, and the reason by name.
  const ToolRun bare = tarn("dump --geometry --compact --sections hitobjects " + quoted(file));
  ASSERT_EQ(bare.status, 0) << bare.err;
  const nlohmann::json b = nlohmann::json::parse(bare.out);
  // An empty array, not a missing key: the object still gets its Geometry entry, and
  // UnusableTiming says why there are no events.
  EXPECT_EQ(b["Geometry"][1]["Events"], nlohmann::json::array());
  EXPECT_EQ(b["Geometry"][1]["Flags"], nlohmann::json::array({"UnusableTiming"}));
  EXPECT_FALSE(
      nlohmann::json::parse(tarn("dump --compact " + quoted(file)).out).contains("Geometry"));
}

TEST(ToolCheck, ListsRejectedLinesWithTheirNumbersAndSections) {
  const std::string text =
      "osu file format v14\r\n[Colours]\r\nCombo1: 1,2\r\nCombo2: 1,2,3\r\n[TimingPoints]\r\n"
      "1000\r\n1000,500\r\n[Events]\r\nSprite,Background,Centre,\"a.png\",320,240\r\n"
      "2,100\r\n";
  const fs::path file = write("bad.osu", text);
  const ToolRun run = tarn("check --unhandled " + quoted(file));
  const std::string name = file.string();
  // Each entry follows the full path of the file as path:line:, so the match checks the file name,
  // the number, the section and the text together.
  for (const char* listed :
       {":3: rejected in [Colours]: Combo1: 1,2", ":6: rejected in [TimingPoints]: 1000",
        ":10: rejected in [Events]: 2,100", ":9: unhandled in [Events]: Sprite,"})
    EXPECT_NE(run.out.find(name + listed), std::string::npos) << run.out;
  // Status 1 means that the file was read but holds rejected lines. The unhandled sprite line is
  // listed too but is not one of the 3 counted below.
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("3 rejected lines"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("differ"), std::string::npos) << run.err;  // line counts add up
  // Without --unhandled, skipped event lines are only counted.
  EXPECT_EQ(tarn("check " + quoted(file)).out.find("unhandled in"), std::string::npos);
}

TEST(ToolCheck, ExitStatusSaysCleanRejectedOrUnreadable) {
  const fs::path clean = write("clean.osu", "osu file format v14\n[Metadata]\nTitle: a\n");
  const ToolRun ok = tarn("check " + quoted(clean));
  EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
  EXPECT_NE(ok.out.find(clean.string() + ": format v14"), std::string::npos) << ok.out;
  // An unreadable input decides the status even beside a clean file.
  EXPECT_EQ(tarn("check " + quoted(clean) + " " + quoted(scratch() / "nope.osu")).status, 2);
  // A directory stands for the .osu files under it; one without any is unreadable input.
  const ToolRun empty = tarn("check " + quoted(scratch() / "no_beatmaps_here"));
  EXPECT_EQ(empty.status, 2);
  // Must come after the run above, which needs the path to be absent. The run below then meets an
  // existing directory with nothing to check, and status 2 holds for both.
  fs::create_directories(scratch() / "no_beatmaps_here");
  const ToolRun nothing = tarn("check " + quoted(scratch() / "no_beatmaps_here"));
  EXPECT_EQ(nothing.status, 2);
  EXPECT_NE(nothing.err.find("no .osu file"), std::string::npos) << nothing.err;
  // The object line stops after four columns, which is too few, so the file is readable but has
  // one rejected line.
  const std::string bad_text = "osu file format v14\n[HitObjects]\n1,1,1,1\n";
  const fs::path bad = write("bad_object.osu", bad_text);
  // One rejected line in any of the files is enough for status 1, even when the first file is
  // clean.
  EXPECT_EQ(tarn("check " + quoted(clean) + " " + quoted(bad)).status, 1);
}

// A file the system reports with size 0 (as /proc reports its files) is read to its end.
TEST(ToolCheck, ReadsFilesOfUnknownSizeToTheirEnd) {
  std::error_code ec;
  // The error_code overloads do not throw where /proc is missing. file_size() returns the largest
  // value on an error, which is not 0, so that case is skipped as well.
  if (!fs::is_regular_file("/proc/version", ec) || fs::file_size("/proc/version", ec) != 0) {
    GTEST_SKIP() << "no /proc/version reported with size 0";
  }
  const ToolRun run = tarn("check --json /proc/version");
  EXPECT_EQ(run.out.find("\"bytes\":0,"), std::string::npos) << run.out;
  // Without this line the check above would also pass on output that has no "bytes" field, or on
  // no output at all.
  EXPECT_NE(run.out.find("\"bytes\":"), std::string::npos) << run.out;
}

// Lines 4, 7 and 9 are rejected; line 6 is an unhandled event line whose text is not UTF-8.
constexpr std::string_view kCheckFixture =
    "osu file format v14\n"
    "[TimingPoints]\n"
    "0,500,4,2,1,60,1,0\n"
    "oops\n"
    "[Events]\r\n"
    "Sprite,Foreground,Centre,\"caf\xE9.png\",320,240\r\n"
    "2,100\r\n"
    "[HitObjects]\n"
    "256,192,x,1,0\n"
    "256,192,1000,1,0,0:0:0:0:\n";

TEST(ToolCheck, JsonHoldsCountsAndEveryReportedLine) {
  const fs::path file = write("json/fixture.osu", kCheckFixture);
  const ToolRun run = tarn("check --json --unhandled " + quoted(file));
  EXPECT_EQ(run.status, 1) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);  // one object, one line
  EXPECT_EQ(j["path"], file.string());
  // The size covers the whole file, including the rejected lines and the CRs of the lines that end
  // in CRLF.
  EXPECT_EQ(j["bytes"], kCheckFixture.size());
  EXPECT_EQ(j["beatmap"], true);
  EXPECT_EQ(j["FormatVersion"], 14);
  EXPECT_EQ(j["counts"]["ErrorCount"], 3);
  EXPECT_EQ(j["counts"]["UnhandledEventCount"], 1);
  // The object with "x" for its time is rejected, which leaves the circle on the last line.
  EXPECT_EQ(j["counts"]["HitObjects"], 1);
  EXPECT_EQ(j["counts"]["Circles"], 1);
  EXPECT_EQ(j["counts"]["TimingPoints"], 1);
  const nlohmann::json expected_lines = nlohmann::json::parse(R"([
    {"number": 4, "section": "[TimingPoints]", "kind": "rejected", "count": 1, "text": "oops"},
    {"number": 6, "section": "[Events]", "kind": "unhandled", "count": 1,
     "text": {"text": "Sprite,Foreground,Centre,\"caf\ufffd.png\",320,240",
              "hex": "5370726974652c466f726567726f756e642c43656e7472652c22636166e92e706e67222c3332302c323430"}},
    {"number": 7, "section": "[Events]", "kind": "rejected", "count": 1, "text": "2,100"},
    {"number": 9, "section": "[HitObjects]", "kind": "rejected", "count": 1,
     "text": "256,192,x,1,0"}])");
  EXPECT_EQ(j["lines"], expected_lines) << run.out;
  // With --json the rejected lines are reported on standard output alone; they put nothing on
  // stderr.
  EXPECT_EQ(run.err, "");

  // Without --unhandled only the rejected lines are listed; the counts stay whole.
  const nlohmann::json rejected_only =
      nlohmann::json::parse(tarn("check --json " + quoted(file)).out);
  // The option filters the list and not the counting, so lines and counts may disagree by the
  // number of unhandled lines.
  EXPECT_EQ(rejected_only["lines"].size(), 3u);
  EXPECT_EQ(rejected_only["counts"]["UnhandledEventCount"], 1);

  // Unreadable files get an object of their own, in their place.
  const ToolRun two =
      tarn("check --json " + quoted(scratch() / "json/missing.osu") + " " + quoted(file));
  // The missing file's status 2 wins over the 1 that the fixture alone gives.
  EXPECT_EQ(two.status, 2);
  std::istringstream objects(two.out);
  std::string first, second;
  // One object per line in argument order. The error object has to come first because the missing
  // file was named first.
  ASSERT_TRUE(std::getline(objects, first) && std::getline(objects, second)) << two.out;
  EXPECT_NE(nlohmann::json::parse(first)["error"].get<std::string>().find("no such file"),
            std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(second)["path"], file.string());
}

// Files and directories in the order given, a directory's files sorted; several workers give the
// same output, byte for byte, as one.
TEST(ToolCheck, ManyFilesInTheOrderGivenOnAnyNumberOfWorkers) {
  const std::string example = slurp(TARN_EXAMPLE_BEATMAP);
  // Written with b before a, so that creation order cannot pass for sorted order. d.txt has
  // beatmap content but the wrong extension, and must not show up in the directory's listing.
  for (const char* name : {"b.osu", "a.osu", "sub/c.osu", "sub/d.txt"})
    write("batch/dir/" + std::string(name), example);
  write("batch/dir/e.osu", kCheckFixture);
  const fs::path lone = write("batch/lone.osu", kCheckFixture);
  // lone.osu is given first although it sorts after batch/dir, so output sorted over all the
  // inputs would fail the order check below.
  const std::string args = quoted(lone) + " " + quoted(scratch() / "batch/dir") + " " +
                           quoted(scratch() / "batch/missing.osu");
  for (const char* mode : {"--unhandled", "--json --unhandled", "-q"}) {
    // The run with one worker is the reference for the run with two. Both streams are compared,
    // since messages on stderr must keep their order too.
    const ToolRun one = tarn(std::string("check -j 1 ") + mode + " " + args);
    const ToolRun two = tarn(std::string("check -j 2 ") + mode + " " + args);
    // missing.osu is among the arguments, so the status is 2 in every mode, the quiet one
    // included.
    EXPECT_EQ(one.status, 2) << mode;
    EXPECT_EQ(two.status, 2) << mode;
    EXPECT_EQ(two.out, one.out) << mode;
    EXPECT_EQ(two.err, one.err) << mode;
  }
  const ToolRun run = tarn("check -j 2 " + args);
  std::vector<std::string> order;
  std::istringstream lines(run.out);
  // Takes the path from each file's summary line, the text before ": format v". Other lines are
  // passed over, and the missing file has no such line, so five paths are expected for six checked
  // inputs.
  for (std::string line; std::getline(lines, line);)
    if (line.find(": format v") != std::string::npos)
      order.push_back(line.substr(0, line.find(": format v")));
  const fs::path dir = scratch() / "batch/dir";
  EXPECT_EQ(order, (std::vector<std::string>{lone.string(), (dir / "a.osu").string(),
                                             (dir / "b.osu").string(), (dir / "e.osu").string(),
                                             (dir / "sub/c.osu").string()}))
      << run.out;
  EXPECT_NE(run.err.find("missing.osu: no such file"), std::string::npos) << run.err;
  // The summary counts each kind in words that fit the number.
  EXPECT_NE(run.out.find("(1 circle, 0 sliders, 0 spinners, 0 holds)"), std::string::npos)
      << run.out;
}

TEST(ToolScan, ParsesEveryBeatmapUnderADirectory) {
  const fs::path root = scratch() / "corpus";
  const std::string example = slurp(TARN_EXAMPLE_BEATMAP);
  // e.OSU shows that the extension is matched without regard to case; readme.txt, written next,
  // must be left out.
  for (const char* name : {"a.osu", "b/c.osu", "b/d/e.OSU", "f.osu"})
    write("corpus/" + std::string(name), example);
  write("corpus/readme.txt", "not a beatmap, not scanned");
  // Kept outside the scanned root, so that the output is not created inside the tree being walked.
  const fs::path jsonl = scratch() / "scan.jsonl";
  const ToolRun run = tarn("scan -j 2 --jsonl " + quoted(jsonl) + " " + quoted(root));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("files: 4"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("throughput:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("hit objects:"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("scanned 4/4 files"), std::string::npos) << run.err;  // not a terminal
  std::istringstream lines(slurp(jsonl));
  std::vector<std::string> paths;
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json j = nlohmann::json::parse(line);
    paths.push_back(j["path"]);
    EXPECT_EQ(j["metadata"]["FormatVersion"], 14);
    EXPECT_TRUE(j["counts"].contains("HitObjects"));
  }
  // Paths are relative to the scanned directory and sorted, whatever order the two threads
  // finished in.
  EXPECT_EQ(paths, (std::vector<std::string>{"a.osu", "b/c.osu", "b/d/e.OSU", "f.osu"}));

  const ToolRun scalar = tarn("scan --scalar --no-progress " + quoted(root));
  EXPECT_NE(scalar.out.find("engine: scalar ("), std::string::npos) << scalar.out;
  // With --no-progress and no rejected lines there is nothing left to say on stderr.
  EXPECT_EQ(scalar.err, "");

  // Shards are disjoint and cover every file.
  std::size_t covered = 0;
  // Shards are numbered from 1, so the three runs are 1/3, 2/3 and 3/3.
  for (int i = 1; i <= 3; ++i) {
    const fs::path part = scratch() / ("shard" + std::to_string(i));
    ASSERT_EQ(tarn("scan --no-progress --shard " + std::to_string(i) + "/3 --jsonl " +
                   quoted(part) + " " + quoted(root))
                  .status,
              0);
    std::istringstream in(slurp(part));
    // The JSON output has one line per scanned file, so the lines of the three shards must add up
    // to the 4 files.
    for (std::string line; std::getline(in, line);) ++covered;
  }
  EXPECT_EQ(covered, 4u);
}

// Every byte of what the scan reports per file, whatever the number of threads: the JSON lines,
// the messages, and the summary lines that do not depend on the clock. Covers a title that is not
// valid UTF-8, rejected lines, files that are not beatmaps (one empty), and types with more than
// one kind bit (the first counts).
TEST(ToolScan, ReportsEveryFileExactlyOnAnyNumberOfThreads) {
  const fs::path root = scratch() / "exact";
  // Types 5 and 12 are a circle and a spinner with the new-combo bit, 4, which does not change
  // their kind. "bad" and the object with "x" for its time are the two rejected lines. The byte ff
  // at the end of the title forces the text and hex form, while the é before it is valid UTF-8 and
  // survives.
  write("exact/a.osu",
        "osu file format v14\r\n\r\n[Metadata]\r\nTitle:Caf\xc3\xa9 \xff\r\nArtist:A \"q\"\r\n"
        "Creator:c\r\nVersion:Hard\r\nBeatmapID:7\r\nBeatmapSetID:9\r\n\r\n[General]\r\nMode: "
        "0\r\n\r\n[TimingPoints]\r\n0,500,4,2,1,60,1,0\r\nbad\r\n\r\n[HitObjects]\r\n"
        "256,192,1000,1,0,0:0:0:0:\r\n256,192,1500,5,0,0:0:0:0:\r\n"
        "100,100,2000,2,0,B|200:100,1,100\r\n256,192,3000,12,0,4000,0:0:0:0:\r\n"
        "64,192,5000,128,0,6000:0:0:0:0:\r\n1,2,x,1,0\r\n");
  // The first three types have two kind bits each: 3 = 1 + 2 counts as a circle, 10 = 2 + 8 as a
  // slider and 136 = 8 + 128 as a spinner. With the plain hold and slider that follow, this makes
  // 1 circle, 2 sliders, 1 spinner and 1 hold.
  write("exact/sub/kinds.osu",
        "osu file format v14\r\n\r\n[HitObjects]\r\n256,192,1000,3,0,0:0:0:0:\r\n"
        "100,100,2000,10,0,B|200:100,1,100\r\n256,192,3000,136,0,4000,0:0:0:0:\r\n"
        "64,192,5000,128,0,6000:0:0:0:0:\r\n64,192,5000,2,0,B|200:100,1,100\r\n");
  write("exact/sub/notes.osu", "just some text\n");
  write("exact/sub/empty.OSU", "");

  // The part shared by the two files that are not beatmaps: the defaults of an empty record, such
  // as version 14 and set id -1.
  const std::string no_map =
      R"("beatmap":false,"metadata":{"FormatVersion":14,"Title":"","Artist":"","Creator":"",)"
      R"("Version":"","BeatmapID":0,"BeatmapSetID":-1,"Mode":0},"counts":{"HitObjects":0,)"
      R"("Circles":0,"Sliders":0,"Spinners":0,"Holds":0,"TimingPoints":0,"Breaks":0,)"
      R"("ComboColours":0,"ControlPoints":0,"PathSegments":0,"ErrorCount":0,)"
      R"("UnhandledEventCount":0}})";
  // Files appear in path order: a.osu, then sub/empty.OSU, sub/kinds.osu and sub/notes.osu. The
  // title is in an ordinary literal because raw literals do not take the \x escapes it needs.
  const std::string expected_jsonl =
      R"({"path":"a.osu","bytes":364,"beatmap":true,"metadata":{"FormatVersion":14,"Title":)"
      "{\"text\":\"Caf\xc3\xa9 \xef\xbf\xbd\",\"hex\":\"436166c3a920ff\"},"
      R"("Artist":"A \"q\"","Creator":"c","Version":"Hard","BeatmapID":7,"BeatmapSetID":9,)"
      R"("Mode":0},"counts":{"HitObjects":5,"Circles":2,"Sliders":1,"Spinners":1,"Holds":1,)"
      R"("TimingPoints":1,"Breaks":0,"ComboColours":0,"ControlPoints":1,"PathSegments":0,)"
      R"("ErrorCount":2,"UnhandledEventCount":0}})"
      "\n"
      R"({"path":"sub/empty.OSU","bytes":0,)" +
      no_map + "\n" +
      R"({"path":"sub/kinds.osu","bytes":199,"beatmap":true,"metadata":{"FormatVersion":14,)"
      R"("Title":"","Artist":"","Creator":"","Version":"","BeatmapID":0,"BeatmapSetID":-1,)"
      R"("Mode":0},"counts":{"HitObjects":5,"Circles":1,"Sliders":2,"Spinners":1,"Holds":1,)"
      R"("TimingPoints":0,"Breaks":0,"ComboColours":0,"ControlPoints":2,"PathSegments":0,)"
      R"("ErrorCount":0,"UnhandledEventCount":0}})"
      "\n"
      R"({"path":"sub/notes.osu","bytes":15,)" +
      no_map + "\n";
  const std::string expected_err =
      "a.osu: 2 rejected lines (tarn check shows them)\n"
      "tarn: warning: sub/empty.OSU: no version line and no section header found; not a "
      "beatmap?\n"
      "tarn: warning: sub/notes.osu: no version line and no section header found; not a "
      "beatmap?\n";
  // Totals over all files: 2 + 1 circles, 1 + 2 sliders, 1 + 1 spinners and 1 + 1 holds make 10
  // objects.
  const std::string expected_summary =
      "hit objects: 10 (3 circles, 3 sliders, 2 spinners, 2 holds)\n"
      "timing points: 1\n"
      "files with rejected lines: 1 (2 lines)\n"
      "unhandled events: 0\n"
      "files that are not beatmaps: 2\n";

  for (const char* jobs : {"1", "2", "3"}) {
    const fs::path jsonl = scratch() / (std::string("exact-") + jobs + ".jsonl");
    // Both engines write to the same path for a given number of jobs, so the second run also shows
    // that the tool replaces an existing output file instead of appending to it.
    for (const char* scalar : {"", "--scalar "}) {
      const ToolRun run = tarn(std::string("scan --no-progress ") + scalar + "-j " + jobs +
                               " --jsonl " + quoted(jsonl) + " " + quoted(root));
      // Status 1 comes from the rejected lines in a.osu. Files that are not beatmaps only cause
      // warnings.
      EXPECT_EQ(run.status, 1) << jobs << scalar;
      EXPECT_EQ(slurp(jsonl), expected_jsonl) << jobs << scalar;
      EXPECT_EQ(run.err, expected_err) << jobs << scalar;
      // 364 + 0 + 199 + 15 = 578 bytes. The first 20 characters stop right after "on ", before the
      // part that varies with the run.
      EXPECT_EQ(run.out.substr(0, 20), "files: 4 (578 B) on ") << run.out;
      const std::size_t summary = run.out.find("hit objects:");
      // Fatal, since substr() throws when given npos.
      ASSERT_NE(summary, std::string::npos) << run.out;
      EXPECT_EQ(run.out.substr(summary), expected_summary) << jobs << scalar;
    }
  }
  // The same kinds as `check` counts them.
  EXPECT_NE(tarn("check " + quoted(root / "sub/kinds.osu"))
                .out.find("5 hit objects (1 circle, 2 sliders, 1 spinner, 1 hold)"),
            std::string::npos);
}

TEST(ToolScan, RefusesWhatIsNotADirectory) {
  EXPECT_EQ(tarn("scan " + quoted(scratch() / "nowhere")).status, 2);
  const ToolRun file = tarn("scan " + quoted(TARN_EXAMPLE_BEATMAP));
  // An existing file gets the same status as a path that does not exist, with a message that says
  // what is wrong.
  EXPECT_EQ(file.status, 2);
  EXPECT_NE(file.err.find("not a directory"), std::string::npos) << file.err;
  // Shard numbers run from 1 to the count, so 0 of 2 and 3 of 2 lie just outside at either end.
  EXPECT_EQ(tarn("scan --shard 0/2 " + quoted(scratch())).status, 2);
  EXPECT_EQ(tarn("scan --shard 3/2 " + quoted(scratch())).status, 2);
}

}  // namespace
}  // namespace tarn::test
#endif
