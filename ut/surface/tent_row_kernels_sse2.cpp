// The tent filter's row loop with a colour's four channels in one SSE register: the same
// multiply (wx x wy, then colour x weight) and add per channel as the portable loop.
#include "ut/surface/tent_row_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

void AccumulateTentRowSse2(const TentColumns& columns, const UtColor* colors, const TentRowTarget* targets,
                           unsigned count) {
  const UINT* sources = columns.Sources();
  const float* weights = columns.Weights();
  const UINT length = columns.Length();
  for (unsigned t = 0; t < count; ++t) {
    const TentRowTarget& target = targets[t];
    const float wy = target.weight;
    for (UINT u = 0; u < columns.Width(); ++u) {
      __m128 a = _mm_loadu_ps(&target.from[u].r);
      for (size_t e = size_t{u} * length, end = e + length; e < end; ++e) {
        const __m128 w = _mm_set1_ps(weights[e] * wy);
        a = _mm_add_ps(a, _mm_mul_ps(_mm_loadu_ps(&colors[sources[e]].r), w));
      }
      _mm_storeu_ps(&target.to[u].r, a);
    }
  }
}
#endif
