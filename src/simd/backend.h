// src/simd/: the bottom floor, and the one layer that knows about vector registers in general:
// block loads and class masks, loads near the end of the input, forward searches, splatted
// constants. It uses nothing else of the engine. (Fast paths elsewhere keep their own shuffles
// and multiply-adds, but load and classify through this layer.)
//
// Compile-time choice of the block backend. The engine is built from the same sources with one of
// three backends:
//  - TARN_AVX2=1: the block operations of this folder (block.h, scan.h, near_end.h) use 256-bit
//    registers, and the fast paths built on them are compiled;
//  - TARN_SIMD128=1 (WebAssembly): the block operations of block.h and scan.h use two 128-bit
//    WebAssembly registers per 32-byte block, with the same masks; the AVX2 fast paths elsewhere
//    are left out and their byte-loop twins run;
//  - both 0: only the byte loops that define the results are compiled.
// TARN_VECTOR_BLOCKS says whether the block operations exist at all.
#pragma once

#ifndef TARN_AVX2
#error "TARN_AVX2 must be defined to 0 or 1 by the build"
#endif
#ifndef TARN_SIMD128
#define TARN_SIMD128 0
#endif
#if TARN_AVX2 && TARN_SIMD128
#error "TARN_AVX2 and TARN_SIMD128 are two backends of one layer: define at most one"
#endif
#define TARN_VECTOR_BLOCKS (TARN_AVX2 || TARN_SIMD128)

#if TARN_AVX2
#include <immintrin.h>
#endif
#if TARN_SIMD128
#include <wasm_simd128.h>
#endif

namespace tarn::simd {

// The AVX2 build: its fast paths (which read fields in registers) are compiled.
inline constexpr bool kVectorBuild = TARN_AVX2 != 0;
// The block operations exist: searches and class masks run a block at a time.
inline constexpr bool kBlockBuild = TARN_VECTOR_BLOCKS != 0;

}  // namespace tarn::simd
