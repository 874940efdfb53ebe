// The tent filter's row loop for four accumulator rows at once, one per 128-bit lane of a
// 512-bit register (fewer rows leave lanes unused): the colour is broadcast to every lane
// and multiplied by wx x wy of the lane's row, each product and sum rounded to single precision
// as in the portable loop. Built with -mavx512f (no FMA is emitted from separate multiply and
// add intrinsics under -ffp-contract=off). No helper takes a vector argument, so every return
// clears the upper vector state.
#include "ut/surface/tent_row_kernels.h"

#if defined(__AVX512F__)
// GCC 12's unmasked AVX-512 intrinsics start from a deliberately undefined register (a variable
// initialised from itself), which its uninitialised-use warnings report wherever they inline.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

void AccumulateTentRowAvx512(const TentColumns& columns, const UtColor* colors, const TentRowTarget* targets,
                             unsigned count) {
  const UINT* sources = columns.Sources();
  const float* weights = columns.Weights();
  const UINT length = columns.Length();
  const UINT width = columns.Width();
  for (unsigned t = 0; t < count; t += 4) {
    // Up to four rows; the lanes of missing rows repeat the first row and are not stored.
    const unsigned rows = count - t < 4 ? count - t : 4;
    const TentRowTarget* q[4];
    for (unsigned j = 0; j < 4; ++j) q[j] = &targets[t + (j < rows ? j : 0)];
    const __m512 wy = _mm512_setr_ps(q[0]->weight, q[0]->weight, q[0]->weight, q[0]->weight,  //
                                     q[1]->weight, q[1]->weight, q[1]->weight, q[1]->weight,  //
                                     q[2]->weight, q[2]->weight, q[2]->weight, q[2]->weight,  //
                                     q[3]->weight, q[3]->weight, q[3]->weight, q[3]->weight);
    for (UINT u = 0; u < width; ++u) {
      __m512 a = _mm512_castps128_ps512(_mm_loadu_ps(&q[0]->from[u].r));
      a = _mm512_insertf32x4(a, _mm_loadu_ps(&q[1]->from[u].r), 1);
      a = _mm512_insertf32x4(a, _mm_loadu_ps(&q[2]->from[u].r), 2);
      a = _mm512_insertf32x4(a, _mm_loadu_ps(&q[3]->from[u].r), 3);
      for (size_t e = size_t{u} * length, end = e + length; e < end; ++e) {
        const __m512 w = _mm512_mul_ps(_mm512_set1_ps(weights[e]), wy);
        const __m512 c = _mm512_broadcast_f32x4(_mm_loadu_ps(&colors[sources[e]].r));
        a = _mm512_add_ps(a, _mm512_mul_ps(c, w));
      }
      _mm_storeu_ps(&q[0]->to[u].r, _mm512_castps512_ps128(a));
      if (rows > 1) _mm_storeu_ps(&q[1]->to[u].r, _mm512_extractf32x4_ps(a, 1));
      if (rows > 2) _mm_storeu_ps(&q[2]->to[u].r, _mm512_extractf32x4_ps(a, 2));
      if (rows > 3) _mm_storeu_ps(&q[3]->to[u].r, _mm512_extractf32x4_ps(a, 3));
    }
  }
  // Called from SSE code: see ut/pixel/upper_state_cleared.h.
  _mm256_zeroupper();
}
#endif
