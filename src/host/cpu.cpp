// Run-time check that the AVX2 build can run here: the processor reports AVX2 and the bit
// manipulation extensions the build is compiled with, and the operating system has enabled the
// saving of the 256-bit registers (otherwise the first AVX2 instruction faults).
#include "tarn/backend.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tarn {

bool cpu_supports_avx2() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool osxsave = ecx & (1u << 27);
  const bool avx = ecx & (1u << 28);
  const bool popcnt = ecx & (1u << 23);
  if (!osxsave || !avx || !popcnt) return false;
  unsigned xcr0_low, xcr0_high;
  __asm__ volatile("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  if ((xcr0_low & 0x6) != 0x6) return false;  // XMM and YMM state enabled by the OS
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  const bool bmi1 = ebx & (1u << 3);
  const bool avx2 = ebx & (1u << 5);
  const bool bmi2 = ebx & (1u << 8);
  if (!__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx)) return false;
  const bool lzcnt = ecx & (1u << 5);
  return avx2 && bmi1 && bmi2 && lzcnt;
#else
  return false;
#endif
}

}  // namespace tarn
