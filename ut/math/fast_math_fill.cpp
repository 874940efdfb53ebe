// The fill routine of each processor family: each overwrites only the slots its family has a
// variant for, on top of the generic table (with the x87 fast entries).
#include "fast_math_table.h"
#include "psgp_kernels_sse.h"

void FillX87FastEntries(FastMathTable* table) { (void)table; }

void FillSseEntries(FastMathTable* table) {
#if defined(__SSE2__)
  table->PsgpUpdateSkinnedMesh = SsePsgpUpdateSkinnedMesh;
  table->PsgpTessellateNPatch = SsePsgpTessellateNPatch;
#else
  (void)table;
#endif
}

void FillSse2Entries(FastMathTable* table) {
#if defined(__SSE2__)
  // The kernels have one SSE form, which both levels install.
  table->PsgpUpdateSkinnedMesh = SsePsgpUpdateSkinnedMesh;
  table->PsgpTessellateNPatch = SsePsgpTessellateNPatch;
#else
  (void)table;
#endif
}

void FillAmdEntries(FastMathTable* table) {
  const uint32_t flags = GetCpuFeatureFlags();
  if ((flags & CPU_FEATURE_MMX) && (flags & CPU_FEATURE_3DNOW)) {
    if ((flags & CPU_FEATURE_3DNOW_EXT) && (flags & CPU_FEATURE_MMX_EXT)) {
    }
  }
  if (flags & CPU_FEATURE_SSE) {
  }
  (void)table;
}
