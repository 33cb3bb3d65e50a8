#include "record_json.hpp"

namespace tarn::tool {
namespace {

Json text_of(StrView v) { return json_text(text(v)); }

Json letter(uint8_t c) { return json_text(std::string_view(reinterpret_cast<const char*>(&c), 1)); }

Json slider_json(const BeatmapView& map, const Slider& s) {
  Json j = Json::object();
  j["FirstPoint"] = s.FirstPoint;
  j["PointCount"] = s.PointCount;
  j["FirstSegment"] = s.FirstSegment;
  j["SegmentCount"] = s.SegmentCount;
  j["Slides"] = s.Slides;
  j["CurveType"] = letter(s.CurveType);
  j["Length"] = json_number(s.Length);
  j["EdgeSounds"] = text_of(s.EdgeSounds);
  j["EdgeSets"] = text_of(s.EdgeSets);
  Json points = Json::array();
  for (const ControlPoint& p : map.points(s))
    points.push_back(Json::array({json_number(p.X), json_number(p.Y)}));
  j["Points"] = std::move(points);
  Json segments = Json::array();
  for (const PathSegment& g : map.segments(s)) {
    Json k = Json::object();
    k["Type"] = letter(g.Type);
    k["Degree"] = g.Degree;
    k["HasDegree"] = g.HasDegree;
    k["FirstPoint"] = g.FirstPoint;
    k["PointCount"] = g.PointCount;
    segments.push_back(std::move(k));
  }
  j["Segments"] = std::move(segments);
  return j;
}

}  // namespace

Json record_json(const BeatmapView& map) {
  const RecordFields& b = map.record();
  Json j = Json::object();
  j["FormatVersion"] = b.FormatVersion;
  j["AudioFilename"] = text_of(b.AudioFilename);
  j["AudioLeadIn"] = b.AudioLeadIn;
  j["PreviewTime"] = b.PreviewTime;
  j["Countdown"] = b.Countdown;
  j["SampleSet"] = b.SampleSet;
  j["SampleVolume"] = b.SampleVolume;
  j["StackLeniency"] = json_single(b.StackLeniency);
  j["Mode"] = b.Mode;
  j["LetterboxInBreaks"] = b.LetterboxInBreaks;
  j["WidescreenStoryboard"] = b.WidescreenStoryboard;
  j["EpilepsyWarning"] = b.EpilepsyWarning;
  j["SpecialStyle"] = b.SpecialStyle;
  j["UseSkinSprites"] = b.UseSkinSprites;
  j["SamplesMatchPlaybackRate"] = b.SamplesMatchPlaybackRate;
  j["CountdownOffset"] = b.CountdownOffset;
  j["OverlayPosition"] = text_of(b.OverlayPosition);
  j["SkinPreference"] = text_of(b.SkinPreference);
  j["Bookmarks"] = text_of(b.Bookmarks);
  j["DistanceSpacing"] = json_number(b.DistanceSpacing);
  j["BeatDivisor"] = b.BeatDivisor;
  j["GridSize"] = b.GridSize;
  j["TimelineZoom"] = json_number(b.TimelineZoom);
  j["Title"] = text_of(b.Title);
  j["TitleUnicode"] = text_of(b.TitleUnicode);
  j["Artist"] = text_of(b.Artist);
  j["ArtistUnicode"] = text_of(b.ArtistUnicode);
  j["Creator"] = text_of(b.Creator);
  j["Version"] = text_of(b.Version);
  j["Source"] = text_of(b.Source);
  j["Tags"] = text_of(b.Tags);
  j["BeatmapID"] = b.BeatmapID;
  j["BeatmapSetID"] = b.BeatmapSetID;
  j["HPDrainRate"] = json_single(b.HPDrainRate);
  j["CircleSize"] = json_single(b.CircleSize);
  j["OverallDifficulty"] = json_single(b.OverallDifficulty);
  j["ApproachRate"] = json_single(b.ApproachRate);
  j["SliderMultiplier"] = json_number(b.SliderMultiplier);
  j["SliderTickRate"] = json_number(b.SliderTickRate);
  j["BackgroundFile"] = text_of(b.BackgroundFile);
  j["VideoFile"] = text_of(b.VideoFile);

  Json breaks = Json::array();
  for (const BreakPeriod& p : map.breaks()) {
    Json k = Json::object();
    k["StartTime"] = json_number(p.StartTime);
    k["EndTime"] = json_number(p.EndTime);
    breaks.push_back(std::move(k));
  }
  j["Breaks"] = std::move(breaks);

  Json colours = Json::array();
  for (ComboColour c : map.combo_colours())
    colours.push_back(Json::array({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}));
  j["ComboColours"] = std::move(colours);

  Json timing = Json::array();
  for (const TimingPoint& t : map.timing_points()) {
    Json k = Json::object();
    k["Time"] = json_number(t.Time);
    k["BeatLength"] = json_number(t.BeatLength);
    k["Meter"] = t.Meter;
    k["SampleSet"] = t.SampleSet;
    k["SampleIndex"] = t.SampleIndex;
    k["Volume"] = t.Volume;
    k["Uninherited"] = t.Uninherited;
    k["Effects"] = t.Effects;
    timing.push_back(std::move(k));
  }
  j["TimingPoints"] = std::move(timing);

  Json objects = Json::array();
  for (const HitObject& o : map.hit_objects()) {
    Json k = Json::object();
    k["X"] = json_number(o.X);
    k["Y"] = json_number(o.Y);
    k["Type"] = o.Type;
    k["HitSound"] = o.HitSound;
    k["Time"] = json_number(o.Time);
    k["EndTime"] = json_number(o.EndTime);
    k["SliderIndex"] = o.SliderIndex;
    k["NewCombo"] = o.NewCombo;
    k["ComboOffset"] = o.ComboOffset;
    k["HitSample"] = text_of(o.HitSample);
    objects.push_back(std::move(k));
  }
  j["HitObjects"] = std::move(objects);

  Json sliders = Json::array();
  for (const Slider& s : map.sliders()) sliders.push_back(slider_json(map, s));
  j["Sliders"] = std::move(sliders);

  Json presets = Json::array();
  for (double v : map.velocity_presets()) presets.push_back(json_number(v));
  j["VelocityPresets"] = std::move(presets);

  Json counts = Json::object();
  counts["Breaks"] = map.breaks().size();
  counts["ComboColours"] = map.combo_colours().size();
  counts["TimingPoints"] = map.timing_points().size();
  counts["HitObjects"] = map.hit_objects().size();
  counts["Sliders"] = map.sliders().size();
  counts["PathSegments"] = map.path_segments().size();
  counts["ControlPoints"] = map.control_points().size();
  counts["VelocityPresets"] = map.velocity_presets().size();
  j["Counts"] = std::move(counts);

  j["HitObjectFastPathCount"] = b.HitObjectFastPathCount;
  j["HitObjectGeneralPathCount"] = b.HitObjectGeneralPathCount;
  j["ErrorCount"] = b.ErrorCount;
  j["UnhandledEventCount"] = b.UnhandledEventCount;
  return j;
}

KindCounts count_kinds(const BeatmapView& map) {
  // kind_of without a branch per object (circles and sliders alternate with no pattern a branch
  // predictor could learn, and the mispredictions cost several times the rest): the four kind
  // bits of Type packed into four bits, then a table of the kind of their first bit set.
  static_assert(HitObjectCircle == 1 && HitObjectSlider == 2 && HitObjectSpinner == 8 &&
                HitObjectHold == 128);
  using enum ObjectKind;
  static constexpr ObjectKind first_kind[16] = {None,    Circle, Slider, Circle, Spinner, Circle,
                                                Slider,  Circle, Hold,   Circle, Slider,  Circle,
                                                Spinner, Circle, Slider, Circle};
  uint64_t counts[5] = {};
  for (const HitObject& o : map.hit_objects()) {
    const uint32_t type = static_cast<uint32_t>(o.Type);
    ++counts[static_cast<std::size_t>(
        first_kind[(type & 3) | ((type >> 1) & 4) | ((type >> 4) & 8)])];
  }
  const auto count = [&](ObjectKind kind) { return counts[static_cast<std::size_t>(kind)]; };
  return {count(Circle), count(Slider), count(Spinner), count(Hold)};
}

}  // namespace tarn::tool
