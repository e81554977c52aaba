// What the processor offers beyond the baseline instruction set, asked by a
// load or a save when it starts (the module keeps nothing between calls).
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#define PICT_CPU_AVX2 1
#endif

// AVX2 with the operating system saving the 256-bit registers. Only on
// 64-bit x86: the 32-bit Windows DLL's stack is not aligned for 256-bit
// spills, so it keeps to the portable code.
inline bool avx2Available() {
#if defined(PICT_CPU_AVX2)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const bool avx = (c & bit_AVX) != 0 && (c & bit_OSXSAVE) != 0;
  if (!avx) return false;
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 0x6) != 0x6) return false;  // the SSE and AVX register states
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return (b & bit_AVX2) != 0;
#else
  return false;
#endif
}
