// src/simd/: the bottom floor, and the one layer that knows about vector registers in general:
// block loads and class masks, loads near the end of the input, forward searches, splatted
// constants. It uses nothing else of the engine. (Fast paths elsewhere keep their own shuffles
// and multiply-adds, but load and classify through this layer.)
//
// Compile-time choice of the block backend. The engine is built twice from the same sources: with
// TARN_AVX2=1 the block operations of this folder (block.h, scan.h, near_end.h) use 256-bit
// registers; with TARN_AVX2=0 only the byte loops that define their results are compiled (the
// searches of scan.h), and the fast paths built on the block operations are left out.
#pragma once

#ifndef TARN_AVX2
#error "TARN_AVX2 must be defined to 0 or 1 by the build"
#endif

#if TARN_AVX2
#include <immintrin.h>
#endif

namespace tarn::simd {

inline constexpr bool kVectorBuild = TARN_AVX2 != 0;

}  // namespace tarn::simd
