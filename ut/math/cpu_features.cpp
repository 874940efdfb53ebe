// What CPUID says about the processor's instruction sets. The vendor string is never consulted:
// the feature bits alone decide.
#include "fast_math_table.h"
#include "win32/win32.h"

namespace {
constexpr uint32_t kLeaf1EdxMmx = 1u << 23;
constexpr uint32_t kLeaf1EdxSse = 1u << 25;
constexpr uint32_t kLeaf1EdxSse2 = 1u << 26;
constexpr uint32_t kExtEdx3DNow = 1u << 31;
constexpr uint32_t kExtEdx3DNowExt = 1u << 30;
constexpr uint32_t kExtEdxMmxExt = 1u << 22;
}  // namespace

uint32_t GetCpuFeatureFlags() {
  uint32_t flags = CPU_FEATURE_CPUID;
  if (win32::Cpuid(0).eax == 0) return flags;
  flags |= CPU_FEATURE_STANDARD;
  const uint32_t edx = win32::Cpuid(1).edx;
  if (edx & kLeaf1EdxMmx) flags |= CPU_FEATURE_MMX;
  if (edx & kLeaf1EdxSse) flags |= CPU_FEATURE_SSE;

  if (win32::Cpuid(0x80000000u).eax <= 0x80000000u) return flags;
  flags |= CPU_FEATURE_EXTENDED;
  const uint32_t extEdx = win32::Cpuid(0x80000001u).edx;
  if (extEdx & kExtEdx3DNow) flags |= CPU_FEATURE_3DNOW;
  if (extEdx & kExtEdx3DNowExt) flags |= CPU_FEATURE_3DNOW_EXT;
  if (extEdx & kExtEdxMmxExt) flags |= CPU_FEATURE_MMX_EXT;
  return flags;
}

// CPUID cannot fault on the processors this program runs on (every x86-64 processor has it), so
// there is nothing to guard; elsewhere win32::Cpuid answers zeros, which gives 0 here.
uint32_t QuerySseSupport() {
  if (win32::Cpuid(0).eax == 0) return 0;
  const uint32_t edx = win32::Cpuid(1).edx;
  uint32_t support = 0;
  if (edx & kLeaf1EdxSse) support |= 4;
  if (edx & kLeaf1EdxSse2) support |= 8;
  return support;
}
