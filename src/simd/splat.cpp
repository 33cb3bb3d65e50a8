/*
 * Defines the rows of repeated bytes that splat() and splat128() load by index.
 */
#include "simd/splat.h"

#if TARN_AVX2

namespace tarn::simd {
namespace {

constexpr SplatRow row(unsigned char b) {
  SplatRow r{};
  for (unsigned char& x : r.bytes) x = b;
  return r;
}

}  // namespace

// Row order must match Splat, whose values index it.
const SplatRow kSplatRows[static_cast<int>(Splat::Count)] = {
    row('\r'), row('\n'), row(','),  row(':'), row('|'),  row('.'),
    row('-'),  row(' '),  row('\t'), row('0'), row(0x50), row(0x89),
};

}  // namespace tarn::simd

#endif  // TARN_AVX2
