// What a Python Beatmap holds: the host library's parse result, the engine and options it was
// parsed with (to find its rejected lines later), when the input was caller bytes the buffer
// export those bytes came from, and the derived timing values once they are asked for.
#pragma once

#include <cstring>
#include <memory>
#include <mutex>
#include <span>

#include "borrowed_input.hpp"
#include "tarn/derived.hpp"
#include "tarn/engine.hpp"
#include "tarn/geometry.hpp"
#include "tarn/parsed_beatmap.hpp"

namespace tarn::python {

class BeatmapResult {
 public:
  // `engine` lives for the whole process (see engine_for).
  BeatmapResult(ParsedBeatmap parsed, std::unique_ptr<BorrowedInput> borrowed, const Engine& engine,
                ParseFlags flags)
      : borrowed_(std::move(borrowed)),
        parsed_(std::move(parsed)),
        engine_(&engine),
        flags_(flags),
        fields_(fields_of(parsed_)),
        derived_(std::make_unique<Derived>()) {}

  const ParsedBeatmap& parsed() const noexcept { return parsed_; }
  // The record's fields, read by offset (record_fields.hpp); its arrays are left empty here and
  // read through the result's spans.
  const Beatmap& record() const noexcept { return fields_; }
  const Engine& engine() const noexcept { return *engine_; }
  ParseFlags flags() const noexcept { return flags_; }

  // The derived values of every hit object, computed on the first call and kept for the life of
  // the result (so that arrays over them stay valid). Needs no GIL: callers release it, and a
  // second thread arriving meanwhile waits for the first one's values. Throws what
  // derive_objects throws; the next call then tries again.
  std::span<const DerivedObject> derived() const {
    std::call_once(derived_->once, [this] {
      // Left uninitialised: derive_objects writes every byte of every element.
      auto values = std::make_unique_for_overwrite<DerivedObject[]>(parsed_.hit_objects().size());
      derive_objects(parsed_, std::span(values.get(), parsed_.hit_objects().size()));
      derived_->values = std::move(values);
    });
    return {derived_->values.get(), parsed_.hit_objects().size()};
  }

  // The geometry of every hit object, computed on the first call and kept like derived().
  const MapGeometry& geometry() const {
    std::call_once(geometry_->once, [this] { geometry_->values = compute_geometry(parsed_); });
    return geometry_->values;
  }

 private:
  struct Derived {
    std::once_flag once;
    std::unique_ptr<DerivedObject[]> values;
  };
  struct Geometry {
    std::once_flag once;
    MapGeometry values;
  };

  static Beatmap fields_of(const ParsedBeatmap& parsed) {
    static_assert(sizeof(RecordFields) == sizeof(Beatmap));
    Beatmap b;
    std::memcpy(&b, &parsed.record(), sizeof b);
    b.Breaks = {};
    b.ComboColours = {};
    b.TimingPoints = {};
    b.HitObjects = {};
    b.Sliders = {};
    b.PathSegments = {};
    b.ControlPoints = {};
    b.VelocityPresets = {};
    return b;
  }

  // Declared first so that it is released last, after the result whose views point into it.
  std::unique_ptr<BorrowedInput> borrowed_;
  ParsedBeatmap parsed_;
  const Engine* engine_;
  ParseFlags flags_;
  Beatmap fields_;
  // Behind a pointer so that the result stays movable.
  std::unique_ptr<Derived> derived_;
  std::unique_ptr<Geometry> geometry_ = std::make_unique<Geometry>();
};

}  // namespace tarn::python
