// The editable copy: owning the record's arrays and texts, with the source it came from shared
// and never changed (the writer compares against it to find what was edited).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#include "record_views.hpp"
#include "tarn/editable.hpp"
#include "tarn/parsed_beatmap.hpp"
#include "tarn/record_shape.hpp"
#include "tarn/writer.hpp"

namespace tarn {

// Each text has its own heap block, so growth of the vector moves the pointers and not the bytes,
// and views handed out by own() stay valid. Blocks are only added: a text replaced in a field
// keeps its block until the editable goes.
struct EditableBeatmap::Texts {
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
};

// Held through a shared pointer and filled once by from(). Clones read the same object, so
// changing it later would change what each of them is compared against.
struct EditableBeatmap::Source {
  std::vector<unsigned char> bytes;
  Beatmap record{};  // views into bytes, arrays pointing into the vectors below
#define TARN_SOURCE_ARRAY(Name, snake, Element, Kind, ELEMENTS) std::vector<Element> snake;
  TARN_RECORD_ARRAYS(TARN_SOURCE_ARRAY)
#undef TARN_SOURCE_ARRAY
};

namespace {

// Settings read in single precision hold the nearest float (StackLeniency 0.7 reads back as
// 0.699999988079071).
void round_single_settings(Beatmap& fields) {
  visit_settings([&](auto field) {
    if constexpr (decltype(field)::kind == FieldKind::Single)
      field.of(fields) = static_cast<double>(static_cast<float>(field.of(fields)));
  });
}

}  // namespace

// The velocity presets a file without a VelocityPresets line reads as.
EditableBeatmap::EditableBeatmap()
    : fields(default_record()),
      velocity_presets{0.75, 1.0, 1.5},
      texts_(std::make_unique<Texts>()) {
  round_single_settings(fields);
}
// Defaulted here, where Texts and Source are complete types. A move hands over the text blocks and
// array storage without moving their bytes, so views stay good; the object moved from is left
// without texts_, and own() must not be called on it until it is assigned to again.
EditableBeatmap::EditableBeatmap(EditableBeatmap&&) noexcept = default;
EditableBeatmap& EditableBeatmap::operator=(EditableBeatmap&&) noexcept = default;
EditableBeatmap::~EditableBeatmap() = default;

// The bytes are copied with no terminating zero, so the length has to travel with the pointer. The
// view lasts as long as this editable, or the one it is moved into.
StrView EditableBeatmap::own(std::string_view text) {
  if (text.empty()) return StrView{0, nullptr};
  auto block = std::make_unique<unsigned char[]>(text.size());
  std::memcpy(block.get(), text.data(), text.size());
  const StrView view{text.size(), block.get()};
  texts_->blocks.push_back(std::move(block));
  return view;
}

namespace {

// Works for an EditableBeatmap and for a Source, as both name their vectors alike. The record gets
// pointers to the vectors' storage, not copies: adding or removing elements afterwards can leave
// it with stale pointers and counts.
template <typename Object>
void fill_arrays(Beatmap& record, Object& object) {
#define TARN_POINT_ARRAY(Name, snake, Element, Kind, ELEMENTS)  \
  record.Name.data = const_cast<Element*>(object.snake.data()); \
  record.Name.count = object.snake.size();
  TARN_RECORD_ARRAYS(TARN_POINT_ARRAY)
#undef TARN_POINT_ARRAY
}

}  // namespace

// The array pointers in `fields` are not to be relied on: after from() they lead to the source's
// arrays. They are replaced here by this object's own vectors, so take a new record after an edit
// that resizes one.
Beatmap EditableBeatmap::record() const noexcept {
  Beatmap r = fields;
  fill_arrays(r, *this);
  return r;
}

bool EditableBeatmap::has_source() const noexcept { return source_ != nullptr; }

std::span<const unsigned char> EditableBeatmap::source() const noexcept {
  return source_ ? std::span<const unsigned char>(source_->bytes)
                 : std::span<const unsigned char>{};
}

// The static empty record gives the reference something to refer to when there is no source;
// has_source() tells the two cases apart.
const Beatmap& EditableBeatmap::source_record() const noexcept {
  static const Beatmap none{};
  return source_ ? source_->record : none;
}

// Only gathers pointers and counts into a plain record; the overload below does the copying, so
// `parsed` need not outlive the call.
EditableBeatmap EditableBeatmap::from(const BeatmapView& parsed) {
  Beatmap r{};
#define TARN_COPY_FIELD(Name, snake, Kind) r.Name = parsed->Name;
  TARN_RECORD_SETTINGS(TARN_COPY_FIELD)
  TARN_RECORD_COUNTERS(TARN_COPY_FIELD)
#undef TARN_COPY_FIELD
#define TARN_VIEW_ARRAY(Name, snake, Element, Kind, ELEMENTS) \
  r.Name.data = const_cast<Element*>(parsed.snake().data());  \
  r.Name.count = parsed.snake().size();
  TARN_RECORD_ARRAYS(TARN_VIEW_ARRAY)
#undef TARN_VIEW_ARRAY
  return from(r, parsed.input());
}

EditableBeatmap EditableBeatmap::from(const Beatmap& record, std::span<const unsigned char> input) {
  auto source = std::make_shared<Source>();
  source->bytes.assign(input.begin(), input.end());
  Beatmap& r = source->record;
  // This also copies the caller's array pointers and views, which stay in `r` until the rebase and
  // fill_arrays below replace them.
  r = record;
#define TARN_COPY_ARRAY(Name, snake, Element, Kind, ELEMENTS) \
  source->snake.assign(record.Name.data, record.Name.data + record.Name.count);
  TARN_RECORD_ARRAYS(TARN_COPY_ARRAY)
#undef TARN_COPY_ARRAY

  EditableBeatmap copy;
  // Views into the input move to the copied bytes; any other view (a preset of the caller's) is
  // copied into the editable's own texts.
  const unsigned char* const first = input.data();
  const unsigned char* const last = first + input.size();
  unsigned char* const moved = source->bytes.data();
  auto rebase = [&](StrView& v) {
    // Tested first because an empty view may point anywhere, even at the end of the input.
    if (v.length == 0) {
      v = StrView{0, nullptr};
    } else if (v.data >= first && v.data + v.length <= last) {
      v.data = moved + (v.data - first);
    } else {
      v = copy.own(text(v));
    }
  };
  for_each_view(r, *source, rebase);
  fill_arrays(r, *source);

  copy.fields = r;
// A second copy of the elements, made after the rebase so that it takes the corrected views. Edits
// touch this copy and leave the source's arrays as they were.
#define TARN_COPY_SOURCE_ARRAY(Name, snake, Element, Kind, ELEMENTS) copy.snake = source->snake;
  TARN_RECORD_ARRAYS(TARN_COPY_SOURCE_ARRAY)
#undef TARN_COPY_SOURCE_ARRAY
  copy.source_ = std::move(source);
  return copy;
}

// Arrays are copied and the source is shared, so edits to either editable do not show in the
// other.
EditableBeatmap EditableBeatmap::clone() const {
  EditableBeatmap copy;
  copy.source_ = source_;
  copy.fields = fields;
#define TARN_CLONE_ARRAY(Name, snake, Element, Kind, ELEMENTS) copy.snake = snake;
  TARN_RECORD_ARRAYS(TARN_CLONE_ARRAY)
#undef TARN_CLONE_ARRAY
  const std::span<const unsigned char> src = source();
  for_each_view(copy.fields, copy, [&](StrView& v) {
    // Views into the source's bytes can stay, since the clone shares their owner. Others may point
    // into this object's texts, which could go before the clone does; with no source, every
    // non-empty view is copied.
    const bool in_source = v.length != 0 && !src.empty() && v.data >= src.data() &&
                           v.data + v.length <= src.data() + src.size();
    if (!in_source && v.length != 0) v = copy.own(text(v));
  });
  return copy;
}

void EditableBeatmap::shift_times(double ms) {
  for (TimingPoint& p : timing_points) p.Time += ms;
  for (BreakPeriod& b : breaks) {
    b.StartTime += ms;
    b.EndTime += ms;
  }
  for (HitObject& o : hit_objects) {
    o.Time += ms;
    if (kind_of(o) != ObjectKind::Slider) o.EndTime += ms;  // a slider's end is not computed
  }
  // PreviewTime is a whole number while the other times keep fractions: a shift of 10.5 moves 1000
  // to 1011. The default of -1 is left alone.
  if (fields.PreviewTime != -1)
    fields.PreviewTime = static_cast<int32_t>(fields.PreviewTime + std::lround(ms));
}

// Overwrites the ranges in `slider` and the index in `object`, whatever the caller put there. The
// spans must not view this editable's own pools, which may reallocate during the insert.
void EditableBeatmap::append_slider(HitObject object, Slider slider,
                                    std::span<const ControlPoint> points,
                                    std::span<const PathSegment> segments) {
  // Starts are the pool sizes before the inserts: with 10 control points held and 3 passed,
  // FirstPoint is 10 and PointCount 3.
  slider.FirstPoint = static_cast<uint32_t>(control_points.size());
  slider.PointCount = static_cast<uint32_t>(points.size());
  slider.FirstSegment = static_cast<uint32_t>(path_segments.size());
  slider.SegmentCount = static_cast<uint32_t>(segments.size());
  control_points.insert(control_points.end(), points.begin(), points.end());
  path_segments.insert(path_segments.end(), segments.begin(), segments.end());
  object.SliderIndex = static_cast<int32_t>(sliders.size());
  sliders.push_back(slider);
  hit_objects.push_back(object);
}

void EditableBeatmap::normalize() {
  // A setting read in single precision that was set holds the nearest float; one left as the
  // source had it may hold a host default that no line gave (and no line needs to give).
  visit_settings([&](auto field) {
    if constexpr (decltype(field)::kind == FieldKind::Single) {
      double& value = field.of(fields);
      // Compares bits, not values, so an untouched NaN counts as unchanged and 0.0 differs from
      // -0.0.
      if (!source_ || std::memcmp(&value, &field.of(source_->record), sizeof value) != 0)
        value = static_cast<double>(static_cast<float>(value));
    }
  });
  // Pools already in hit-object order with nothing left over (a copy of a parse result, and any
  // edit that leaves the sliders alone) are what the rebuild below would give: they are kept.
  bool pools_in_order = true;
  {
    // Running totals of where the next slider's data must start: after sliders of 3 and 4 points,
    // the next FirstPoint must be 7.
    std::size_t next_slider = 0, next_point = 0, next_segment = 0;
    for (const HitObject& o : hit_objects) {
      if (kind_of(o) != ObjectKind::Slider) continue;
      // Two objects naming the same slider fail here at the second, and the rebuild then gives
      // each its own copy.
      if (o.SliderIndex < 0 || static_cast<std::size_t>(o.SliderIndex) != next_slider) {
        pools_in_order = false;
        break;
      }
      const Slider& s = sliders[next_slider++];
      if (s.FirstPoint != next_point || s.FirstSegment != next_segment) {
        pools_in_order = false;
        break;
      }
      next_point += s.PointCount;
      next_segment += s.SegmentCount;
    }
    pools_in_order = pools_in_order && next_slider == sliders.size() &&
                     next_point == control_points.size() && next_segment == path_segments.size();
  }
  std::vector<Slider> new_sliders;
  std::vector<ControlPoint> new_points;
  std::vector<PathSegment> new_segments;
  bool previous_spinner = false;
  for (std::size_t i = 0; i < hit_objects.size(); ++i) {
    HitObject& o = hit_objects[i];
    const ObjectKind kind = kind_of(o);
    const bool new_combo_bit = (o.Type & HitObjectNewCombo) != 0;
    // A masked value of 32 gives an offset of 2. Without the new-combo bit the offset is 0,
    // whatever the other bits hold.
    const auto combo_offset = static_cast<uint8_t>(
        new_combo_bit ? (static_cast<uint32_t>(o.Type) & HitObjectComboOffsetMask) >> 4 : 0);
    // A circle or slider starts a combo when it is first or directly follows a spinner, even
    // without the bit; spinners and holds do not use this value.
    const uint8_t starts_combo = (i == 0 || new_combo_bit || previous_spinner) ? 1 : 0;
    switch (kind) {
      case ObjectKind::Circle:
        o.EndTime = o.Time;
        o.NewCombo = starts_combo;
        o.ComboOffset = combo_offset;
        o.SliderIndex = -1;
        break;
      case ObjectKind::Slider: {
        if (pools_in_order) {
          o.EndTime = 0.0;
          o.NewCombo = starts_combo;
          o.ComboOffset = combo_offset;
          break;
        }
        if (o.SliderIndex < 0 || static_cast<std::size_t>(o.SliderIndex) >= sliders.size())
          throw WriteError("HitObjects.SliderIndex", static_cast<int64_t>(i),
                           "names no slider of Sliders");
        Slider s = sliders[static_cast<std::size_t>(o.SliderIndex)];
        // Added in 64 bits: in 32 bits a start of 4294967295 and a count of 2 would wrap to 1 and
        // pass.
        if (uint64_t{s.FirstPoint} + s.PointCount > control_points.size())
          throw WriteError("Sliders.PointCount", o.SliderIndex, "runs past ControlPoints");
        if (uint64_t{s.FirstSegment} + s.SegmentCount > path_segments.size())
          throw WriteError("Sliders.SegmentCount", o.SliderIndex, "runs past PathSegments");
        // Taken before FirstPoint and FirstSegment are overwritten with positions in the new
        // pools.
        const auto points = std::span(control_points).subspan(s.FirstPoint, s.PointCount);
        const auto segments = std::span(path_segments).subspan(s.FirstSegment, s.SegmentCount);
        s.FirstPoint = static_cast<uint32_t>(new_points.size());
        s.FirstSegment = static_cast<uint32_t>(new_segments.size());
        new_points.insert(new_points.end(), points.begin(), points.end());
        new_segments.insert(new_segments.end(), segments.begin(), segments.end());
        o.SliderIndex = static_cast<int32_t>(new_sliders.size());
        new_sliders.push_back(s);
        o.EndTime = 0.0;
        o.NewCombo = starts_combo;
        o.ComboOffset = combo_offset;
        break;
      }
      case ObjectKind::Spinner:
        o.X = 256.0f;
        o.Y = 192.0f;
        // An end before the start, or a NaN end, becomes the start: Time 800 with EndTime 500 ends
        // at 800.
        o.EndTime = o.EndTime > o.Time ? o.EndTime : o.Time;
        o.NewCombo = new_combo_bit ? 1 : 0;
        o.ComboOffset = 0;
        o.SliderIndex = -1;
        break;
      case ObjectKind::Hold:
        o.EndTime = o.EndTime > o.Time ? o.EndTime : o.Time;
        o.NewCombo = 0;
        o.ComboOffset = 0;
        o.SliderIndex = -1;
        break;
      case ObjectKind::None:
        throw WriteError("HitObjects.Type", static_cast<int64_t>(i),
                         "has none of the circle, slider, spinner and hold bits");
    }
    previous_spinner = kind == ObjectKind::Spinner;
  }
  // Replaced only after the loop, because a later object may name any of the old sliders. Sliders,
  // points and segments that no object reached are dropped here.
  if (!pools_in_order) {
    sliders = std::move(new_sliders);
    control_points = std::move(new_points);
    path_segments = std::move(new_segments);
  }
  for (BreakPeriod& b : breaks) b.EndTime = b.EndTime > b.StartTime ? b.EndTime : b.StartTime;
}

}  // namespace tarn
