// The kind of a hit object, chosen from its type bits: circle before slider before spinner before
// hold. Every other bit is kept in the stored type but plays no part here.
#pragma once

#include <cstdint>

#include "tarn/engine.h"

namespace tarn {

enum class HitObjectKind { None, Circle, Slider, Spinner, Hold };

// The bits are the record's own (tarn/engine.h).
inline constexpr int32_t kTypeCircle = HitObjectCircle;
inline constexpr int32_t kTypeSlider = HitObjectSlider;
inline constexpr int32_t kTypeNewCombo = HitObjectNewCombo;
inline constexpr int32_t kTypeSpinner = HitObjectSpinner;
inline constexpr int32_t kTypeComboOffsetMask = HitObjectComboOffsetMask;
inline constexpr int kTypeComboOffsetShift = 4;
inline constexpr int32_t kTypeHold = HitObjectHold;

inline constexpr HitObjectKind hit_object_kind(int32_t type) {
  if (type & kTypeCircle) return HitObjectKind::Circle;
  if (type & kTypeSlider) return HitObjectKind::Slider;
  if (type & kTypeSpinner) return HitObjectKind::Spinner;
  if (type & kTypeHold) return HitObjectKind::Hold;
  return HitObjectKind::None;
}

}  // namespace tarn
