// Equality of representations: reals by their bits, so NaN payloads and the sign of zero count.
// Free of GoogleTest (the fuzz targets use it too).
#pragma once

#include <cstring>
#include <type_traits>

namespace tarn::test {

template <typename T>
bool same_bits(const T& a, const T& b) {
  static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace tarn::test
