/*
 * Gathers test inputs from two directory trees and builds further ones in memory from seeded
 * generators. file_inputs and generated_inputs each fill their list on the first call and keep it
 * in a function-local static. all_inputs and dense_beatmaps hand out pointers into those lists,
 * which hold because the lists do not change once built. A generated text depends on its seed and
 * on the order of draws, so one extra draw changes everything after it in that text.
 */
#include "support/inputs.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarn::test {
namespace {

namespace fs = std::filesystem;

// Adds nothing when root is not a directory. Names are taken relative to root's parent, so they
// begin with the directory's own name: x.osu under a/corpus becomes corpus/x.osu.
void read_tree(const fs::path& root, std::vector<NamedInput>& out) {
  std::error_code error;
  if (!fs::is_directory(root, error)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps the order of the inputs the same
  // from run to run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    out.push_back({fs::relative(file, root.parent_path()).string(),
                   std::string(std::istreambuf_iterator<char>(in), {})});
  }
}

// A small deterministic generator, so every run and both builds see the same text.
struct Lcg {
  uint64_t state;
  uint32_t next() {
    // The multiplication wraps modulo 2^64 by design. The low bits of such a generator repeat
    // after short periods, so only the top 31 are returned.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  // n must not be zero. As next() stays below 2^31, the result does too, whatever n is.
  uint32_t below(uint32_t n) { return next() % n; }
};

// Paired by index with kLines: each line belongs to the section at the same position, so the two
// lists must keep the same order and length.
const char* const kHeaders[] = {"[General]", "[Editor]",       "[Metadata]", "[Difficulty]",
                                "[Events]",  "[TimingPoints]", "[Colours]",  "[HitObjects]"};
const char* const kLines[] = {"Mode: 1",       "BeatDivisor: 4",  "Title: x",
                              "CircleSize: 5", "2,100,200",       "0,400,4,2,1,60,1,0",
                              "Combo1: 1,2,3", "256,192,1000,1,0"};

std::string million_spaces_in_every_section() {
  std::string s = "osu file format v14\n";
  for (int i = 0; i < 8; ++i) {
    // The spaces stand on the same line as the entry that follows them, so a reader has to cross a
    // million bytes to reach it. The whole text is a little over 8 million bytes.
    s += std::string(kHeaders[i]) + "\n" + std::string(1'000'000, ' ') + kLines[i] + "\n";
  }
  return s;
}

// Each line starts with x, y and a time, then takes one of five forms: a type with bit 0 set, a
// slider, type 12, type 128, or two arbitrary numbers.
std::string many_hit_objects(uint64_t seed) {
  Lcg r{seed};
  std::string s = "osu file format v14\n[HitObjects]\n";
  auto number = [&](uint32_t below) { s.append(std::to_string(r.below(below))); };
  const char* curves = "BCLP";
  for (int i = 0; i < 20000; ++i) {
    number(1000);
    s.push_back(',');
    number(1000);
    s.push_back(',');
    // Every 97th line, starting with the first, draws its time from almost the whole positive
    // 32-bit range; the others stay below 100 million.
    number(i % 97 == 0 ? 2147483647u : 100000000u);
    switch (r.below(5)) {
      case 0:
        // Bit 0 is always set, bit 1 stays clear and bits 2 to 5 are random: a draw of 5 gives 1 |
        // 20 = 21.
        s.append(",").append(std::to_string(1 | (r.below(16) << 2))).append(",");
        number(16);
        if (r.below(2)) s.append(",0:0:0:0:");
        break;
      case 1:
        s.append(",2,");
        number(16);
        s.append(",").push_back(curves[r.below(4)]);
        // Draws 0 to 5 points, so some sliders have a curve letter and no point after it.
        for (uint32_t k = r.below(6); k != 0; --k) {
          s.push_back('|');
          number(600);
          s.push_back(':');
          number(500);
        }
        s.push_back(',');
        number(4);
        s.push_back(',');
        number(400);
        s.append(".5");
        break;
      case 2:
        s.append(",12,0,");
        // Drawn independently of the start time, so the end may come before the start.
        number(100000000u);
        s.append(",0:0:0:0:");
        break;
      case 3:
        s.append(",128,0,");
        number(100000000u);
        // Here the end time is joined to the rest by a colon, where type 12 above uses a comma.
        s.append(":0:0:0:0:");
        break;
      // The type is any number below 300 and the line stops after the next field, so it can name a
      // kind whose further fields are absent.
      default:
        s.push_back(',');
        number(300);
        s.push_back(',');
        number(300);
        break;
    }
    s.append(r.below(10) == 0 ? "\r\n" : "\n");
  }
  return s;
}

// Hit objects whose x and y carry fractions and signs, as format 128 writes them, with the near
// misses of the window reading of such lines: 16 bytes, a value halfway between two floats, the
// position limit, spaces, "+", exponents, empty and doubled signs, fields too long for the window.
std::string decimal_position_hit_objects(uint64_t seed, int version) {
  // Two entries probe rounding to float. Floats near 65536 are 0.0078125 apart, so 65536.00390625
  // lies exactly halfway between two of them; 1.00000005960464 is 16 bytes long and lies just
  // below the halfway point after 1.
  static const char* const kOddPositions[] = {"65536.00390625",
                                              "131072",
                                              "131072.5",
                                              "-131072",
                                              "131073",
                                              "0.5 ",
                                              " 1.5",
                                              "+1.5",
                                              "1e2",
                                              "1.",
                                              ".5",
                                              "1.2.3",
                                              "--1",
                                              "-",
                                              "",
                                              "1-1",
                                              "-0",
                                              "-0.0",
                                              "0.9999999999999999",
                                              "1.00000005960464",
                                              "12345678.123456789",
                                              "007.50"};
  // The tail is chosen by index further down, so the order matters: 0 to 2 go with types 1, 5 and
  // 21, 3 and 4 with the slider types 2 and 6, 5 with type 12 and 6 with type 128.
  static const char* const kTails[] = {"",
                                       ",0:0:0:0:",
                                       ",1:2:0:70:clap.wav",
                                       ",B|1.5:-2|3:4|-0.25:7,1,100.5,2|0,0:0|1:2,0:0:0:0:",
                                       ",P|0:0|-5.5:3,2,70",
                                       ",5000,0:0:0:0:",
                                       ",5000:0:0:0:0:"};
  static const char* const kTypes[] = {"1", "5", "2", "6", "12", "128", "21"};
  Lcg r{seed};
  std::string s = "osu file format v" + std::to_string(version) + "\n[HitObjects]\n";
  const auto digits = [&](uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + r.below(10)));
  };
  // One position in ten comes from the odd list. The others have 1 to 3 digits, a minus sign in a
  // quarter of cases and a fraction in two thirds; the longest is a sign, 3 digits, a point and 14
  // digits, 19 bytes in all. Leading zeros can occur.
  const auto position = [&]() {
    if (r.below(10) == 0) {
      s += kOddPositions[r.below(std::size(kOddPositions))];
      return;
    }
    if (r.below(4) == 0) s.push_back('-');
    digits(1 + r.below(3));
    if (r.below(3) != 0) {
      s.push_back('.');
      digits(1 + r.below(r.below(4) != 0 ? 6 : 14));
    }
  };
  for (int i = 0; i < 3000; ++i) {
    position();
    s.push_back(',');
    position();
    s.push_back(',');
    // One line in 40 has a time one above the largest signed 32-bit value, and one in 40 a
    // fractional time. The rest have up to 7 digits, or now and then up to 10, which can also
    // exceed 32 bits.
    switch (r.below(40)) {
      case 0:
        s += "2147483648";
        break;
      case 1:
        s += "1000.5";
        break;
      default:
        digits(1 + r.below(r.below(20) != 0 ? 7 : 10));
        break;
    }
    // Kinds and tails mostly agree, so most lines are stored.
    const uint32_t kind = r.below(std::size(kTypes));
    s.push_back(',');
    s += kTypes[kind];
    s.push_back(',');
    digits(1 + r.below(r.below(10) != 0 ? 2 : 3));
    // One line in eight takes any tail, matching or not. A new entry in kTypes or kTails has to be
    // worked into these index ranges.
    const uint32_t tail = r.below(8) == 0 ? r.below(std::size(kTails))
                          : kind < 2      ? r.below(3)
                          : kind < 4      ? 3 + r.below(2)
                          : kind == 4     ? 5
                          : kind == 5     ? 6
                                          : r.below(3);
    s += kTails[tail];
    // A zero byte just before the line ending; std::string keeps it, so the text has to be handled
    // by length and not as a C string.
    if (r.below(50) == 0) s.push_back('\0');
    s += r.below(10) == 0 ? "\r\n" : "\n";
  }
  return s;
}

// Puts 10000 path points on a single hit object line.
std::string long_slider_path(int version) {
  std::string s =
      "osu file format v" + std::to_string(version) + "\n[HitObjects]\n100,100,1000,2,0,B";
  for (int i = 0; i < 10000; ++i) {
    // Every 500th point is preceded by a new curve letter, 20 times in all: i = 499 adds
    // "|L|499:19".
    s.append(i % 500 == 499 ? "|L|" : "|").append(std::to_string(i % 640));
    s.append(":").append(std::to_string(i % 480));
  }
  return s + ",1,100\n";
}

// Text from the format's alphabet, weighted towards separators and digits.
std::string alphabet_soup(uint64_t seed, std::size_t length) {
  // An entry listed twice is drawn twice as often. The elements are std::string because the last
  // one is a zero byte, which a C string would show as empty.
  static const std::string kPieces[] = {"0",
                                        "1",
                                        "2",
                                        "5",
                                        "9",
                                        ",",
                                        ",",
                                        ":",
                                        "|",
                                        ".",
                                        "-",
                                        "+",
                                        " ",
                                        "\t",
                                        "\n",
                                        "\r\n",
                                        "\r",
                                        "[",
                                        "]",
                                        "B",
                                        "L",
                                        "e",
                                        "nan",
                                        "//",
                                        "\xC2\xA0",
                                        "0:0:0:0:",
                                        "256,192,",
                                        "[HitObjects]\n",
                                        "[TimingPoints]\n",
                                        "[Events]\n",
                                        "[General]\n",
                                        "[Colours]\n",
                                        "[Editor]\n",
                                        "Mode:",
                                        "VelocityPresets:",
                                        "Combo1:",
                                        "2,",
                                        "0,0,",
                                        "osu file format v",
                                        "128",
                                        std::string(1, '\0')};
  Lcg r{seed};
  std::string s;
  while (s.size() < length) s += kPieces[r.below(std::size(kPieces))];
  // Whole pieces are added until length is reached, so the text can run over by up to 16 bytes,
  // one less than the longest piece.
  return s;
}

std::vector<NamedInput> build_generated() {
  std::vector<NamedInput> v;
  v.push_back({"generated/million-spaces-in-every-section", million_spaces_in_every_section()});
  // The run of spaces reaches the end of the input, so the last line is never terminated.
  v.push_back({"generated/million-spaces-no-newline", "[General]\n" + std::string(1'000'000, ' ')});
  v.push_back({"generated/hundred-thousand-brackets", std::string(100'000, '[')});
  v.push_back({"generated/long-fraction-timing-point",
               "[TimingPoints]\n1000,1." + std::string(100'000, '3') + ",4,2,1,60,1,0\n"});
  v.push_back({"generated/many-hit-objects", many_hit_objects(1)});
  for (int version : {9, 14, 128}) {
    // The version doubles as the seed, so the three texts differ in their lines as well as in
    // their header.
    v.push_back({"generated/decimal-positions-v" + std::to_string(version),
                 decimal_position_hit_objects(static_cast<uint64_t>(version), version)});
  }
  v.push_back({"generated/long-slider-path-v14", long_slider_path(14)});
  v.push_back({"generated/long-slider-path-v128", long_slider_path(128)});
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    v.push_back({"generated/alphabet-soup-" + std::to_string(seed), alphabet_soup(seed, 16384)});
  }
  return v;
}

}  // namespace

const std::vector<NamedInput>& file_inputs() {
  static const std::vector<NamedInput> files = [] {
    std::vector<NamedInput> v;
    read_tree(TARN_TEST_DATA_DIR, v);
    read_tree(TARN_FUZZ_CORPUS_DIR, v);
    return v;
  }();
  return files;
}

const std::vector<NamedInput>& generated_inputs() {
  static const std::vector<NamedInput> generated = build_generated();
  return generated;
}

std::vector<const NamedInput*> all_inputs() {
  std::vector<const NamedInput*> v;
  for (const NamedInput& in : file_inputs()) v.push_back(&in);
  for (const NamedInput& in : generated_inputs()) v.push_back(&in);
  return v;
}

std::vector<const NamedInput*> dense_beatmaps() {
  std::vector<const NamedInput*> v;
  for (const NamedInput& in : file_inputs()) {
    // The added slash makes the whole file name match, not just its ending. A name found in both
    // trees gives two entries, and one found in neither is left out without an error.
    for (const char* name : {"standard-v14-crlf.osu", "paths-v128.osu", "hitobjects-edge.osu",
                             "timing-edge.osu", "events-edge.osu", "key-values-edge.osu"}) {
      if (in.name.ends_with(std::string("/") + name)) v.push_back(&in);
    }
  }
  return v;
}

}  // namespace tarn::test
