/*
 * Produces synthetic beatmap text from a Random source and a MapShape that sets the mix of objects
 * and the number formats. random_shape draws a shape, vary_number_shapes can then add less common
 * number forms, and write_beatmap turns the shape into a complete map of roughly the requested
 * size. Inside write_beatmap one Timeline passes through the object, timing and storyboard
 * writers, which append to separate buffers that are joined in section order at the end. The
 * random values come from the Random passed in, so adding, removing or reordering a draw changes
 * what is generated after it.
 */
#include "beatmap_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tarn::bench {
namespace {

// Appends printf-style text through a fixed buffer, so one call adds at most 511 bytes. The
// arguments go to snprintf unconverted and must match the format exactly, hence the casts to int
// around random.between in the callers. Text of unknown length should be added with += instead.
template <typename... Args>
void appendf(std::string& out, const char* format, Args... args) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  // snprintf returns the length the full text would have had, not what it stored. A result of 600
  // is cut to 511, leaving out the terminator.
  out.append(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

// Takes the array by reference so that its size is deduced. An entry listed several times is drawn
// more often, which is how the tables here express weights.
template <typename T, std::size_t N>
const T& pick(Random& random, const T (&items)[N]) {
  return items[random.next() % N];
}

// Titles and artists in the scripts real maps use: Latin with accents, Japanese, Korean,
// Chinese, Cyrillic, and the odd symbol.
constexpr const char* kTitles[] = {"Yoru ni Kakeru", "Bokura no Natsu",
                                   "Senbonzakura",   "Café de Étoile",
                                   "Night Drive",    "Kimi no Shiranai Monogatari",
                                   "Blue Zenith",    "Freedom Dive",
                                   "Snow Halation",  "Ressaisir"};
// Paired with kTitles by index: write_head uses one index for both, so the two tables need the
// same length and order.
constexpr const char* kUnicodeTitles[] = {
    "夜に駆ける",       "ぼくらの夏", "千本桜",  "Café de Étoile ★",   "밤의 드라이브",
    "君の知らない物語", "蓝色天顶",   "Свобода", "スノーハレーション", "再起 ～Ressaisir～"};
constexpr const char* kArtists[] = {"YOASOBI",     "supercell", "Kurousa-P",
                                    "xi",          "Camellia",  "Nekomata Master",
                                    "DragonForce", "u's",       "Sakamoto Maaya"};
// Paired with kArtists by index in the same way.
constexpr const char* kUnicodeArtists[] = {"YOASOBI",     "supercell", "黒うさP",
                                           "xi",          "かめりあ",  "猫叉Master",
                                           "DragonForce", "μ's",       "坂本真綾"};
constexpr const char* kCreators[] = {"Mapper",    "Nakagawa-Kanon", "Sotarks",      "pishifat",
                                     "Monstrata", "ktgster",        "Hollow Wings", "Kroytz"};
constexpr const char* kVersions[] = {"Easy",   "Normal",  "Hard",    "Insane",     "Extra",
                                     "Expert", "Lunatic", "4K Hard", "7K Another", "Muzukashii"};
constexpr const char* kSources[] = {
    "", "東方Project", "Love Live! School idol project", "Bakemonogatari", "VOCALOID", "Undertale"};
constexpr const char* kTagWords[] = {
    "japanese", "pop",      "anime",  "jpop", "vocaloid", "hatsune", "miku", "electronic",
    "rock",     "featured", "artist", "tv",   "size",     "op",      "ed",   "ranked"};
constexpr const char* kSprites[] = {"sb/bg.png",       "sb/star.png",       "sb/light.png",
                                    "sb/particle.png", "sb/lyrics/l01.png", "sb/white.jpg",
                                    "sb/vignette.png"};
constexpr const char* kLayers[] = {"Background", "Foreground", "Overlay", "Fail", "Pass"};
constexpr const char* kOrigins[] = {"Centre", "TopLeft", "CentreLeft", "BottomCentre"};
// Seven of the twelve entries are the plain default, so about 58% of the picks give it.
constexpr const char* kHitSamples[] = {
    "0:0:0:0:", "0:0:0:0:",  "0:0:0:0:", "0:0:0:0:", "1:0:0:0:", "2:2:0:0:",
    "0:0:0:0:", "3:2:1:60:", "0:0:0:0:", "0:0:0:0:", "1:2:0:0:", "0:0:0:70:clap.wav"};

// The clock shared by the writers of one map. Time only moves forward, which keeps objects and
// timing points in ascending order, and beat turns musical steps into milliseconds.
struct Timeline {
  double time = 0;
  double beat = 500;  // milliseconds per beat of the current uninherited point
  int column_count = 4;
};

// Words are drawn independently, so one may appear twice.
std::string tags(Random& random) {
  std::string out;
  const int n = static_cast<int>(random.between(3, 14));
  for (int i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += pick(random, kTagWords);
  }
  return out;
}

// Writes one line at the current time without moving the clock. An uninherited point also sets
// timeline.beat, so it changes the spacing of the objects that follow; an inherited one leaves the
// beat alone.
void write_timing_point(Random& random, Timeline& timeline, std::string& out, const char* eol,
                        bool uninherited) {
  // Times are usually whole milliseconds; maps that were resnapped carry fractions.
  if (random.chance(0.1)) {
    appendf(out, "%.4f,", timeline.time + random.unit());
  } else {
    appendf(out, "%d,", static_cast<int>(timeline.time));
  }
  if (uninherited) {
    const double bpm = static_cast<double>(random.between(90, 240)) +
                       (random.chance(0.3) ? random.between(1, 9) / 10.0 : 0.0);
    // At 180 beats per minute this is 60000 / 180, printed with 15 digits as 333.333333333333.
    timeline.beat = 60000.0 / bpm;
    appendf(out, "%.15g,%d,%d,%d,%d,1,%d%s", timeline.beat, random.chance(0.9) ? 4 : 3,
            static_cast<int>(random.between(1, 3)), static_cast<int>(random.between(0, 2)),
            static_cast<int>(random.between(40, 100)), random.chance(0.1) ? 1 : 0, eol);
  } else {
    // Slider velocity multipliers give the familiar long repeating decimals.
    const double multiplier = static_cast<double>(random.between(5, 30)) / 12.0;
    // The negative value marks the point as inherited. A draw of 7 gives a multiplier of 7/12 and
    // the text -171.428571428571.
    appendf(out, "%.15g,%d,%d,%d,%d,0,%d%s", -100.0 / multiplier, 4,
            static_cast<int>(random.between(1, 3)), static_cast<int>(random.between(0, 2)),
            static_cast<int>(random.between(5, 100)), random.chance(0.15) ? 1 : 0, eol);
  }
}

// Ends with a comma so that the caller can go straight on with the time field.
void write_position(Random& random, const MapShape& shape, std::string& out, int x, int y) {
  if (shape.fractional_positions) {
    appendf(out, "%.2f,%.2f,", x + random.unit(), y + random.unit());
  } else {
    appendf(out, "%d,%d,", x, y);
  }
}

// A coordinate as older and converted maps write it: negative now and then, often with 1 to 6
// decimals.
void append_odd_coordinate(Random& random, std::string& out, int value) {
  // Takes a new value at or below zero: for 300 and a draw of 50 the result is -50 - 4 = -54. The
  // change stays local, so the caller's walk continues from its own position inside the field.
  if (random.chance(0.4)) value = -static_cast<int>(random.between(0, 200)) - (value & 7);
  if (random.chance(0.6)) {
    appendf(out, "%.*f", static_cast<int>(random.between(1, 6)), value + random.unit());
  } else {
    appendf(out, "%d", value);
  }
}

// A length of 1 to 16 significant digits, between 1 and about 1000 pixels.
void append_odd_length(Random& random, std::string& out) {
  const int digits = static_cast<int>(random.between(1, 16));
  // Capped at digits so that the substr split below never asks for more whole digits than exist.
  const int whole = std::min(digits, static_cast<int>(random.between(1, 3)));
  // The first digit is never zero, so std::to_string returns exactly the wanted number of digits.
  // Sixteen digits fit easily in 64 bits.
  uint64_t mantissa = random.between(1, 9);
  for (int i = 1; i < digits; ++i) mantissa = mantissa * 10 + random.next() % 10;
  const std::string text = std::to_string(mantissa);
  out += text.substr(0, static_cast<std::size_t>(whole));
  // Digits 48213 with two whole ones become "48.213". Cutting text rather than printing a double
  // keeps the exact digit count, trailing zeros included.
  if (digits > whole) out += "." + text.substr(static_cast<std::size_t>(whole));
}

int combo_type(Random& random, int kind_bit) {
  if (!random.chance(0.15)) return kind_bit;
  // Adds the new-combo bit and, in a tenth of those cases, a combo offset from bit 4 upwards: a
  // circle with offset 2 is 1 | 4 | 32 = 37.
  return kind_bit | 4 | (random.chance(0.1) ? static_cast<int>(random.between(1, 3)) << 4 : 0);
}

int hit_sound(Random& random) {
  // Zero fills seven of the twelve slots, so most objects have no extra sound. 10 and 6 combine
  // two of the single bits 2, 4 and 8.
  static constexpr int kSounds[] = {0, 0, 0, 0, 0, 2, 4, 8, 0, 10, 6, 0};
  return pick(random, kSounds);
}

// Leaves the clock where it is; write_beatmap adds the gap to the next object.
void write_circle(Random& random, const MapShape& shape, Timeline& timeline, std::string& out,
                  const char* eol) {
  write_position(random, shape, out, static_cast<int>(random.between(0, 512)),
                 static_cast<int>(random.between(0, 384)));
  appendf(out, "%d,%d,%d", static_cast<int>(timeline.time), combo_type(random, 1),
          hit_sound(random));
  // One circle in twenty or so ends after the hit sound, so readers also meet lines without the
  // optional sample field.
  if (random.chance(0.95)) appendf(out, ",%s", pick(random, kHitSamples));
  out += eol;
}

// Writes the head, the curve, slides and length, then usually the edge fields, and moves the clock
// by the slider's duration. The start time is written before that move.
void write_slider(Random& random, const MapShape& shape, Timeline& timeline, std::string& out,
                  const char* eol) {
  int x = static_cast<int>(random.between(0, 512));
  int y = static_cast<int>(random.between(0, 384));
  write_position(random, shape, out, x, y);
  appendf(out, "%d,%d,%d,", static_cast<int>(timeline.time), combo_type(random, 2),
          hit_sound(random));
  // The share is tested before drawing, so a shape without these features uses up no random values
  // for them and its remaining draws are unaffected.
  const bool odd = shape.odd_slider_share > 0 && random.chance(shape.odd_slider_share);
  const bool segmented = shape.segment_share > 0 && random.chance(shape.segment_share);
  const double kind = random.unit();
  // Splits one draw into 60% B, 20% P, 17% L and 3% C.
  const char curve = kind < 0.6 ? 'B' : kind < 0.8 ? 'P' : kind < 0.97 ? 'L' : 'C';
  // P gets two points, which together with the head make the three that define a circular arc. A
  // segmented path may add more below.
  int points = curve == 'P' ? 2 : static_cast<int>(random.between(2, 4));
  if (curve == 'B' && random.chance(0.25)) points = static_cast<int>(random.between(5, 8));
  out += curve;
  // A segmented path either carries a degree on its first letter or changes type part way.
  int change_at = 0;
  if (segmented) {
    if (curve == 'B' && random.chance(0.3)) {
      appendf(out, "%d", static_cast<int>(random.between(2, 5)));
    } else {
      points += static_cast<int>(random.between(1, 3));
      // At least three points exist by now, so the change falls after the first point and before
      // the end. Zero stays free to mean no change.
      change_at = static_cast<int>(random.between(1, points - 1));
    }
  }
  for (int i = 0; i < points; ++i) {
    // With five points and change_at 2 the path reads letter, two points, second letter, three
    // points.
    if (i == change_at && change_at > 0) {
      static constexpr const char* kLetters[] = {"L", "B", "P", "C", "B3"};
      appendf(out, "|%s", pick(random, kLetters));
    }
    // The points form a random walk from the head, clamped to the 512 by 384 field so that long
    // curves do not drift out of it.
    x = std::clamp(x + static_cast<int>(random.between(-90, 90)), 0, 512);
    y = std::clamp(y + static_cast<int>(random.between(-70, 70)), 0, 384);
    if (odd) {
      out += '|';
      append_odd_coordinate(random, out, x);
      out += ':';
      append_odd_coordinate(random, out, y);
    } else {
      appendf(out, "|%d:%d", x, y);
    }
  }
  const int slides = random.chance(0.85) ? 1 : static_cast<int>(random.between(2, 4));
  if (odd) {
    appendf(out, ",%d,", slides);
    append_odd_length(random, out);
  } else {
    // Lengths are pixel distances from the editor: often whole, often long floats.
    const double length =
        random.chance(0.5)
            ? static_cast<double>(random.between(4, 40)) * 17.5
            : static_cast<double>(random.between(2000, 40000)) / 100.0 + random.unit() * 1e-6;
    // Twelve significant digits keep the tiny amount added above: 123.45 plus 0.0000004 prints as
    // 123.4500004.
    appendf(out, ",%d,%.12g", slides, length);
  }
  // Each slide takes half a beat or a whole one. With a beat of 500 ms, two slides at half a beat
  // move the clock by 500 ms.
  timeline.time += timeline.beat * slides * (random.chance(0.5) ? 0.5 : 1.0);
  if (random.chance(0.25)) {  // the short form many maps use
    out += eol;
    return;
  }
  out += ',';
  // A slider has one more edge than slides, counting the head, each repeat and the tail, so one
  // slide gives two entries such as "0|2". The loop for the sample sets below must run equally
  // often.
  for (int i = 0; i <= slides; ++i) appendf(out, i ? "|%d" : "%d", hit_sound(random));
  out += ',';
  for (int i = 0; i <= slides; ++i) {
    appendf(out, i ? "|%d:%d" : "%d:%d", static_cast<int>(random.between(0, 2)),
            static_cast<int>(random.between(0, 2)));
  }
  appendf(out, ",%s%s", pick(random, kHitSamples), eol);
}

void write_spinner(Random& random, Timeline& timeline, std::string& out, const char* eol) {
  // Saved before the clock moves, because the line needs both ends: from 1000, six beats of 500 ms
  // give 1000 and 4000.
  const int start = static_cast<int>(timeline.time);
  timeline.time += timeline.beat * static_cast<double>(random.between(4, 16));
  appendf(out, "256,192,%d,%d,0,%d,0:0:0:0:%s", start, random.chance(0.5) ? 12 : 8,
          static_cast<int>(timeline.time), eol);
}

void write_mania_note(Random& random, const MapShape& shape, Timeline& timeline, std::string& out,
                      const char* eol) {
  const int column = static_cast<int>(random.between(0, timeline.column_count - 1));
  // The centre of the column: four columns give 64, 192, 320 and 448. With seven the division
  // rounds down, 36 and 109 for the first two, which still falls inside the right column.
  const int x = (column * 512 + 256) / timeline.column_count;
  const int start = static_cast<int>(timeline.time);
  if (random.chance(shape.hold_share)) {
    // The length is counted in quarter beats. The clock is not moved to the end, so later notes
    // can start while this one is held.
    const int end =
        start + static_cast<int>(timeline.beat * static_cast<double>(random.between(1, 8)) / 4);
    // Type 128 joins the end time and the sample with a colon in one field, where a plain note has
    // the sample alone.
    appendf(out, "%d,192,%d,128,%d,%d:%s%s", x, start, hit_sound(random), end,
            pick(random, kHitSamples), eol);
  } else {
    appendf(out, "%d,192,%d,%d,%d,%s%s", x, start, random.chance(0.02) ? 5 : 1, hit_sound(random),
            pick(random, kHitSamples), eol);
  }
}

// One storyboard object: a sprite (or animation, or sound sample) line and its commands.
void write_storyboard_object(Random& random, Timeline& timeline, std::string& out,
                             const char* eol) {
  const int t = static_cast<int>(timeline.time);
  const double kind = random.unit();
  if (kind < 0.1) {
    appendf(out, "Sample,%d,%d,\"sb/sfx%d.wav\",%d%s", t, static_cast<int>(random.between(0, 3)),
            static_cast<int>(random.between(1, 9)), static_cast<int>(random.between(20, 100)), eol);
    // A sound sample takes no commands, so it must return before the command loop.
    return;
  }
  if (kind < 0.2) {
    appendf(out, "Animation,%s,%s,\"sb/anim/frame.png\",%d,%d,%d,%d,LoopForever%s",
            pick(random, kLayers), pick(random, kOrigins), static_cast<int>(random.between(0, 640)),
            static_cast<int>(random.between(0, 480)), static_cast<int>(random.between(4, 24)),
            static_cast<int>(random.between(16, 100)), eol);
  } else {
    appendf(out, "Sprite,%s,%s,\"%s\",%d,%d%s", pick(random, kLayers), pick(random, kOrigins),
            pick(random, kSprites), static_cast<int>(random.between(0, 640)),
            static_cast<int>(random.between(0, 480)), eol);
  }
  const int commands = static_cast<int>(random.between(1, 6));
  for (int i = 0; i < commands; ++i) {
    // Start times are independent draws, so the commands of one object need not be in order. Each
    // end lies after its own start.
    const int a = t + static_cast<int>(random.between(0, 4000));
    const int b = a + static_cast<int>(random.between(100, 3000));
    switch (random.next() % 6) {
      case 0:
        appendf(out, " F,0,%d,%d,0,1%s", a, b, eol);
        break;
      case 1:
        appendf(out, " M,%d,%d,%d,%d,%d,%d,%d%s", static_cast<int>(random.between(0, 2)), a, b,
                static_cast<int>(random.between(0, 640)), static_cast<int>(random.between(0, 480)),
                static_cast<int>(random.between(0, 640)), static_cast<int>(random.between(0, 480)),
                eol);
        break;
      case 2:
        // Leaves the end time field empty, a short form that readers have to accept; the colour
        // command below does the same.
        appendf(out, " S,0,%d,,%.3g%s", a, random.unit() * 2, eol);
        break;
      case 3:
        appendf(out, " R,0,%d,%d,0,%.12g%s", a, b, random.unit() * 6.283185307, eol);
        break;
      case 4:
        appendf(out, " C,0,%d,,255,%d,%d%s", a, static_cast<int>(random.between(0, 255)),
                static_cast<int>(random.between(0, 255)), eol);
        break;
      default:
        // Writes three lines: a loop and two fades nested in it, marked by a second leading space.
        // The nested times count from 0 to 1000, not from a.
        appendf(out, " L,%d,%d%s  F,0,0,500,1,0%s  F,0,500,1000,0,1%s", a,
                static_cast<int>(random.between(2, 16)), eol, eol, eol);
    }
  }
}

}  // namespace

// Draws the ordinary variety of maps. It leaves the version, segment and odd-slider fields at
// their defaults, which vary_number_shapes may change afterwards.
MapShape random_shape(Random& random) {
  MapShape shape;
  const double mode = random.unit();
  // One draw gives mode 0 in 78% of maps, mode 3 in 15%, mode 1 in 4% and mode 2 in 3%.
  shape.mode = mode < 0.78 ? 0 : mode < 0.93 ? 3 : mode < 0.97 ? 1 : 2;
  shape.slider_share = shape.mode == 1 ? 0.1 : 0.25 + random.unit() * 0.45;
  shape.spinner_share = 0.002 + random.unit() * 0.006;
  shape.hold_share = 0.1 + random.unit() * 0.5;
  // A fifth of the maps are dense in timing points, one for every 2 to 5 objects; the others have
  // one for every 6 to 36.
  shape.objects_per_timing_point =
      random.chance(0.2) ? 2.0 + random.unit() * 3 : 6.0 + random.unit() * 30;
  // The number of storyboard objects per hit object: up to 0.8 in a quarter of the maps, under
  // 0.02 in the others.
  shape.storyboard_share = random.chance(0.25) ? random.unit() * 0.8 : random.unit() * 0.02;
  shape.crlf = random.chance(0.75);
  shape.fractional_positions = random.chance(0.05);
  return shape;
}

std::size_t draw_map_size(Random& random) {
  // Uniform in the logarithm, so each doubling within a band is equally likely. For 20e3 to 200e3
  // a draw of 0.5 gives about 63245, not the midpoint 110000.
  const auto log_uniform = [&random](double low, double high) {
    return static_cast<std::size_t>(
        std::exp(std::log(low) + random.unit() * (std::log(high) - std::log(low))));
  };
  const double band = random.unit();
  return band < 0.1   ? log_uniform(3e3, 20e3)
         : band < 0.9 ? log_uniform(20e3, 200e3)
                      : log_uniform(200e3, 1.05e6);
}

// Works on a shape that is already filled in. About 15% of maps get an old version, another 15%
// get version 128 with segmented paths, and the rest change only in their odd sliders.
void vary_number_shapes(Random& random, MapShape& shape) {
  shape.odd_slider_share = 0.2;
  const double era = random.unit();
  if (era < 0.15) {
    shape.format_version = static_cast<int>(random.between(3, 9));
    // An explicit version overrides the choice in write_head, so fractional positions, which that
    // choice pairs with 128, are switched off for old versions.
    shape.fractional_positions = false;
  } else if (era < 0.3) {
    shape.format_version = 128;
    shape.segment_share = 0.3;
  }
}

// Writes everything from the version line through [Difficulty] and the blank line after it.
// extra_metadata goes in verbatim between Tags and BeatmapID, so it must consist of whole lines
// with their own line ends.
std::string write_head(Random& random, const MapShape& shape, const std::string& extra_metadata) {
  const char* eol = shape.crlf ? "\r\n" : "\n";
  std::string out;
  // A tenth of the maps start with a UTF-8 byte order mark, so readers cannot expect the version
  // text at byte 0.
  if (random.chance(0.1)) out += "\xEF\xBB\xBF";
  const int version = shape.format_version         ? shape.format_version
                      : shape.fractional_positions ? 128
                                                   : 14;
  appendf(out, "osu file format v%d%s%s", version, eol, eol);
  appendf(out, "[General]%sAudioFilename: audio.mp3%sAudioLeadIn: 0%sPreviewTime: %d%s", eol, eol,
          eol, static_cast<int>(random.between(-1, 120000)), eol);
  appendf(out, "Countdown: 0%sSampleSet: %s%sStackLeniency: 0.%d%sMode: %d%s", eol,
          random.chance(0.5) ? "Soft" : "Normal", eol, static_cast<int>(random.between(2, 7)), eol,
          shape.mode, eol);
  appendf(out, "LetterboxInBreaks: 0%sWidescreenStoryboard: 1%s%s", eol, eol, eol);
  // The three bookmarks come from separate rising ranges, so the list is in ascending order.
  appendf(out, "[Editor]%sBookmarks: %d,%d,%d%sDistanceSpacing: %.2f%sBeatDivisor: 4%s", eol,
          static_cast<int>(random.between(0, 9999)), static_cast<int>(random.between(10000, 19999)),
          static_cast<int>(random.between(20000, 99999)), eol, 0.8 + random.unit(), eol, eol);
  appendf(out, "GridSize: 32%sTimelineZoom: %.7g%s%s", eol, 1 + random.unit() * 2, eol, eol);
  // Draws an index instead of using pick, because the same one must select the matching entry in
  // the Unicode table.
  const std::size_t title = random.next() % (sizeof kTitles / sizeof kTitles[0]);
  const std::size_t artist = random.next() % (sizeof kArtists / sizeof kArtists[0]);
  appendf(out, "[Metadata]%sTitle:%s%sTitleUnicode:%s%s", eol, kTitles[title], eol,
          kUnicodeTitles[title], eol);
  appendf(out, "Artist:%s%sArtistUnicode:%s%sCreator:%s%sVersion:%s%s", kArtists[artist], eol,
          kUnicodeArtists[artist], eol, pick(random, kCreators), eol, pick(random, kVersions), eol);
  appendf(out, "Source:%s%sTags:%s%s", pick(random, kSources), eol, tags(random).c_str(), eol);
  // Appended directly because appendf would cut it at 511 bytes.
  out += extra_metadata;
  appendf(out, "BeatmapID:%d%sBeatmapSetID:%d%s%s", static_cast<int>(random.between(1, 4000000)),
          eol, static_cast<int>(random.between(1, 2000000)), eol, eol);
  appendf(out, "[Difficulty]%sHPDrainRate:%.1f%sCircleSize:%d%sOverallDifficulty:%.1f%s", eol,
          2 + random.unit() * 6, eol, shape.mode == 3 ? (random.chance(0.6) ? 4 : 7) : 4, eol,
          3 + random.unit() * 6, eol);
  appendf(out, "ApproachRate:%.1f%sSliderMultiplier:%.15g%sSliderTickRate:1%s%s",
          5 + random.unit() * 5, eol, 1.4 + random.unit(), eol, eol, eol);
  return out;
}

// Builds a single slider line whose curve has point_count points, for input dominated by one very
// long line. Type 6 is a slider that starts a new combo.
std::string write_long_slider_line(Random& random, std::size_t point_count, const char* eol) {
  std::string out = "256,192,1000,6,0,B";
  // The longest point, "|512:384", takes 8 bytes, so 9 for each covers the curve without regrowing
  // the string.
  out.reserve(point_count * 9);
  int x = 256, y = 192;
  for (std::size_t i = 0; i < point_count; ++i) {
    x = std::clamp(x + static_cast<int>(random.between(-40, 40)), 0, 512);
    y = std::clamp(y + static_cast<int>(random.between(-30, 30)), 0, 384);
    appendf(out, "|%d:%d", x, y);
  }
  appendf(out, ",1,%d,2|0,0:0|0:0,0:0:0:0:%s", 100000, eol);
  return out;
}

// Sections are filled side by side because objects, timing points and storyboard follow the same
// clock but stand in a different order in the file.
std::string write_beatmap(Random& random, const MapShape& shape, std::size_t target_bytes) {
  const char* eol = shape.crlf ? "\r\n" : "\n";
  std::string head = write_head(random, shape, "");

  Timeline timeline;
  timeline.time = static_cast<double>(random.between(0, 3000));
  timeline.column_count = random.chance(0.6) ? 4 : 7;

  std::string storyboard, timing, objects, breaks;
  // The first point is uninherited and comes before any object, so the beat is set when the first
  // duration is computed.
  write_timing_point(random, timeline, timing, eol, true);
  // These carry fractions from one object to the next: a share of 0.25 yields a storyboard object
  // on every fourth hit object, without a random draw.
  double pending_timing = 0, pending_storyboard = 0;
  const std::size_t fixed = head.size() + 400;  // events and colours framing
  // The size is checked once per object, so the text can pass the target by what the last round
  // added. A target smaller than the fixed part gives a map without objects.
  while (fixed + storyboard.size() + timing.size() + objects.size() + breaks.size() <
         target_bytes) {
    if (shape.mode == 3) {
      write_mania_note(random, shape, timeline, objects, eol);
    } else {
      const double kind = random.unit();
      // One draw is compared with running sums: with shares of 0.005 and 0.4, values below 0.005
      // give a spinner, below 0.405 a slider, and the rest a circle.
      if (kind < shape.spinner_share) {
        write_spinner(random, timeline, objects, eol);
      } else if (kind < shape.spinner_share + shape.slider_share) {
        write_slider(random, shape, timeline, objects, eol);
      } else {
        write_circle(random, shape, timeline, objects, eol);
      }
    }
    static constexpr double kSteps[] = {0.25, 0.5, 0.5, 1.0, 1.0, 0.5, 0.25, 2.0};
    // The step is added after the writer ran, so for sliders and spinners the gap starts at their
    // end.
    timeline.time += timeline.beat * pick(random, kSteps);
    if (random.chance(0.0015)) {  // a break
      // Keeps 200 ms clear on both sides: at 10000 with a draw of 3000 the clock moves to 18000
      // and the break runs from 10200 to 17800.
      const int start = static_cast<int>(timeline.time) + 200;
      timeline.time += 5000 + random.between(0, 10000);
      appendf(breaks, "2,%d,%d%s", start, static_cast<int>(timeline.time) - 200, eol);
    }
    pending_timing += 1.0 / shape.objects_per_timing_point;
    while (pending_timing >= 1.0) {
      pending_timing -= 1.0;
      // About one point in twelve changes the tempo; the others only change the slider velocity.
      write_timing_point(random, timeline, timing, eol, random.chance(0.08));
    }
    pending_storyboard += shape.storyboard_share;
    while (pending_storyboard >= 1.0) {
      pending_storyboard -= 1.0;
      write_storyboard_object(random, timeline, storyboard, eol);
    }
  }

  // head is empty of use from here on; its size was already taken into fixed.
  std::string out = std::move(head);
  appendf(out, "[Events]%s//Background and Video events%s0,0,\"bg.jpg\",0,0%s", eol, eol, eol);
  if (random.chance(0.1)) appendf(out, "Video,%d,\"video.mp4\"%s", -100, eol);
  appendf(out, "//Break Periods%s", eol);
  out += breaks;
  appendf(out, "//Storyboard Layer 0 (Background)%s", eol);
  out += storyboard;
  appendf(out, "//Storyboard Layer 1 (Fail)%s//Storyboard Layer 2 (Pass)%s", eol, eol);
  appendf(out, "//Storyboard Layer 3 (Foreground)%s//Storyboard Sound Samples%s%s", eol, eol, eol);
  appendf(out, "[TimingPoints]%s", eol);
  out += timing;
  out += eol;
  // Mode 3 maps get no [Colours] section, so readers also see files where it is absent.
  if (shape.mode != 3) {
    appendf(out, "%s[Colours]%s", eol, eol);
    const int colours = static_cast<int>(random.between(2, 8));
    for (int i = 1; i <= colours; ++i) {
      // The spaces around the colon differ from the metadata lines, so a reader has to trim the
      // key.
      appendf(out, "Combo%d : %d,%d,%d%s", i, static_cast<int>(random.between(0, 255)),
              static_cast<int>(random.between(0, 255)), static_cast<int>(random.between(0, 255)),
              eol);
    }
    if (random.chance(0.2)) appendf(out, "SliderBorder : 255,255,255%s", eol);
  }
  appendf(out, "%s[HitObjects]%s", eol, eol);
  out += objects;
  return out;
}

}  // namespace tarn::bench
