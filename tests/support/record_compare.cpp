#include "support/record_compare.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <type_traits>

namespace tarn::test {
namespace {

// Collects the first differences found; later ones are only counted.
class Report {
 public:
  void add(const std::string& line) {
    if (lines_++ < kMaxLines) text_ += line + "\n";
  }
  std::string finish() {
    if (lines_ > kMaxLines) text_ += "... and " + std::to_string(lines_ - kMaxLines) + " more\n";
    return text_;
  }

 private:
  static constexpr int kMaxLines = 24;
  int lines_ = 0;
  std::string text_;
};

std::string show(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g (%a)", v, v);
  return buf;
}
std::string show(float v) { return show(static_cast<double>(v)); }
template <typename T>
requires std::is_integral_v<T> std::string show(T v) {
  if constexpr (std::is_signed_v<T>) return std::to_string(static_cast<long long>(v));
  return std::to_string(static_cast<unsigned long long>(v));
}

// Bools are compared and shown as the byte the record holds, so a stray value shows too.
unsigned byte_of(const bool& b) {
  unsigned char c;
  std::memcpy(&c, &b, 1);
  return c;
}

template <typename T>
void scalar(Report& r, const std::string& name, const T& a, const T& b) {
  if constexpr (std::is_same_v<T, bool>) {
    if (byte_of(a) != byte_of(b)) {
      r.add(name + ": " + std::to_string(byte_of(a)) + " vs " + std::to_string(byte_of(b)));
    }
  } else if (!same_bits(a, b)) {
    r.add(name + ": " + show(a) + " vs " + show(b));
  }
}

bool inside(StrView v, InputSpan in) {
  if (in.data == nullptr || v.data == nullptr) return false;
  return v.data >= in.data && v.data <= in.data + in.length &&
         v.length <= static_cast<uint64_t>(in.data + in.length - v.data);
}

std::string show_view(StrView v, InputSpan in) {
  char buf[96];
  if (inside(v, in)) {
    std::snprintf(buf, sizeof buf, "[offset %lld, length %llu]",
                  static_cast<long long>(v.data - in.data),
                  static_cast<unsigned long long>(v.length));
  } else {
    std::snprintf(buf, sizeof buf, "[outside the input: %p, length %llu]",
                  static_cast<const void*>(v.data), static_cast<unsigned long long>(v.length));
  }
  return buf;
}

void view(Report& r, Views mode, const std::string& name, StrView a, InputSpan ia, StrView b,
          InputSpan ib) {
  const bool a_in = inside(a, ia);
  const bool b_in = inside(b, ib);
  bool same = a.length == b.length && a_in == b_in;
  if (same && a_in && mode == Views::ByText) {
    same = a.length == 0 || std::memcmp(a.data, b.data, a.length) == 0;
  } else if (same) {
    same = a_in ? (a.data - ia.data) == (b.data - ib.data) : a.data == b.data;
  }
  if (!same) r.add(name + ": " + show_view(a, ia) + " vs " + show_view(b, ib));
}

std::string at(const char* array, std::size_t i, const char* field) {
  return std::string(array) + "[" + std::to_string(i) + "]." + field;
}

template <typename T, typename CompareElement>
void array(Report& r, const char* name, const OutArray<T>& a, const OutArray<T>& b,
           CompareElement compare_element) {
  if (a.count != b.count) {
    r.add(std::string(name) + ".count: " + show(a.count) + " vs " + show(b.count));
    return;
  }
  for (uint64_t i = 0; i < a.count; ++i) compare_element(i, a.data[i], b.data[i]);
}

}  // namespace

std::string compare_records(const Beatmap& a, InputSpan ia, const Beatmap& b, InputSpan ib,
                            Views views) {
  Report r;
#define TARN_SCALAR(field) scalar(r, #field, a.field, b.field)
#define TARN_VIEW(field) view(r, views, #field, a.field, ia, b.field, ib)
  TARN_SCALAR(FormatVersion);
  TARN_VIEW(AudioFilename);
  TARN_SCALAR(AudioLeadIn);
  TARN_SCALAR(PreviewTime);
  TARN_SCALAR(Countdown);
  TARN_SCALAR(SampleSet);
  TARN_SCALAR(SampleVolume);
  TARN_SCALAR(StackLeniency);
  TARN_SCALAR(Mode);
  TARN_SCALAR(LetterboxInBreaks);
  TARN_SCALAR(WidescreenStoryboard);
  TARN_SCALAR(EpilepsyWarning);
  TARN_SCALAR(SpecialStyle);
  TARN_SCALAR(UseSkinSprites);
  TARN_SCALAR(SamplesMatchPlaybackRate);
  TARN_SCALAR(CountdownOffset);
  TARN_VIEW(OverlayPosition);
  TARN_VIEW(SkinPreference);
  TARN_VIEW(Bookmarks);
  TARN_SCALAR(DistanceSpacing);
  TARN_SCALAR(BeatDivisor);
  TARN_SCALAR(GridSize);
  TARN_SCALAR(TimelineZoom);
  TARN_VIEW(Title);
  TARN_VIEW(TitleUnicode);
  TARN_VIEW(Artist);
  TARN_VIEW(ArtistUnicode);
  TARN_VIEW(Creator);
  TARN_VIEW(Version);
  TARN_VIEW(Source);
  TARN_VIEW(Tags);
  TARN_SCALAR(BeatmapID);
  TARN_SCALAR(BeatmapSetID);
  TARN_SCALAR(HPDrainRate);
  TARN_SCALAR(CircleSize);
  TARN_SCALAR(OverallDifficulty);
  TARN_SCALAR(ApproachRate);
  TARN_SCALAR(SliderMultiplier);
  TARN_SCALAR(SliderTickRate);
  TARN_VIEW(BackgroundFile);
  TARN_VIEW(VideoFile);
  // HitObjectFastPathCount and HitObjectGeneralPathCount differ between builds by design.
  TARN_SCALAR(ErrorCount);
  TARN_SCALAR(UnhandledEventCount);
#undef TARN_SCALAR
#undef TARN_VIEW

#define TARN_FIELD(array_name, field) scalar(r, at(array_name, i, #field), x.field, y.field)
  array(r, "Breaks", a.Breaks, b.Breaks, [&](std::size_t i, const auto& x, const auto& y) {
    TARN_FIELD("Breaks", StartTime);
    TARN_FIELD("Breaks", EndTime);
  });
  array(r, "ComboColours", a.ComboColours, b.ComboColours,
        [&](std::size_t i, const auto& x, const auto& y) {
          scalar(r, "ComboColours[" + std::to_string(i) + "]", x, y);
        });
  array(r, "TimingPoints", a.TimingPoints, b.TimingPoints,
        [&](std::size_t i, const auto& x, const auto& y) {
          TARN_FIELD("TimingPoints", Time);
          TARN_FIELD("TimingPoints", BeatLength);
          TARN_FIELD("TimingPoints", Meter);
          TARN_FIELD("TimingPoints", SampleSet);
          TARN_FIELD("TimingPoints", SampleIndex);
          TARN_FIELD("TimingPoints", Volume);
          TARN_FIELD("TimingPoints", Uninherited);
          TARN_FIELD("TimingPoints", Effects);
        });
  array(r, "HitObjects", a.HitObjects, b.HitObjects,
        [&](std::size_t i, const auto& x, const auto& y) {
          TARN_FIELD("HitObjects", X);
          TARN_FIELD("HitObjects", Y);
          TARN_FIELD("HitObjects", Type);
          TARN_FIELD("HitObjects", HitSound);
          TARN_FIELD("HitObjects", Time);
          TARN_FIELD("HitObjects", EndTime);
          TARN_FIELD("HitObjects", SliderIndex);
          TARN_FIELD("HitObjects", NewCombo);
          TARN_FIELD("HitObjects", ComboOffset);
          view(r, views, at("HitObjects", i, "HitSample"), x.HitSample, ia, y.HitSample, ib);
        });
  array(r, "Sliders", a.Sliders, b.Sliders, [&](std::size_t i, const auto& x, const auto& y) {
    TARN_FIELD("Sliders", FirstPoint);
    TARN_FIELD("Sliders", PointCount);
    TARN_FIELD("Sliders", FirstSegment);
    TARN_FIELD("Sliders", SegmentCount);
    TARN_FIELD("Sliders", Slides);
    TARN_FIELD("Sliders", CurveType);
    TARN_FIELD("Sliders", Length);
    view(r, views, at("Sliders", i, "EdgeSounds"), x.EdgeSounds, ia, y.EdgeSounds, ib);
    view(r, views, at("Sliders", i, "EdgeSets"), x.EdgeSets, ia, y.EdgeSets, ib);
  });
  array(r, "PathSegments", a.PathSegments, b.PathSegments,
        [&](std::size_t i, const auto& x, const auto& y) {
          TARN_FIELD("PathSegments", Type);
          TARN_FIELD("PathSegments", Degree);
          TARN_FIELD("PathSegments", HasDegree);
          TARN_FIELD("PathSegments", FirstPoint);
          TARN_FIELD("PathSegments", PointCount);
        });
  array(r, "ControlPoints", a.ControlPoints, b.ControlPoints,
        [&](std::size_t i, const auto& x, const auto& y) {
          TARN_FIELD("ControlPoints", X);
          TARN_FIELD("ControlPoints", Y);
        });
  array(r, "VelocityPresets", a.VelocityPresets, b.VelocityPresets,
        [&](std::size_t i, const auto& x, const auto& y) {
          scalar(r, "VelocityPresets[" + std::to_string(i) + "]", x, y);
        });
#undef TARN_FIELD
  return r.finish();
}

Beatmap sentinel_preset(int32_t format_version) {
  static const unsigned char kText[] = "host default";
  const StrView text{sizeof kText - 1, kText};
  Beatmap m{};
  m.FormatVersion = format_version;
  m.AudioFilename = m.OverlayPosition = m.SkinPreference = m.Bookmarks = text;
  m.Title = m.TitleUnicode = m.Artist = m.ArtistUnicode = m.Creator = text;
  m.Version = m.Source = m.Tags = m.BackgroundFile = m.VideoFile = text;
  m.AudioLeadIn = -7;
  m.PreviewTime = -1;
  m.SampleVolume = 77;
  m.StackLeniency = 0.7;
  m.BeatDivisor = 4;
  m.GridSize = 32;
  m.DistanceSpacing = 1.25;
  m.TimelineZoom = 1.5;
  m.BeatmapID = -2;
  m.BeatmapSetID = -3;
  m.HPDrainRate = 5.5;
  m.CircleSize = 4.5;
  m.OverallDifficulty = 6.5;
  m.ApproachRate = 7.5;
  m.SliderMultiplier = 1.4;
  m.SliderTickRate = 1.0;
  return m;
}

namespace {

enum class Tail { Untouched, MayHoldScratch };

template <typename T>
void check_array(Report& r, const char* name, const OutArray<T>& a, uint64_t capacity,
                 Tail tail = Tail::Untouched) {
  if (a.count > capacity) {
    r.add(std::string(name) + ": count " + show(a.count) + " above the capacity " + show(capacity));
    return;
  }
  if (tail == Tail::MayHoldScratch) return;
  static const T poisoned = [] {
    T e;
    poison(&e, sizeof e);
    return e;
  }();
  for (uint64_t i = a.count; i < capacity; ++i) {
    if (std::memcmp(&a.data[i], &poisoned, sizeof(T)) != 0) {
      r.add(std::string(name) + ": element " + show(i) + " past the count " + show(a.count) +
            " was written");
      return;
    }
  }
}

bool is_curve_letter(uint8_t c) { return c == 'B' || c == 'C' || c == 'L' || c == 'P'; }

}  // namespace

std::string check_invariants(const Beatmap& m, InputSpan in, const ArrayCapacities& caps,
                             const Beatmap& preset) {
  Report r;
  check_array(r, "Breaks", m.Breaks, caps.breaks);
  check_array(r, "ComboColours", m.ComboColours, caps.combo_colours);
  check_array(r, "TimingPoints", m.TimingPoints, caps.timing_points);
  check_array(r, "HitObjects", m.HitObjects, caps.hit_objects);
  check_array(r, "Sliders", m.Sliders, caps.sliders);
  // A slider path writes its points and segments as it reads them and gives them back when the
  // line is rejected later; a VelocityPresets line restarts the list over an earlier one. Both
  // may leave values past the final count, inside the capacity.
  check_array(r, "PathSegments", m.PathSegments, caps.path_segments, Tail::MayHoldScratch);
  check_array(r, "ControlPoints", m.ControlPoints, caps.control_points, Tail::MayHoldScratch);
  check_array(r, "VelocityPresets", m.VelocityPresets, caps.velocity_presets, Tail::MayHoldScratch);
  const std::string counts = r.finish();
  if (!counts.empty()) return counts;  // the element checks below trust the counts

  auto written_view = [&](const std::string& name, StrView v, StrView before) {
    if (v.data == before.data && v.length == before.length) return;
    if (v.length == 0 && v.data == nullptr) return;
    if (!inside(v, in)) r.add(name + ": view " + show_view(v, in) + " outside the input");
  };
#define TARN_RECORD_VIEW(field) written_view(#field, m.field, preset.field)
  TARN_RECORD_VIEW(AudioFilename);
  TARN_RECORD_VIEW(OverlayPosition);
  TARN_RECORD_VIEW(SkinPreference);
  TARN_RECORD_VIEW(Bookmarks);
  TARN_RECORD_VIEW(Title);
  TARN_RECORD_VIEW(TitleUnicode);
  TARN_RECORD_VIEW(Artist);
  TARN_RECORD_VIEW(ArtistUnicode);
  TARN_RECORD_VIEW(Creator);
  TARN_RECORD_VIEW(Version);
  TARN_RECORD_VIEW(Source);
  TARN_RECORD_VIEW(Tags);
  TARN_RECORD_VIEW(BackgroundFile);
  TARN_RECORD_VIEW(VideoFile);
#undef TARN_RECORD_VIEW
  const StrView none{0, nullptr};

  for (const bool* flag : {&m.LetterboxInBreaks, &m.WidescreenStoryboard, &m.EpilepsyWarning,
                           &m.SpecialStyle, &m.UseSkinSprites, &m.SamplesMatchPlaybackRate}) {
    if (byte_of(*flag) > 1) r.add("a bool field of the record holds " + show(byte_of(*flag)));
  }
  if (in.length != 0 && !std::isnan(m.CircleSize)) {
    const double low = m.Mode == 3 ? 1.0 : 0.0;
    const double high = m.Mode == 3 ? 18.0 : 10.0;
    if (m.CircleSize < low || m.CircleSize > high) {
      r.add("CircleSize " + show(m.CircleSize) + " outside the range of Mode " + show(m.Mode));
    }
  }

  for (uint64_t i = 0; i < m.Breaks.count; ++i) {
    const BreakPeriod& b = m.Breaks.data[i];
    if (!(b.EndTime >= b.StartTime)) r.add(at("Breaks", i, "EndTime") + " below StartTime");
  }
  for (uint64_t i = 0; i < m.ComboColours.count; ++i) {
    if ((m.ComboColours.data[i] >> 24) != 0) {
      r.add("ComboColours[" + std::to_string(i) + "] has a top byte");
    }
  }
  for (uint64_t i = 0; i < m.TimingPoints.count; ++i) {
    const TimingPoint& t = m.TimingPoints.data[i];
    if (t.SampleSet < 0 || t.SampleSet > 3) r.add(at("TimingPoints", i, "SampleSet") + " not 0-3");
    if (byte_of(t.Uninherited) > 1) r.add(at("TimingPoints", i, "Uninherited") + " not 0 or 1");
  }

  // Objects, sliders, segments and points are stored whole or not at all, in line order: the
  // sliders are referenced once each, in order, and tile the point and segment pools.
  uint64_t next_slider = 0;
  for (uint64_t i = 0; i < m.HitObjects.count; ++i) {
    const HitObject& o = m.HitObjects.data[i];
    const bool slider = (o.Type & 1) == 0 && (o.Type & 2) != 0;
    const bool spinner = (o.Type & 3) == 0 && (o.Type & 8) != 0;
    if (slider ? o.SliderIndex != static_cast<int64_t>(next_slider++) : o.SliderIndex != -1) {
      r.add(at("HitObjects", i, "SliderIndex") + " is " + show(o.SliderIndex));
    }
    if ((o.Type & (1 | 2 | 8 | 128)) == 0) r.add(at("HitObjects", i, "Type") + " has no kind");
    if (o.NewCombo > 1) r.add(at("HitObjects", i, "NewCombo") + " not 0 or 1");
    if (o.ComboOffset > 7) r.add(at("HitObjects", i, "ComboOffset") + " above 7");
    if (!slider && !(o.EndTime >= o.Time)) r.add(at("HitObjects", i, "EndTime") + " below Time");
    if (spinner && (o.X != 256.0f || o.Y != 192.0f)) {
      r.add(at("HitObjects", i, "X") + " of a spinner not at 256,192");
    }
    written_view(at("HitObjects", i, "HitSample"), o.HitSample, none);
  }
  if (next_slider != m.Sliders.count) {
    r.add("Sliders.count " + show(m.Sliders.count) + " but " + show(next_slider) +
          " slider objects");
  }
  uint64_t next_point = 0;
  uint64_t next_segment = 0;
  for (uint64_t i = 0; i < m.Sliders.count; ++i) {
    const Slider& s = m.Sliders.data[i];
    if (s.FirstPoint != next_point || s.FirstSegment != next_segment) {
      r.add(at("Sliders", i, "FirstPoint") +
            " or FirstSegment does not follow the previous slider");
    }
    next_point = uint64_t{s.FirstPoint} + s.PointCount;
    next_segment = uint64_t{s.FirstSegment} + s.SegmentCount;
    if (!is_curve_letter(s.CurveType)) r.add(at("Sliders", i, "CurveType") + " not B, C, L or P");
    if (s.Slides < 1 || s.Slides > 9000) r.add(at("Sliders", i, "Slides") + " not 1-9000");
    if (!(s.Length >= 0.0 && s.Length <= 131072.0)) r.add(at("Sliders", i, "Length") + " range");
    written_view(at("Sliders", i, "EdgeSounds"), s.EdgeSounds, none);
    written_view(at("Sliders", i, "EdgeSets"), s.EdgeSets, none);
    for (uint64_t k = s.FirstSegment; k < next_segment && k < m.PathSegments.count; ++k) {
      const PathSegment& g = m.PathSegments.data[k];
      if (!is_curve_letter(g.Type) || g.HasDegree > 1 ||
          uint64_t{g.FirstPoint} + g.PointCount > s.PointCount) {
        r.add(at("PathSegments", k, "Type") + " or its point range is not valid");
      }
    }
  }
  if (next_point != m.ControlPoints.count || next_segment != m.PathSegments.count) {
    r.add("the sliders do not cover ControlPoints and PathSegments exactly");
  }
  return r.finish();
}

}  // namespace tarn::test
