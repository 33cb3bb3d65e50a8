// The comparison point: a beatmap parser written the way most people would write one, with
// std::getline, splitting on commas into strings and std::stoi/std::stod, storing into
// std::vectors of structs. It reads the same sections and fields as the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::bench {

struct BaselineTimingPoint {
  double time = 0;
  double beatLength = 0;
  int meter = 4;
  int sampleSet = 0;
  int sampleIndex = 0;
  int volume = 100;
  bool uninherited = true;
  int effects = 0;
};

struct BaselinePoint {
  float x = 0;
  float y = 0;
};

struct BaselineHitObject {
  float x = 0;
  float y = 0;
  double time = 0;
  int type = 0;
  int hitSound = 0;
  double endTime = 0;
  bool newCombo = false;
  int comboOffset = 0;
  char curveType = 0;
  std::vector<BaselinePoint> curvePoints;
  int slides = 0;
  double length = 0;
  std::string edgeSounds;
  std::string edgeSets;
  std::string hitSample;
};

struct BaselineBreak {
  double startTime = 0;
  double endTime = 0;
};

struct BaselineBeatmap {
  int formatVersion = 0;
  // [General]
  std::string audioFilename;
  int audioLeadIn = 0;
  int previewTime = -1;
  int countdown = 1;
  std::string sampleSet;
  double stackLeniency = 0.7;
  int mode = 0;
  bool letterboxInBreaks = false;
  bool widescreenStoryboard = false;
  // [Editor]
  std::vector<int> bookmarks;
  double distanceSpacing = 1;
  int beatDivisor = 4;
  int gridSize = 4;
  double timelineZoom = 1;
  // [Metadata]
  std::string title, titleUnicode, artist, artistUnicode, creator, version, source, tags;
  long long beatmapId = 0;
  long long beatmapSetId = 0;
  // [Difficulty]
  double hpDrainRate = 5, circleSize = 5, overallDifficulty = 5, approachRate = 5;
  double sliderMultiplier = 1.4, sliderTickRate = 1;
  // [Events]
  std::string backgroundFile, videoFile;
  std::vector<BaselineBreak> breaks;
  // [TimingPoints], [Colours], [HitObjects]
  std::vector<BaselineTimingPoint> timingPoints;
  std::vector<uint32_t> comboColours;
  std::vector<BaselineHitObject> hitObjects;
  int errors = 0;
};

BaselineBeatmap parse_baseline(const std::string& text);

}  // namespace tarn::bench
