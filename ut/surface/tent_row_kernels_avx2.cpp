// The tent filter's row loop for two accumulator rows at once, one per 128-bit lane: the colour
// is broadcast to both lanes and multiplied by (wx x wy0, wx x wy1), each product and sum
// rounded to single precision as in the portable loop. Built with -mavx2 (no FMA is emitted
// from separate multiply and add intrinsics under -ffp-contract=off).
#include "ut/surface/tent_row_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>

void AccumulateTentRowAvx2(const TentColumns& columns, const UtColor* colors, const TentRowTarget* targets,
                           unsigned count) {
  const UINT* sources = columns.Sources();
  const float* weights = columns.Weights();
  const UINT length = columns.Length();
  const UINT width = columns.Width();
  unsigned t = 0;
  for (; t + 2 <= count; t += 2) {
    const TentRowTarget& t0 = targets[t];
    const TentRowTarget& t1 = targets[t + 1];
    const __m256 wy = _mm256_setr_m128(_mm_set1_ps(t0.weight), _mm_set1_ps(t1.weight));
    for (UINT u = 0; u < width; ++u) {
      __m256 a = _mm256_setr_m128(_mm_loadu_ps(&t0.from[u].r), _mm_loadu_ps(&t1.from[u].r));
      for (size_t e = size_t{u} * length, end = e + length; e < end; ++e) {
        const __m256 w = _mm256_mul_ps(_mm256_broadcast_ss(weights + e), wy);
        const __m256 c = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(&colors[sources[e]].r));
        a = _mm256_add_ps(a, _mm256_mul_ps(c, w));
      }
      _mm_storeu_ps(&t0.to[u].r, _mm256_castps256_ps128(a));
      _mm_storeu_ps(&t1.to[u].r, _mm256_extractf128_ps(a, 1));
    }
  }
  for (; t < count; ++t) {
    const TentRowTarget& target = targets[t];
    const __m128 wy = _mm_set1_ps(target.weight);
    for (UINT u = 0; u < width; ++u) {
      __m128 a = _mm_loadu_ps(&target.from[u].r);
      for (size_t e = size_t{u} * length, end = e + length; e < end; ++e) {
        const __m128 w = _mm_mul_ps(_mm_broadcast_ss(weights + e), wy);
        a = _mm_add_ps(a, _mm_mul_ps(_mm_loadu_ps(&colors[sources[e]].r), w));
      }
      _mm_storeu_ps(&target.to[u].r, a);
    }
  }
  // Called from SSE code: see ut/pixel/upper_state_cleared.h.
  _mm256_zeroupper();
}
#endif
