// The slider reading with its shortcuts (points by shape, short slides and length, short edge
// sets) against the general reading in the same build: same answer, same counts, the same records
// bit for bit, for generated tails, nearly full pools and the edge rows of the point shapes.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hitobjects/control_point_shapes.h"
#include "hitobjects/hit_objects.h"
#include "hitobjects/slider_tail.h"
#include "hitobjects/slider_tail_masks.h"
#include "simd/backend.h"
#include "support/guard_pages.h"

namespace tarn::test {
namespace {

struct SliderRun {
  bool ok = false;
  HitObjectCounts counts;
  std::vector<ControlPoint> points;
  std::vector<PathSegment> segments;
  std::vector<Slider> sliders;
  HitObject object{};
};

// p, end: the tail; readable_end: the end of the bytes that may be read, past the tail's end.
using TailReader = bool (*)(Beatmap*, HitObjectCounts*, HitObject*, const unsigned char* p,
                            const unsigned char* end, const unsigned char* readable_end);

// The readers that read no further than the tail's end.
bool read_general(Beatmap* out, HitObjectCounts* counts, HitObject* object, const unsigned char* p,
                  const unsigned char* end, const unsigned char*) {
  return read_slider_tail_general(out, counts, object, p, end);
}
bool read_to_tail_end(Beatmap* out, HitObjectCounts* counts, HitObject* object,
                      const unsigned char* p, const unsigned char* end, const unsigned char*) {
  return read_slider_tail(out, counts, object, p, end);
}

// Reads tail, followed by `after` (the lines after it) and placed to end at a guard page, with
// reader into pools of the given capacities, the point pool already holding points_before points.
SliderRun read_tail(TailReader reader, GuardedText& guard, std::string_view tail, int version,
                    uint64_t point_capacity, uint64_t points_before, uint64_t segment_capacity = 16,
                    uint64_t slider_capacity = 4, std::string_view after = {}) {
  SliderRun run;
  run.points.assign(point_capacity, ControlPoint{-1.0f, -1.0f});
  run.segments.resize(segment_capacity);
  run.sliders.resize(slider_capacity);
  Beatmap out{};
  out.FormatVersion = version;
  out.ControlPoints = {run.points.data(), point_capacity};
  out.PathSegments = {run.segments.data(), segment_capacity};
  out.Sliders = {run.sliders.data(), run.sliders.size()};
  run.counts.control_points = points_before;
  run.object.SliderIndex = -1;
  const unsigned char* p = guard.place(std::string(tail).append(after));
  run.ok = reader(&out, &run.counts, &run.object, p, p + tail.size(), guard.last());
  return run;
}

void expect_same(const SliderRun& a, const SliderRun& b, std::string_view tail) {
  SCOPED_TRACE(std::string(tail));
  ASSERT_EQ(a.ok, b.ok);
  ASSERT_EQ(a.counts.control_points, b.counts.control_points);
  ASSERT_EQ(a.counts.path_segments, b.counts.path_segments);
  ASSERT_EQ(a.counts.sliders, b.counts.sliders);
  ASSERT_EQ(0, std::memcmp(a.points.data(), b.points.data(),
                           a.counts.control_points * sizeof(ControlPoint)));
  for (uint64_t i = 0; i < a.counts.path_segments; ++i) {
    const PathSegment &x = a.segments[i], &y = b.segments[i];
    ASSERT_EQ(x.Type, y.Type);
    ASSERT_EQ(x.HasDegree, y.HasDegree);
    ASSERT_EQ(x.Degree, y.Degree);
    ASSERT_EQ(x.FirstPoint, y.FirstPoint);
    ASSERT_EQ(x.PointCount, y.PointCount);
  }
  if (!a.ok) return;
  const Slider &x = a.sliders[0], &y = b.sliders[0];
  EXPECT_EQ(x.FirstPoint, y.FirstPoint);
  EXPECT_EQ(x.PointCount, y.PointCount);
  EXPECT_EQ(x.FirstSegment, y.FirstSegment);
  EXPECT_EQ(x.SegmentCount, y.SegmentCount);
  EXPECT_EQ(x.Slides, y.Slides);
  EXPECT_EQ(x.CurveType, y.CurveType);
  EXPECT_EQ(std::bit_cast<uint64_t>(x.Length), std::bit_cast<uint64_t>(y.Length));
  EXPECT_EQ(x.EdgeSounds.data, y.EdgeSounds.data);
  EXPECT_EQ(x.EdgeSounds.length, y.EdgeSounds.length);
  EXPECT_EQ(x.EdgeSets.data, y.EdgeSets.data);
  EXPECT_EQ(x.EdgeSets.length, y.EdgeSets.length);
  EXPECT_EQ(a.object.SliderIndex, b.object.SliderIndex);
  EXPECT_EQ(a.object.HitSample.data, b.object.HitSample.data);
  EXPECT_EQ(a.object.HitSample.length, b.object.HitSample.length);
}

// Returns whether the tail was accepted.
bool compare(GuardedText& guard, std::string_view tail, int version, uint64_t point_capacity = 64,
             uint64_t points_before = 0) {
  const SliderRun shortcut =
      read_tail(read_to_tail_end, guard, tail, version, point_capacity, points_before);
  expect_same(shortcut,
              read_tail(read_general, guard, tail, version, point_capacity, points_before), tail);
  return shortcut.ok;
}

// Appends n random digits.
void add_digits(std::mt19937& rng, std::string& s, int n) {
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
}

// Mostly the shapes the shortcuts take, with every near miss: 4 and 5 digits, signs, fractions,
// space, letters, empty fields.
void add_point(std::mt19937& rng, std::string& s) {
  static const int kCommon[][2] = {{3, 3}, {3, 2}, {1, 1}, {3, 3}, {2, 3}, {4, 4}, {1, 4}};
  const unsigned choice = rng() % 20;
  int x_len = 3, y_len = 3;
  const char* sign = "";
  const char* before_colon = "";
  const char* after_colon = "";
  const char* after_y = "";
  if (choice < 14) {
    x_len = kCommon[choice % 7][0], y_len = kCommon[choice % 7][1];
  } else if (choice == 14) {
    x_len = 5, y_len = 1 + static_cast<int>(rng() % 5);
  } else if (choice == 15) {
    sign = "-";
  } else if (choice == 16) {
    before_colon = ".5";
  } else if (choice == 17) {
    after_colon = " ", after_y = " ";
  } else if (choice == 18) {
    s += "BLPC"[rng() % 4];
    if (rng() % 2) add_digits(rng, s, 1);
    return;
  } else {
    add_digits(rng, s, 1 + static_cast<int>(rng() % 4));
    if (rng() % 2) s += ':';
    return;
  }
  s += sign;
  add_digits(rng, s, x_len);
  s += before_colon;
  s += ':';
  s += after_colon;
  add_digits(rng, s, y_len);
  s += after_y;
}

std::string random_tail(std::mt19937& rng) {
  std::string tail(1, "BLPCX"[rng() % 5]);
  if (tail[0] == 'B' && rng() % 4 == 0) add_digits(rng, tail, 1);
  const int points = static_cast<int>(rng() % 9);
  for (int i = 0; i < points; ++i) {
    tail += '|';
    add_point(rng, tail);
  }
  static const char* kSlides[] = {"1", "2", "10", "99", "0", "-5", " 2", "100", "9001", "x"};
  tail += ',';
  tail += kSlides[rng() % 10];
  if (rng() % 6 == 0) return tail;
  static const char* kLengths[] = {"140", "70.0000002670288", "0.5",    "100.",       "-20",
                                   "1e3", "131072",           "131073", "12345678.9", "  35"};
  tail += ',';
  tail += kLengths[rng() % 10];
  if (rng() % 6 == 0) return tail;
  static const char* kEntries[] = {"0:0", "1:2", "", "x:0", "3", "12:3", "0:0:0:0:", "1: 2"};
  tail += ",2|0|2";
  if (rng() % 5 == 0) return tail;
  tail += ',';
  const int entries = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < entries; ++i) {
    if (i) tail += '|';
    tail += kEntries[rng() % 8];
  }
  if (rng() % 3) tail += rng() % 2 ? ",0:0:0:0:" : ",1:0";
  return tail;
}

// Replaces a byte now and then with one that ends or spoils a field.
void mutate(std::mt19937& rng, std::string& tail) {
  static const char kBytes[] = ",|:.0123456789 -+BL\r";
  if (tail.empty() || rng() % 3) return;
  tail[rng() % tail.size()] = kBytes[rng() % (sizeof(kBytes) - 1)];
}

TEST(SliderShortcuts, GeneratedTailsReadAsTheGeneralReadingReadsThem) {
  GuardedText guard;
  std::mt19937 rng(2024);
  int accepted = 0;
  for (int i = 0; i < 12000; ++i) {
    std::string tail = random_tail(rng);
    mutate(rng, tail);
    const int version = rng() % 2 ? 14 : 128;
    accepted += compare(guard, tail, version);
    // A pool that fills somewhere inside the point list, often in the middle of a pair.
    const uint64_t capacity = 8;
    compare(guard, tail, version, capacity, rng() % (capacity + 1));
    ASSERT_FALSE(HasFatalFailure()) << "version " << version;
  }
  EXPECT_GT(accepted, 1500);  // the generated mix reaches the end of the reading often enough
}

TEST(SliderShortcuts, EdgeRows) {
  GuardedText guard;
  const char* tails[] = {
      "L|100:100|200:100,1,100",
      "B|1234:5678|9999:0,1,100",    // four digits each
      "B|12345:1|1:12345,1,100",     // five digits: the general reading
      "B|123:456|789:12|3:4,1,100",  // the second point differs in shape
      "B|123:45|678:90|1:2|3:4|5:6,2,1.5,0|0|0,1:2|0:0|1:0,0:0:0:0:",
      "B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9,1,1",
      "B|123:456|789:123",  // list runs to the line end
      "B|1:1|",             // "|" at the last byte of the input
      "B|1:1,",             // "," at the last byte
      "B|1:",
      "B|1:1|L|2:2|3:3,1,10",  // letters inside the list
      "B|123:456|L|789:123|456:789,1,10",
      "P|0:0|-1:5,1,100",
      "P|0:0|1.5:5,1,100",
      "P|0:0|1 :5,1,100",
      "C|0:0|15:5 |7:7,1,100",
      "B|1:1|2:2,1,100,2|0,0:0|1:2",    // seven-byte edge sets
      "B|1:1|2:2,2,100,2|0|0,0:0|1:2",  // two slides: three entries, the third empty
      "B|1:1|2:2,2,100,2|0|0,0:0|1:2|x",
      "B|1:1|2:2,1,100,2|0,0:0|1:x",
      "B|1:1|2:2,1,100,2|0,0:0|1:2,0:0:abc",
  };
  for (const char* tail : tails) {
    for (int version : {14, 128}) {
      for (uint64_t before = 0; before <= 8; ++before) compare(guard, tail, version, 8, before);
    }
  }
}

// A coordinate: mostly one to four (now and then five) digits; one in ten signed or fractional,
// around the mask reading's limits (16 bytes, the position limit).
void add_coordinate(std::mt19937& rng, std::string& s) {
  if (rng() % 10 != 0) {
    add_digits(rng, s, 1 + static_cast<int>(rng() % (rng() % 16 ? 4 : 5)));
    return;
  }
  if (rng() % 2) s += '-';
  add_digits(rng, s, 1 + static_cast<int>(rng() % (rng() % 4 ? 3 : 8)));
  if (rng() % 3) {
    s += '.';
    add_digits(rng, s, 1 + static_cast<int>(rng() % (rng() % 4 ? 6 : 10)));
  }
}

// The shapes maps are made of, and their near misses: points of one to five digits, signed and
// fractional ones among them (long lists pass 64 bytes), lengths of 1 to 19 digits with and without
// a fraction, every field count, edge sets that keep or break the "d:d" rhythm, the usual hit
// samples.
std::string common_tail(std::mt19937& rng) {
  std::string tail(1, "BLPCB"[rng() % 5]);
  const int points = static_cast<int>(rng() % 12);
  for (int i = 0; i < points; ++i) {
    tail += '|';
    add_coordinate(rng, tail);
    tail += ':';
    add_coordinate(rng, tail);
  }
  static const char* kSlides[] = {"1", "1", "1", "2", "4", "0", "10", "0003", "9000", "9001"};
  const unsigned slides_pick = rng() % 10;
  tail += ',';
  tail += kSlides[slides_pick];
  if (rng() % 6 == 0) return tail;
  tail += ',';
  const int digits = 1 + static_cast<int>(rng() % (rng() % 2 ? 4 : 19));
  const int point_at = rng() % 3 == 0 ? -1 : static_cast<int>(rng() % (digits + 1));
  for (int i = 0; i < digits; ++i) {
    if (i == point_at) tail += '.';
    add_digits(rng, tail, 1);
  }
  if (point_at == digits) tail += '.';
  if (rng() % 6 == 0) return tail;
  const int entries = slides_pick < 3 ? 2 : 1 + static_cast<int>(rng() % 5);
  tail += ',';
  for (int i = 0; i < entries; ++i) {
    if (i) tail += '|';
    tail += std::to_string(i ? rng() % 11 : 0);
  }
  if (rng() % 8 == 0) return tail;
  static const char* kSets[] = {"0:0", "1:2", "0:0", "3:1", "", "12:3", "x:0", "0:0:0:0:"};
  tail += ',';
  for (int i = 0; i < entries; ++i) {
    if (i) tail += '|';
    tail += kSets[rng() % (rng() % 4 ? 4 : 8)];
  }
  if (rng() % 8 == 0) return tail;
  static const char* kSamples[] = {"0:0:0:0:", "1:0:0:0:", "3:2:1:60:", "0:0:0:70:clap.wav",
                                   "0:0",      "",         "1:2:",      "x:0:0:0:"};
  tail += ',';
  tail += kSamples[rng() % 8];
  if (rng() % 8 == 0) tail += rng() % 2 ? ",more" : ",";
  return tail;
}

// The mask reading of the common tail either declines and leaves every count alone, or stores
// what the general reading stores; the whole reading always does. The bytes `after` the tail may
// be loaded but must change nothing. Returns whether it was taken.
bool compare_common(GuardedText& guard, std::string_view tail, int version,
                    uint64_t point_capacity = 64, uint64_t points_before = 0,
                    uint64_t slider_capacity = 4, std::string_view after = {}) {
  const SliderRun general = read_tail(read_general, guard, tail, version, point_capacity,
                                      points_before, 16, slider_capacity, after);
  const SliderRun common = read_tail(read_common_slider_tail, guard, tail, version, point_capacity,
                                     points_before, 16, slider_capacity, after);
  if (common.ok) {
    expect_same(common, general, tail);
  } else {
    EXPECT_EQ(common.counts.control_points, points_before) << tail;
    EXPECT_EQ(common.counts.sliders, 0u) << tail;
    EXPECT_EQ(common.object.SliderIndex, -1) << tail;
  }
  expect_same(read_tail(read_slider_tail, guard, tail, version, point_capacity, points_before, 16,
                        slider_capacity, after),
              general, tail);
  return common.ok;
}

TEST(SliderShortcuts, CommonTailsReadAsTheGeneralReadingReadsThem) {
  GuardedText guard;
  std::mt19937 rng(77);
  int taken = 0;
  constexpr int kTails = 4000;
  for (int i = 0; i < kTails; ++i) {
    const std::string tail = common_tail(rng);
    const int version = rng() % 2 ? 14 : 128;
    taken += compare_common(guard, tail, version);
    // Pools that fill inside the point list, and a full slider pool.
    compare_common(guard, tail, version, 8, rng() % 9);
    compare_common(guard, tail, version, 64, 0, rng() % 2);
    // Near misses: one byte replaced by a separator, a digit or a ".", or one byte dropped.
    std::string mutated = tail;
    const size_t at = rng() % mutated.size();
    if (rng() % 4 == 0) {
      mutated.erase(at, 1);
    } else {
      mutated[at] = "|:,.5-"[rng() % 6];
    }
    compare_common(guard, mutated, version);
    // Followed by more lines, or directly by bytes of every class the reading looks at (a line
    // end always comes first in a file, but the reader must not rely on it): nothing past the
    // tail's end may count.
    static const std::string kAfter[] = {
        "\r\n1,2,3,2,0,B|1:2|3:4,1,100,0|0,0:0|0:0,0:0:0:0:\n",
        std::string(90, '1'),
        "-.5|:,-1.25:9,|9:9,1,1,1|1|1:1:1:1:1,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"
        ",,,",
    };
    compare_common(guard, tail, version, 64, 0, 4, kAfter[i % 3]);
    compare_common(guard, mutated, version, 64, 0, 4, kAfter[(i + 1) % 3]);
    // The line cut at every byte, with and without the lines after it.
    if (i % 16 == 0) {
      for (size_t cut = 0; cut < tail.size(); ++cut) {
        compare_common(guard, std::string_view(tail).substr(0, cut), version);
        compare_common(guard, std::string_view(tail).substr(0, cut), version, 64, 0, 4,
                       kAfter[cut % 3]);
      }
    }
    ASSERT_FALSE(HasFatalFailure()) << "version " << version;
  }
  // Windows that hold no whole point, and lists that cross several windows.
  const std::string long_tails[] = {
      std::string("B|1:1|").append(80, '1').append(",1,1"),
      std::string("B|").append(70, '2').append("|1:1,1,1"),
      std::string("B|1:1").append(70, '|').append(",1,1"),
      [] {
        std::string s = "P";
        for (int i = 0; i < 30; ++i) {
          s += '|';
          s += std::to_string(i * 37 % 1000);
          s += ":7";
        }
        return s.append(",2,162.950000099,0|2|0,0:0|1:2|0:0,0:0:0:0:");
      }(),
  };
  for (const std::string& tail : long_tails) {
    for (int version : {14, 128}) {
      // Only the plain list of thirty points is the mask reading's to take.
      const bool plain = tail[0] == 'P';
      EXPECT_EQ(compare_common(guard, tail, version), plain && simd::kVectorBuild) << tail;
    }
  }
  // Signed and fractional points: taken when the number converts exactly and stays within the
  // position limit, else left to the general reading; both formats (older ones truncate).
  const std::pair<const char*, bool> signed_tails[] = {
      {"B|-92.699:58|-158.995358:-13|0.5:-0.25,1,25.3", true},
      {"B|-158.995358:1.23456789012345,1,1", true},  // nine and fifteen digits
      {"B|65536.00390625:0,1,1", false},             // halfway between two floats
      {"B|-0:-0.0|-0.5:0.9999999,1,1", true},
      {"B|131072:-131072,1,1", true},
      {"B|131073:0,1,1", false},              // past the position limit
      {"B|-0.000000000000001:0,1,1", false},  // longer than 16 bytes
      {"B|-:1,1,1", false},
      {"B|1.:1,1,1", false},
      {"B|.5:1,1,1", false},
      {"B|1.2.3:1,1,1", false},
      {"B|--1:1,1,1", false},
      {"B|1-1:1,1,1", false},
      {"B|1:1|2:-.5,1,1", false},
  };
  for (const auto& [points, taken_in_vector_build] : signed_tails) {
    // Every field after them, so that no tail is declined for being shorter than the mask
    // reading takes.
    const std::string tail = std::string(points) + ",0|0,0:0|0:0,0:0:0:0:";
    for (int version : {9, 14, 128}) {
      EXPECT_EQ(compare_common(guard, tail, version), taken_in_vector_build && simd::kVectorBuild)
          << tail;
    }
  }
  // The mix is mostly plain, so the mask reading must take most of it.
  if (simd::kVectorBuild) {
    EXPECT_GT(taken, kTails / 3);
  }
}

// The shape reader itself: which shapes it takes and where it stops.
struct ShapeRow {
  const char* text;  // starts after a "|"
  uint32_t count;    // points read in the vector build
  int next;          // offset of the separator after them
  uint64_t room;     // free places in the pool
};

TEST(ControlPointShapes, TakesItsShapesAndStopsAtTheSeparator) {
  const ShapeRow rows[] = {
      {"123:456|789:123,", 2, 15, 8},
      {"123:45|678:90|", 2, 13, 8},
      {"1:2|3:4,", 2, 7, 8},
      {"123:456|78:9|", 1, 7, 8},
      {"123:456|789:12,", 1, 7, 8},
      {"1234:5678,", 1, 9, 8},
      {"1:1234|", 1, 6, 8},
      {"12345:1,", 0, 0, 8},
      {"1:12345,", 0, 0, 8},
      {"1:1", 0, 0, 8},
      {"1:1|", 1, 3, 8},
      {"1:1,", 1, 3, 8},
      {"1:2|3:4|", 1, 3, 1},
      {"1:2|3:4|", 0, 0, 0},
      {":1|", 0, 0, 8},
      {"1:|", 0, 0, 8},
      {"1:1:", 0, 0, 8},
      {"1:2|3:4", 1, 3, 8},
  };
  GuardedText guard;
  for (const ShapeRow& row : rows) {
    SCOPED_TRACE(row.text);
    std::vector<ControlPoint> pool(8, ControlPoint{-1.0f, -1.0f});
    uint64_t count = 8 - row.room;
    const unsigned char* p = guard.place(row.text);
    const ShapedPoints shaped = read_shaped_points(pool.data(), &count, 8, p, guard.last());
    const uint32_t expected = simd::kVectorBuild ? row.count : 0;
    ASSERT_EQ(shaped.count, expected);
    EXPECT_EQ(count, 8 - row.room + expected);
    if (expected != 0) {
      EXPECT_EQ(shaped.next, p + row.next);
    }
  }
  // Values: the digits of each field, right-aligned.
  std::vector<ControlPoint> pool(4);
  uint64_t count = 0;
  const unsigned char* p = guard.place("123:456|789:012,");
  read_shaped_points(pool.data(), &count, 4, p, guard.last());
  if (simd::kVectorBuild) {
    EXPECT_EQ(pool[0].X, 123.0f);
    EXPECT_EQ(pool[0].Y, 456.0f);
    EXPECT_EQ(pool[1].X, 789.0f);
    EXPECT_EQ(pool[1].Y, 12.0f);
  }
}

}  // namespace
}  // namespace tarn::test
