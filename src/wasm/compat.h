// Forced into every translation unit of the WebAssembly builds (scripts/build-wasm.sh): the C++
// library of Debian's emscripten predates std::bit_cast, which the engine's readers use. The
// compiler's builtin gives the same result.
#pragma once

#include <bit>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
