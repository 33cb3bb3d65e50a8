// The kind of a hit object, chosen from its type bits: circle before slider before spinner before
// hold. Every other bit is kept in the stored type but plays no part here.
#pragma once

#include <cstdint>

namespace tarn {

enum class HitObjectKind { None, Circle, Slider, Spinner, Hold };

inline constexpr int32_t kTypeCircle = 1;
inline constexpr int32_t kTypeSlider = 2;
inline constexpr int32_t kTypeNewCombo = 4;
inline constexpr int32_t kTypeSpinner = 8;
inline constexpr int32_t kTypeComboOffsetMask = 0x70;
inline constexpr int kTypeComboOffsetShift = 4;
inline constexpr int32_t kTypeHold = 128;

inline constexpr HitObjectKind hit_object_kind(int32_t type) {
  if (type & kTypeCircle) return HitObjectKind::Circle;
  if (type & kTypeSlider) return HitObjectKind::Slider;
  if (type & kTypeSpinner) return HitObjectKind::Spinner;
  if (type & kTypeHold) return HitObjectKind::Hold;
  return HitObjectKind::None;
}

}  // namespace tarn
