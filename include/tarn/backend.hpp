// The two engine builds, and whether this processor runs the vector one. The loader picks a build
// with them (tarn/engine.hpp), and the host's own vector code follows the build a parse uses.
#pragma once

#include <cstdint>
#include <string_view>

#include "tarn/export.hpp"

namespace tarn {

enum class Backend : uint8_t { Scalar, Avx2 };

TARN_API std::string_view to_string(Backend backend) noexcept;
// The engine library file name of a build ("libtarn_engine_avx2.so").
TARN_API std::string_view library_name(Backend backend) noexcept;
// True when this processor and operating system can run the AVX2 build: AVX2, BMI1, BMI2, LZCNT
// and POPCNT, with the 256-bit registers saved by the operating system.
TARN_API bool cpu_supports_avx2() noexcept;

}  // namespace tarn
