/*
 * Turns the x triangle weights into per-destination column lists and picks the routine that sums
 * one decoded source row into accumulator rows. BuildTentColumns counts each destination's
 * entries, sizes every list to the longest count and fills the lists in source order, then pads
 * the short ones. kKernels runs from portable to widest, and WidestAvailable keeps the last entry
 * whose check passes. ChosenTentRowKernel caches that choice once, and a relaxed atomic flag can
 * send callers back to the portable entry.
 */
#include "ut/surface/tent_row_kernels.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {

// For each target row and destination u, the sum starts from from[u] and adds colour times (wx ×
// wy) over u's padded list; wx × wy is rounded before the colour multiply, the same order the SSE2
// routine keeps.
void AccumulateTentRowPortable(const TentColumns& columns, const UtColor* colors, const TentRowTarget* targets,
                               unsigned count) {
  const UINT* sources = columns.Sources();
  const float* weights = columns.Weights();
  for (unsigned t = 0; t < count; ++t) {
    const TentRowTarget& target = targets[t];
    const UINT length = columns.Length();
    for (UINT u = 0; u < columns.Width(); ++u) {
      UtColor a = target.from[u];
      // Destination u owns entries [u × length, u × length + length) of both tables.
      for (size_t e = size_t{u} * length, end = e + length; e < end; ++e) {
        const UtColor& c = colors[sources[e]];
        const float w = weights[e] * target.weight;
        a.r = a.r + c.r * w;
        a.g = a.g + c.g * w;
        a.b = a.b + c.b * w;
        a.a = a.a + c.a * w;
      }
      target.to[u] = a;
    }
  }
}

// The portable and SSE2 entries need no processor check.
bool Always() { return true; }

#if defined(__x86_64__) || defined(__i386__)
// The compiler's processor model checks the CPUID bits and that the system saves the state.
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
bool HasAvx512() { return __builtin_cpu_supports("avx512f"); }
#endif

// WidestAvailable keeps the last available entry, so entries must stay ordered from narrowest to
// widest.
const TentRowKernel kKernels[] = {
    {"portable", AccumulateTentRowPortable, Always},
#if defined(__SSE2__)
    {"sse2", AccumulateTentRowSse2, Always},
#endif
#if defined(__x86_64__) || defined(__i386__)
    {"avx2", AccumulateTentRowAvx2, HasAvx2},
    {"avx512", AccumulateTentRowAvx512, HasAvx512},
#endif
};

std::atomic<bool> g_tentRowSimd{true};

// Starts from the portable entry, so a processor that fails every check still gets a routine.
const TentRowKernel& WidestAvailable() {
  const TentRowKernel* chosen = &kKernels[0];
  for (const TentRowKernel& kernel : kKernels) {
    if (kernel.available()) chosen = &kernel;
  }
  return *chosen;
}

}  // namespace

bool BuildTentColumns(const TriangleWeights& xs, UINT destination, TentColumns* columns) {
  // At least one element, so zero destinations still allocate; the trailing () zero-fills the
  // counts.
  std::unique_ptr<UINT[]> counts(new (std::nothrow) UINT[destination ? destination : 1]());
  if (!counts) return false;
  for (UINT p = 0; p < xs.SourceCount(); ++p) {
    for (const TriangleWeight* w = xs.begin(p); w != xs.end(p); ++w) ++counts[w->destination];
  }
  UINT length = 0;
  // Example: if destinations 0 and 1 receive 2 and 3 entries, length is 3, entries is 6, and
  // destination 0 gets one pad.
  for (UINT u = 0; u < destination; ++u) length = std::max(length, counts[u]);
  const size_t entries = size_t{destination} * length;
  std::unique_ptr<UINT[]> sources(new (std::nothrow) UINT[entries ? entries : 1]);
  std::unique_ptr<float[]> weights(new (std::nothrow) float[entries ? entries : 1]);
  if (!sources || !weights) return false;
  // Fill in source order, then pad every list to the common length.
  for (UINT u = 0; u < destination; ++u) counts[u] = 0;
  for (UINT p = 0; p < xs.SourceCount(); ++p) {
    for (const TriangleWeight* w = xs.begin(p); w != xs.end(p); ++w) {
      // The post-increment gives each destination's next free slot, so a list keeps source order p
      // and then record order.
      const size_t at = size_t{w->destination} * length + counts[w->destination]++;
      sources[at] = p;
      weights[at] = w->weight;
    }
  }
  for (UINT u = 0; u < destination; ++u) {
    for (UINT k = counts[u]; k < length; ++k) {
      // The pad names index SourceCount, one past the row; the caller stores the pad colour there.
      sources[size_t{u} * length + k] = xs.SourceCount();
      weights[size_t{u} * length + k] = 1.0f;
    }
  }
  columns->width_ = destination;
  columns->length_ = length;
  columns->padding_ = xs.SourceCount();
  columns->sources_ = std::move(sources);
  columns->weights_ = std::move(weights);
  return true;
}

std::span<const TentRowKernel> TentRowKernels() { return kKernels; }

const TentRowKernel& ChosenTentRowKernel() {
  // A function-local static is initialised once and thread-safely, so the processor checks run
  // only on the first call.
  static const TentRowKernel& widest = WidestAvailable();
  return g_tentRowSimd.load(std::memory_order_relaxed) ? widest : kKernels[0];
}

// Relaxed order is enough: the flag orders no other data, and the cached choice is not touched.
void SetTentRowSimdEnabled(bool enabled) { g_tentRowSimd.store(enabled, std::memory_order_relaxed); }
