// Whether code left the upper halves of the vector registers in use. Code built for AVX that
// returns without clearing them (vzeroupper) makes every later SSE instruction of the process
// carry those halves along, which slows plain SSE code several times over until something
// clears them: the kernels must return with them clear. The processor reports the state through
// XGETBV with ECX = 1 (the in-use bitmap of the extended states), where it supports that.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// True when the processor reports which extended states are in use and has AVX.
inline bool VectorUpperStateKnown() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool osxsave = (c >> 27) & 1, avx = (c >> 28) & 1;
  if (!osxsave || !avx) return false;
  if (__get_cpuid_max(0, nullptr) < 0xD) return false;
  __cpuid_count(0xD, 1, a, b, c, d);
  return (a >> 2) & 1;  // XGETBV with ECX = 1
#else
  return false;
#endif
}

#if defined(__x86_64__) || defined(__i386__)
// The in-use bits of the upper halves of registers 0 to 15: bit 2 (bits 128-255) and bit 6
// (bits 256-511). Only when VectorUpperStateKnown().
inline bool VectorUpperStateInUse() {
  uint32_t lo, hi;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  return (lo & ((1u << 2) | (1u << 6))) != 0;
}

// Clears them, as code built for AVX does before it returns. Only when VectorUpperStateKnown().
inline void ClearVectorUpperState() { asm volatile("vzeroupper" ::: "memory"); }
#else
inline bool VectorUpperStateInUse() { return false; }
inline void ClearVectorUpperState() {}
#endif
