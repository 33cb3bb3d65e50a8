// Deliberately plain: this is the parser a competent programmer writes in an afternoon, without
// thinking about speed. Keep it that way; it is the yardstick, not a contender to be tuned.
#include "baseline_parser.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace tarn::bench {
namespace {

// Strips spaces, tabs, CR and LF from both ends. Text made of nothing else comes back empty, which
// lets parse_baseline drop blank lines with one empty() test.
std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Empty fields keep their place so that later indices stay aligned: "a,,b" gives three parts.
// Empty input gives no parts at all, not one empty part.
std::vector<std::string> split(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(s);
  while (std::getline(stream, part, separator)) parts.push_back(part);
  // std::getline reports no last field when the text ends in the separator, so it is added here:
  // "1,2," gives "1", "2" and "".
  if (!s.empty() && s.back() == separator) parts.push_back("");
  return parts;
}

enum class Section {
  None,
  General,
  Editor,
  Metadata,
  Difficulty,
  Events,
  TimingPoints,
  Colours,
  HitObjects
};

// The match is exact and case-sensitive. An unknown header maps to None, so parse_baseline skips
// the lines under it until the next known header.
Section section_from_header(const std::string& header) {
  if (header == "[General]") return Section::General;
  if (header == "[Editor]") return Section::Editor;
  if (header == "[Metadata]") return Section::Metadata;
  if (header == "[Difficulty]") return Section::Difficulty;
  if (header == "[Events]") return Section::Events;
  if (header == "[TimingPoints]") return Section::TimingPoints;
  if (header == "[Colours]") return Section::Colours;
  if (header == "[HitObjects]") return Section::HitObjects;
  return Section::None;
}

// Unknown keys are ignored and leave the defaults of BaselineBeatmap in place. A value std::stoi
// or std::stod cannot read throws before the assignment, so the field keeps its old value and
// parse_baseline counts the error. Flags are true for exactly "1".
void parse_general(BaselineBeatmap& map, const std::string& key, const std::string& value) {
  if (key == "AudioFilename")
    map.audioFilename = value;
  else if (key == "AudioLeadIn")
    map.audioLeadIn = std::stoi(value);
  else if (key == "PreviewTime")
    map.previewTime = std::stoi(value);
  else if (key == "Countdown")
    map.countdown = std::stoi(value);
  else if (key == "SampleSet")
    map.sampleSet = value;
  else if (key == "StackLeniency")
    map.stackLeniency = std::stod(value);
  else if (key == "Mode")
    map.mode = std::stoi(value);
  else if (key == "LetterboxInBreaks")
    map.letterboxInBreaks = value == "1";
  else if (key == "WidescreenStoryboard")
    map.widescreenStoryboard = value == "1";
}

void parse_editor(BaselineBeatmap& map, const std::string& key, const std::string& value) {
  if (key == "Bookmarks") {
    // A repeated Bookmarks line replaces the earlier list instead of adding to it. Parts are
    // stored as they are read, so "10,20,x" keeps 10 and 20 and then counts as an error.
    map.bookmarks.clear();
    for (const std::string& part : split(value, ',')) map.bookmarks.push_back(std::stoi(part));
  } else if (key == "DistanceSpacing")
    map.distanceSpacing = std::stod(value);
  else if (key == "BeatDivisor")
    map.beatDivisor = std::stoi(value);
  else if (key == "GridSize")
    map.gridSize = std::stoi(value);
  else if (key == "TimelineZoom")
    map.timelineZoom = std::stod(value);
}

// Text values are stored just as parse_baseline trimmed them, and may contain colons themselves
// because the line is split at its first one. The ids are read with std::stoll to fill their long
// long fields.
void parse_metadata(BaselineBeatmap& map, const std::string& key, const std::string& value) {
  if (key == "Title")
    map.title = value;
  else if (key == "TitleUnicode")
    map.titleUnicode = value;
  else if (key == "Artist")
    map.artist = value;
  else if (key == "ArtistUnicode")
    map.artistUnicode = value;
  else if (key == "Creator")
    map.creator = value;
  else if (key == "Version")
    map.version = value;
  else if (key == "Source")
    map.source = value;
  else if (key == "Tags")
    map.tags = value;
  else if (key == "BeatmapID")
    map.beatmapId = std::stoll(value);
  else if (key == "BeatmapSetID")
    map.beatmapSetId = std::stoll(value);
}

// Numbers are stored as read, without clamping to a range.
void parse_difficulty(BaselineBeatmap& map, const std::string& key, const std::string& value) {
  if (key == "HPDrainRate")
    map.hpDrainRate = std::stod(value);
  else if (key == "CircleSize")
    map.circleSize = std::stod(value);
  else if (key == "OverallDifficulty")
    map.overallDifficulty = std::stod(value);
  else if (key == "ApproachRate")
    map.approachRate = std::stod(value);
  else if (key == "SliderMultiplier")
    map.sliderMultiplier = std::stod(value);
  else if (key == "SliderTickRate")
    map.sliderTickRate = std::stod(value);
}

std::string unquote(std::string s) {
  s = trim(s);
  // Takes off one pair of quotes at most. The size test keeps a lone quote, which is both front
  // and back, from being treated as a pair.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// Handles backgrounds, videos and breaks; other event types, storyboard lines among them, fall
// through without counting as errors. The type is compared untrimmed, so an indented command does
// not match.
void parse_event(BaselineBeatmap& map, const std::string& line) {
  std::vector<std::string> parts = split(line, ',');
  if (parts.size() < 2) return;
  const std::string& type = parts[0];
  if (type == "0" && parts.size() >= 3) {
    map.backgroundFile = unquote(parts[2]);
  } else if ((type == "1" || type == "Video") && parts.size() >= 3) {
    map.videoFile = unquote(parts[2]);
  } else if ((type == "2" || type == "Break") && parts.size() >= 3) {
    BaselineBreak period;
    period.startTime = std::stod(parts[1]);
    // A break that ends before it starts becomes empty: "2,5000,4000" is stored as 5000 to 5000.
    period.endTime = std::max(period.startTime, std::stod(parts[2]));
    map.breaks.push_back(period);
  }
}

// Time and beat length are required; a shorter line throws. Later fields are optional and keep the
// struct's defaults when absent. The point is appended last, so a bad field leaves no partial
// entry.
void parse_timing_point(BaselineBeatmap& map, const std::string& line) {
  std::vector<std::string> parts = split(line, ',');
  if (parts.size() < 2) throw std::invalid_argument("timing point");
  BaselineTimingPoint point;
  point.time = std::stod(parts[0]);
  point.beatLength = std::stod(parts[1]);
  if (parts.size() > 2) point.meter = std::stoi(parts[2]);
  if (parts.size() > 3) point.sampleSet = std::stoi(parts[3]);
  if (parts.size() > 4) point.sampleIndex = std::stoi(parts[4]);
  if (parts.size() > 5) point.volume = std::stoi(parts[5]);
  if (parts.size() > 6) point.uninherited = parts[6] == "1";
  if (parts.size() > 7) point.effects = std::stoi(parts[7]);
  map.timingPoints.push_back(point);
}

void parse_colour(BaselineBeatmap& map, const std::string& key, const std::string& value) {
  // Tests for a prefix, so Combo1 and Combo2 pass while SliderBorder is ignored. The number in the
  // key is not used: colours are kept in file order.
  if (key.rfind("Combo", 0) != 0) return;
  std::vector<std::string> parts = split(value, ',');
  if (parts.size() < 3) throw std::invalid_argument("colour");
  const uint32_t r = std::stoi(parts[0]), g = std::stoi(parts[1]), b = std::stoi(parts[2]);
  // Packs the channels as 0xRRGGBB: 255,128,0 becomes 0xFF8000.
  map.comboColours.push_back(r << 16 | g << 8 | b);
}

// Reads the five fields shared by all kinds of object, then lets the type bits decide what the
// remaining fields mean. Any missing or malformed required field throws, and parse_baseline drops
// the line.
void parse_hit_object(BaselineBeatmap& map, const std::string& line) {
  std::vector<std::string> parts = split(line, ',');
  if (parts.size() < 5) throw std::invalid_argument("hit object");
  BaselineHitObject object;
  object.x = static_cast<float>(std::stod(parts[0]));
  object.y = static_cast<float>(std::stod(parts[1]));
  object.time = std::stod(parts[2]);
  object.type = std::stoi(parts[3]);
  object.hitSound = std::stoi(parts[4]);
  object.newCombo = (object.type & 4) != 0;
  // Type 37 is 32 + 4 + 1: a circle that starts a new combo with an offset of 2.
  object.comboOffset = (object.type >> 4) & 7;
  // The kind bits are tested in the order 1, 2, 8, 128 and the first one set wins, so the order
  // matters if a line sets several.
  if (object.type & 1) {
    object.endTime = object.time;
    if (parts.size() > 5) object.hitSample = parts[5];
  } else if (object.type & 2) {
    if (parts.size() < 8) throw std::invalid_argument("slider");
    std::vector<std::string> curve = split(parts[5], '|');
    object.curveType = curve[0][0];
    // Starts at 1 because element 0 holds the curve letter: "B|100:50|200:80" gives 'B' and two
    // points. An element that is not an x:y pair rejects the whole slider.
    for (std::size_t i = 1; i < curve.size(); ++i) {
      std::vector<std::string> xy = split(curve[i], ':');
      if (xy.size() != 2) throw std::invalid_argument("control point");
      object.curvePoints.push_back(
          {static_cast<float>(std::stod(xy[0])), static_cast<float>(std::stod(xy[1]))});
    }
    object.slides = std::stoi(parts[6]);
    object.length = std::stod(parts[7]);
    if (parts.size() > 8) object.edgeSounds = parts[8];
    if (parts.size() > 9) object.edgeSets = parts[9];
    if (parts.size() > 10) object.hitSample = parts[10];
  } else if (object.type & 8) {
    if (parts.size() < 6) throw std::invalid_argument("spinner");
    // Replaces whatever position the line gave, so spinners sit at the centre of the 512 by 384
    // field.
    object.x = 256;
    object.y = 192;
    object.endTime = std::stod(parts[5]);
    if (parts.size() > 6) object.hitSample = parts[6];
  } else if (object.type & 128) {
    if (parts.size() > 5) {
      // The end time and the sample share one field, split at the first colon: "1500:0:0:0:0:"
      // gives 1500 and "0:0:0:0:". Without a colon the whole field is the time.
      const auto colon = parts[5].find(':');
      object.endTime = std::stod(parts[5].substr(0, colon));
      if (colon != std::string::npos) object.hitSample = parts[5].substr(colon + 1);
    }
  } else {
    throw std::invalid_argument("type");
  }
  // Reached only when every field was read, so a failed line adds nothing. Moving avoids copying
  // the strings and curve points.
  map.hitObjects.push_back(std::move(object));
}

}  // namespace

// Makes one pass over the lines, with the current section as the only state carried between them;
// a section may therefore appear more than once and add to what is there.
BaselineBeatmap parse_baseline(const std::string& text) {
  BaselineBeatmap map;
  std::istringstream stream(text);
  std::string line;
  Section section = Section::None;
  while (std::getline(stream, line)) {
    // std::getline removes only the LF. The CR must go here because parse_event receives this line
    // untrimmed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = trim(line);
    if (trimmed.empty() || trimmed.rfind("//", 0) == 0) continue;
    // Searching anywhere in the line lets a byte order mark stand before the text. Once a known
    // section has begun, the same words are ordinary content.
    if (section == Section::None && trimmed.find("osu file format v") != std::string::npos) {
      map.formatVersion = std::stoi(trimmed.substr(trimmed.find('v') + 1));
      continue;
    }
    // front() and back() need a non-empty string, which the check for blank lines above ensures.
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      section = section_from_header(trimmed);
      continue;
    }
    // The try covers one line at a time, so a bad value costs that line and parsing goes on with
    // the next.
    try {
      switch (section) {
        case Section::General:
        case Section::Editor:
        case Section::Metadata:
        case Section::Difficulty:
        case Section::Colours: {
          const auto colon = trimmed.find(':');
          if (colon == std::string::npos) break;
          const std::string key = trim(trimmed.substr(0, colon));
          const std::string value = trim(trimmed.substr(colon + 1));
          if (section == Section::General) parse_general(map, key, value);
          if (section == Section::Editor) parse_editor(map, key, value);
          if (section == Section::Metadata) parse_metadata(map, key, value);
          if (section == Section::Difficulty) parse_difficulty(map, key, value);
          if (section == Section::Colours) parse_colour(map, key, value);
          break;
        }
        case Section::Events:
          // Passes the line with its indentation, which sets nested storyboard commands apart from
          // events.
          parse_event(map, line);
          break;
        case Section::TimingPoints:
          parse_timing_point(map, trimmed);
          break;
        case Section::HitObjects:
          parse_hit_object(map, trimmed);
          break;
        case Section::None:
          break;
      }
    } catch (const std::exception&) {
      ++map.errors;
    }
  }
  return map;
}

}  // namespace tarn::bench
