/*
 * Compares two records and checks a single record against the rules it must keep after a parse.
 * Both jobs walk the fields and arrays through the visitors of the record shape, so names, values
 * and capacities come from one description, and both gather their findings in a Report whose text
 * is empty when nothing is wrong. The invariant check works in two stages: array counts and
 * untouched tails first, then the stored elements, which are read up to those counts. The sentinel
 * preset supplies defaults that can be told apart from parsed values.
 */
#include "support/record_compare.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <type_traits>

#include "tarn/record_shape.hpp"

namespace tarn::test {
namespace {

// Collects the first differences found; later ones are only counted.
class Report {
 public:
  // The counter also advances for lines that are dropped, since finish needs the full number.
  void add(const std::string& line) {
    if (lines_++ < kMaxLines) text_ += line + "\n";
  }
  // With 30 differences the text holds the first 24 and then "... and 6 more".
  std::string finish() {
    if (lines_ > kMaxLines) text_ += "... and " + std::to_string(lines_ - kMaxLines) + " more\n";
    return text_;
  }

 private:
  static constexpr int kMaxLines = 24;
  int lines_ = 0;
  std::string text_;
};

// 17 significant digits tell any two different finite doubles apart, and the hexadecimal form
// shows the exact value, so a difference in the last bit is visible.
std::string show(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g (%a)", v, v);
  return buf;
}
std::string show(float v) { return show(static_cast<double>(v)); }
// Widening first makes a uint8_t print as a number, not as a character.
template <typename T>
requires std::is_integral_v<T> std::string show(T v) {
  if constexpr (std::is_signed_v<T>) return std::to_string(static_cast<long long>(v));
  return std::to_string(static_cast<unsigned long long>(v));
}

// Bools are compared and shown as the byte the record holds, so a stray value shows too.
unsigned byte_of(const bool& b) {
  unsigned char c;
  // Copying the byte avoids loading a bool whose representation is neither 0 nor 1, which would be
  // undefined behaviour.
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

// True when the view lies within the input; a null view or null input never does. The length is
// compared with the room left instead of being added to the pointer, so a huge length cannot
// overflow. In an input of 10 bytes, a view at offset 8 may have length 2 but not 3, and one at
// offset 10 must be empty.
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

// Views match when their lengths agree, both lie on the same side of the input's bounds, and their
// bytes or positions agree as the mode demands.
void view(Report& r, Views mode, const std::string& name, StrView a, InputSpan ia, StrView b,
          InputSpan ib) {
  const bool a_in = inside(a, ia);
  const bool b_in = inside(b, ib);
  bool same = a.length == b.length && a_in == b_in;
  if (same && a_in && mode == Views::ByText) {
    same = a.length == 0 || std::memcmp(a.data, b.data, a.length) == 0;
  } else if (same) {
    // Views outside the input are compared by pointer in both modes, so their bytes are never read
    // here.
    same = a_in ? (a.data - ia.data) == (b.data - ib.data) : a.data == b.data;
  }
  if (!same) r.add(name + ": " + show_view(a, ia) + " vs " + show_view(b, ib));
}

std::string at(const char* array, std::size_t i, const char* field) {
  return std::string(array) + "[" + std::to_string(i) + "]." + field;
}

// Elements are compared after the counts agree. With different counts, the longer array's index
// would run into elements the other record never stored.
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
  // Picks the comparison at compile time from the field's type: views need their inputs, other
  // values do not.
  const auto field = [&](const std::string& name, const auto& x, const auto& y) {
    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, StrView>)
      view(r, views, name, x, ia, y, ib);
    else
      scalar(r, name, x, y);
  };
  visit_settings([&](auto f) { field(std::string(f.name), f.of(a), f.of(b)); });
  visit_counters([&](auto f) {
    // The fast-path and general-path counts differ between builds by design.
    if (f.name == "ErrorCount" || f.name == "UnhandledEventCount")
      field(std::string(f.name), f.of(a), f.of(b));
  });
  visit_arrays([&](auto descriptor) {
    const std::string name(descriptor.name);
    array(r, name.c_str(), descriptor.of(a), descriptor.of(b),
          [&](std::size_t i, const auto& x, const auto& y) {
            // Arrays of records are compared field by field, which leaves padding out; arrays of
            // plain values have no fields to visit and are compared directly.
            if constexpr (decltype(descriptor)::kind == FieldKind::Record) {
              descriptor.visit_elements([&](auto f) {
                field(at(name.c_str(), i, std::string(f.name).c_str()), f.of(x), f.of(y));
              });
            } else {
              scalar(r, name + "[" + std::to_string(i) + "]", x, y);
            }
          });
  });
  return r.finish();
}

Beatmap sentinel_preset(int32_t format_version) {
  static const unsigned char kText[] = "host default";
  // The text is static because the returned record keeps pointing at it. The length leaves out the
  // terminating zero, which gives 12.
  const StrView text{sizeof kText - 1, kText};
  Beatmap m{};
  m.FormatVersion = format_version;
  visit_settings([&](auto f) {
    if constexpr (decltype(f)::kind == FieldKind::Text) f.of(m) = text;
  });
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

// Says whether elements past the count must still hold the poison or may keep values from work
// that was given up.
enum class Tail { Untouched, MayHoldScratch };

template <typename T>
void check_array(Report& r, const char* name, const OutArray<T>& a, uint64_t capacity,
                 Tail tail = Tail::Untouched) {
  // Stops here because a count above the capacity leaves no valid tail to inspect.
  if (a.count > capacity) {
    r.add(std::string(name) + ": count " + show(a.count) + " above the capacity " + show(capacity));
    return;
  }
  if (tail == Tail::MayHoldScratch) return;
  // One poisoned element per element type, built on first use. Padding is poisoned too, so the
  // comparison can cover the whole element.
  static const T poisoned = [] {
    T e;
    poison(&e, sizeof e);
    return e;
  }();
  // With count 3 and capacity 8 this looks at elements 3 to 7 and reports the first one that
  // changed.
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

// The record must have been poisoned and given the capacities in caps before the parse, otherwise
// the tail check reports elements the engine never touched.
std::string check_invariants(const Beatmap& m, InputSpan in, const ArrayCapacities& caps,
                             const Beatmap& preset) {
  Report r;
  visit_arrays([&](auto array) {
    // A slider path writes its points and segments as it reads them and gives them back when the
    // line is rejected later; a VelocityPresets line restarts the list over an earlier one. Both
    // may leave values past the final count, inside the capacity.
    const bool scratch = array.name == "PathSegments" || array.name == "ControlPoints" ||
                         array.name == "VelocityPresets";
    check_array(r, std::string(array.name).c_str(), array.of(m), array.capacity(caps),
                scratch ? Tail::MayHoldScratch : Tail::Untouched);
  });
  const std::string counts = r.finish();
  if (!counts.empty()) return counts;  // the element checks below trust the counts

  // Accepts a view that still equals its earlier value, a null view of length 0, or a view inside
  // the input. The earlier value is the preset's for settings and the null view for stored
  // elements.
  auto written_view = [&](const std::string& name, StrView v, StrView before) {
    if (v.data == before.data && v.length == before.length) return;
    if (v.length == 0 && v.data == nullptr) return;
    if (!inside(v, in)) r.add(name + ": view " + show_view(v, in) + " outside the input");
  };
  visit_settings([&](auto f) {
    if constexpr (decltype(f)::kind == FieldKind::Text)
      written_view(std::string(f.name), f.of(m), f.of(preset));
  });
  const StrView none{0, nullptr};

  visit_settings([&](auto f) {
    if constexpr (decltype(f)::kind == FieldKind::Bool) {
      if (byte_of(f.of(m)) > 1) r.add(std::string(f.name) + " holds " + show(byte_of(f.of(m))));
    }
  });
  // Mode 3 allows 1 to 18 and other modes 0 to 10, so 0.5 passes in Mode 0 and fails in Mode 3.
  // Empty input and NaN are exempt.
  if (in.length != 0 && !std::isnan(m.CircleSize)) {
    const double low = m.Mode == 3 ? 1.0 : 0.0;
    const double high = m.Mode == 3 ? 18.0 : 10.0;
    if (m.CircleSize < low || m.CircleSize > high) {
      r.add("CircleSize " + show(m.CircleSize) + " outside the range of Mode " + show(m.Mode));
    }
  }

  for (uint64_t i = 0; i < m.Breaks.count; ++i) {
    const BreakPeriod& b = m.Breaks.data[i];
    // The negated comparison also catches NaN, which a plain "less than" would let through.
    if (!(b.EndTime >= b.StartTime)) r.add(at("Breaks", i, "EndTime") + " below StartTime");
  }
  for (uint64_t i = 0; i < m.ComboColours.count; ++i) {
    // A colour must fit in the low 24 bits: 0x00FFFFFF passes, 0x01000000 does not.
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
    // When several kind bits are set, 1 wins over 2 and 2 wins over 8: Type 3 is no slider, and
    // Type 10 is a slider, not a spinner.
    const bool slider = (o.Type & 1) == 0 && (o.Type & 2) != 0;
    const bool spinner = (o.Type & 3) == 0 && (o.Type & 8) != 0;
    // The counter advances for sliders alone. Types 1, 2, 1, 2 must carry the indexes -1, 0, -1,
    // 1.
    if (slider ? o.SliderIndex != static_cast<int64_t>(next_slider++) : o.SliderIndex != -1) {
      r.add(at("HitObjects", i, "SliderIndex") + " is " + show(o.SliderIndex));
    }
    // Other bits do not make a kind, so Type 4 alone is reported.
    if ((o.Type & (1 | 2 | 8 | 128)) == 0) r.add(at("HitObjects", i, "Type") + " has no kind");
    if (o.NewCombo > 1) r.add(at("HitObjects", i, "NewCombo") + " not 0 or 1");
    if (o.ComboOffset > 7) r.add(at("HitObjects", i, "ComboOffset") + " above 7");
    if (!slider && !(o.EndTime >= o.Time)) r.add(at("HitObjects", i, "EndTime") + " below Time");
    if (spinner && (o.X != 256.0f || o.Y != 192.0f)) {
      r.add(at("HitObjects", i, "X") + " of a spinner not at 256,192");
    }
    written_view(at("HitObjects", i, "HitSample"), o.HitSample, none);
  }
  // Finds sliders stored without a hit object that refers to them.
  if (next_slider != m.Sliders.count) {
    r.add("Sliders.count " + show(m.Sliders.count) + " but " + show(next_slider) +
          " slider objects");
  }
  uint64_t next_point = 0;
  uint64_t next_segment = 0;
  for (uint64_t i = 0; i < m.Sliders.count; ++i) {
    const Slider& s = m.Sliders.data[i];
    // If slider 0 has 3 points and 1 segment, slider 1 must start at point 3 and segment 1.
    if (s.FirstPoint != next_point || s.FirstSegment != next_segment) {
      r.add(at("Sliders", i, "FirstPoint") +
            " or FirstSegment does not follow the previous slider");
    }
    // Continues from this slider's own values, so one misplaced slider does not make its correctly
    // chained successors fail too. The operands are widened first so that a narrower sum cannot
    // wrap.
    next_point = uint64_t{s.FirstPoint} + s.PointCount;
    next_segment = uint64_t{s.FirstSegment} + s.SegmentCount;
    if (!is_curve_letter(s.CurveType)) r.add(at("Sliders", i, "CurveType") + " not B, C, L or P");
    if (s.Slides < 1 || s.Slides > 9000) r.add(at("Sliders", i, "Slides") + " not 1-9000");
    if (!(s.Length >= 0.0 && s.Length <= 131072.0)) r.add(at("Sliders", i, "Length") + " range");
    written_view(at("Sliders", i, "EdgeSounds"), s.EdgeSounds, none);
    written_view(at("Sliders", i, "EdgeSets"), s.EdgeSets, none);
    // The second bound keeps the reads within the stored segments even when the slider's own range
    // is wrong.
    for (uint64_t k = s.FirstSegment; k < next_segment && k < m.PathSegments.count; ++k) {
      const PathSegment& g = m.PathSegments.data[k];
      // A segment's FirstPoint counts from its slider's first point. In a slider of 5 points, a
      // segment from 3 with 2 points fits and one with 3 points does not.
      if (!is_curve_letter(g.Type) || g.HasDegree > 1 ||
          uint64_t{g.FirstPoint} + g.PointCount > s.PointCount) {
        r.add(at("PathSegments", k, "Type") + " or its point range is not valid");
      }
    }
  }
  // The loop proves there are no gaps between sliders; this proves nothing is left over after the
  // last one.
  if (next_point != m.ControlPoints.count || next_segment != m.PathSegments.count) {
    r.add("the sliders do not cover ControlPoints and PathSegments exactly");
  }
  return r.finish();
}

}  // namespace tarn::test
