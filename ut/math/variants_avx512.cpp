// The AVX-512 forms. As in variants_avx2.cpp, only the functions defined here are compiled for
// the wider instructions (by target attribute), and each clears the upper register state before
// it returns, so that the SSE code of its callers is not slowed.
#include "variants_avx512.h"

// GCC 12's unmasked AVX-512 intrinsics start from a deliberately undefined register (a variable
// initialised from itself), which its uninitialised-use warnings report wherever they inline.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "variants_avx2.h"
#include "win32/win32.h"

#if defined(__x86_64__) || defined(__i386__)

namespace {

constexpr uint32_t kLeaf7EbxAvx512F = 1u << 16;
constexpr uint32_t kLeaf7EbxAvx512Bw = 1u << 30;
// SSE, AVX, the opmask registers, the upper halves of ZMM0-15 and ZMM16-31.
constexpr uint64_t kXcr0Avx512State = 0xE6;

uint64_t ReadXcr0() {
  uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (uint64_t{high} << 32) | low;
}

#define UT_AVX512 __attribute__((target("avx2,avx512f,avx512bw"), flatten))

// Lanes of v picked by index.
UT_AVX512 inline __m512 Pick(__m512 v, const int (&index)[16]) {
  return _mm512_permutexvar_ps(_mm512_loadu_si512(index), v);
}

// Pairs of columns (x, y) of the 2x2 determinants, in the order d12 d13 d14 d23 d24 d34.
// The determinants of rows 1-2 (t) sit in lanes 0-5 and those of rows 3-4 (s) in lanes 8-13,
// each as a_x b_y - a_y b_x with a the upper row, as the SSE form computes them.
constexpr int kPairX[6] = {0, 0, 0, 1, 1, 2};
constexpr int kPairY[6] = {1, 2, 3, 2, 3, 3};

struct InverseIndices {
  int ax[16], by[16], ay[16], bx[16];  // the determinants' operands
  int dx[16], dy[16], dz[16];          // each cofactor's three determinants, as (s s t t)
  int cx[16], cy[16], cz[16];          // and its three entries, rows in the order 2 1 4 3
  int column1[16];                     // the first column, for the determinant
};

constexpr InverseIndices MakeInverseIndices() {
  InverseIndices t{};
  for (int k = 0; k < 6; ++k) {
    for (int block : {0, 8}) {
      const int upper = block == 0 ? 0 : 8;  // row 1 or row 3, as an entry offset
      t.ax[block + k] = upper + kPairX[k];
      t.by[block + k] = upper + 4 + kPairY[k];
      t.ay[block + k] = upper + kPairY[k];
      t.bx[block + k] = upper + 4 + kPairX[k];
    }
  }
  // Adjugate row i = c(X) d(DX) - c(Y) d(DY) + c(Z) d(DZ), with these columns and pairs:
  //   row 1: C2 D34, C3 D24, C4 D23     row 2: C1 D34, C3 D14, C4 D13
  //   row 3: C1 D24, C2 D14, C4 D12     row 4: C1 D23, C2 D13, C3 D12
  constexpr int pairX[4] = {5, 5, 4, 3}, pairY[4] = {4, 2, 2, 1}, pairZ[4] = {3, 1, 0, 0};
  constexpr int colX[4] = {1, 0, 0, 0}, colY[4] = {2, 2, 1, 1}, colZ[4] = {3, 3, 3, 2};
  constexpr int rowOrder[4] = {1, 0, 3, 2};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const int s = j < 2 ? 8 : 0;  // (s s t t)
      t.dx[4 * i + j] = s + pairX[i];
      t.dy[4 * i + j] = s + pairY[i];
      t.dz[4 * i + j] = s + pairZ[i];
      t.cx[4 * i + j] = 4 * rowOrder[j] + colX[i];
      t.cy[4 * i + j] = 4 * rowOrder[j] + colY[i];
      t.cz[4 * i + j] = 4 * rowOrder[j] + colZ[i];
      t.column1[4 * i + j] = 4 * j;
    }
  }
  return t;
}

constexpr InverseIndices kInverse = MakeInverseIndices();

// The generic encoder's steps on sixteen lanes (as EncodeMagnitudes in variants_avx2.cpp): the
// magnitude's rounded pattern, 0x8000 or more where it saturates.
UT_AVX512 inline __m512i EncodeMagnitudes16(__m512i b) {
  const __m512i a = _mm512_and_si512(b, _mm512_set1_epi32(0x7FFFFFFF));
  const __m512i rebiased = _mm512_sub_epi32(a, _mm512_set1_epi32(0x38000000));
  const __m512 clamped =
      _mm512_min_ps(_mm512_castsi512_ps(a), _mm512_set1_ps(6.103515625e-5f));  // 2^-14
  const __m512i denormal =
      _mm512_cvttps_epi32(_mm512_mul_ps(clamped, _mm512_set1_ps(137438953472.0f)));  // 2^37
  const __m512i v = _mm512_max_epi32(denormal, rebiased);
  // Round to nearest, ties to even: add 0xFFF, or 0x1000 where the lowest kept bit is set.
  const __mmask16 keptOdd = _mm512_test_epi32_mask(v, _mm512_set1_epi32(0x2000));
  const __m512i rounded = _mm512_mask_add_epi32(_mm512_add_epi32(v, _mm512_set1_epi32(0xFFF)),
                                                keptOdd, v, _mm512_set1_epi32(0x1000));
  return _mm512_srli_epi32(rounded, 13);
}

// Thirty-two values, packed as EncodeSixteen does: the signed saturating pack caps the
// magnitudes, the pack of the floats' own bits gives the signs; the pack works within 128-bit
// quarters, so the 64-bit pieces are put back in order once.
UT_AVX512 inline void EncodeThirtyTwo(UtFloat16* out, const float* in) {
  const __m512i b0 = _mm512_loadu_si512(in);
  const __m512i b1 = _mm512_loadu_si512(in + 16);
  const __m512i magnitude =
      _mm512_packs_epi32(EncodeMagnitudes16(b0), EncodeMagnitudes16(b1));
  const __m512i sign = _mm512_packs_epi32(b0, b1);
  // magnitude | (sign & 0x8000)
  const __m512i words = _mm512_ternarylogic_epi32(
      magnitude, sign, _mm512_set1_epi16(static_cast<short>(0x8000)), 0xF8);
  const __m512i ordered =
      _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), words);
  _mm512_storeu_si512(out, ordered);
}

}  // namespace

bool ProcessorHasAvx512() {
  if (!ProcessorHasAvx2()) return false;
  const uint32_t ebx = win32::Cpuid(7, 0).ebx;
  if ((ebx & kLeaf7EbxAvx512F) == 0 || (ebx & kLeaf7EbxAvx512Bw) == 0) return false;
  return (ReadXcr0() & kXcr0Avx512State) == kXcr0Avx512State;
}

// The SSE inverse's cofactors, all sixteen in one register: the twelve 2x2 determinants from one
// product of picked entries, each adjugate entry from three picked entries and three picked
// determinants, in the SSE form's order of operations; the determinant, its refusals and the
// scaling as Avx2MatrixInverse has them.
UT_AVX512 UtMatrix* Avx512MatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m) {
  const __m512 e = _mm512_loadu_ps(&m->_11);
  const __m512 pairs = _mm512_sub_ps(_mm512_mul_ps(Pick(e, kInverse.ax), Pick(e, kInverse.by)),
                                     _mm512_mul_ps(Pick(e, kInverse.ay), Pick(e, kInverse.bx)));
  const __m512 cofactors = _mm512_add_ps(
      _mm512_sub_ps(_mm512_mul_ps(Pick(e, kInverse.cx), Pick(pairs, kInverse.dx)),
                    _mm512_mul_ps(Pick(e, kInverse.cy), Pick(pairs, kInverse.dy))),
      _mm512_mul_ps(Pick(e, kInverse.cz), Pick(pairs, kInverse.dz)));
  const __m512i signs = _mm512_setr_epi32(0, INT32_MIN, 0, INT32_MIN, INT32_MIN, 0, INT32_MIN, 0,
                                          0, INT32_MIN, 0, INT32_MIN, INT32_MIN, 0, INT32_MIN, 0);
  const __m512 adjugate =
      _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(cofactors), signs));

  // det = m11 c11 + m21 c21 + m31 c31 + m41 c41, summed in that order.
  const __m128 p = _mm_mul_ps(_mm512_castps512_ps128(Pick(e, kInverse.column1)),
                              _mm512_castps512_ps128(adjugate));
  __m128 sum = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
  sum = _mm_add_ss(sum, _mm_movehl_ps(p, p));
  sum = _mm_add_ss(sum, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)));
  const float det = _mm_cvtss_f32(sum);

  UtMatrix* result = nullptr;
  if (std::fabs(det) > 0.0f) {  // zero or NaN: nothing stored
    if (determinant) *determinant = det;
    // sse::Reciprocal on lane 0 (the other lanes are not used).
    const __m128 r0 = _mm_rcp_ss(sum);
    __m128 inv = _mm_sub_ss(_mm_add_ss(r0, r0), _mm_mul_ss(sum, _mm_mul_ss(r0, r0)));
    // One test for the usual case, a finite nonzero result; the fix-ups and the refusal of a
    // non-finite one only where it fails.
    const uint32_t magnitude = uint32_t(_mm_cvtsi128_si32(_mm_castps_si128(inv))) & 0x7FFFFFFFu;
    bool finite = true;
    if (magnitude - 1u >= 0x7F7FFFFFu) [[unlikely]] {
      if (std::isnan(_mm_cvtss_f32(inv))) inv = r0;
      if (_mm_cvtss_f32(inv) == 0.0f) inv = _mm_set_ss(1.0f / det);  // the estimate gives 0 above 2^126
      finite = std::isfinite(_mm_cvtss_f32(inv));
    }
    if (finite) {
      const __m512 scaled = _mm512_mul_ps(adjugate, _mm512_broadcastss_ps(inv));
      _mm512_storeu_ps(&out->_11, scaled);
      result = out;
    }
  }
  _mm256_zeroupper();
  return result;
}

UT_AVX512 UtFloat16* Avx512Float32To16Array(UtFloat16* out, const float* in, unsigned n) {
  unsigned i = 0;
  for (; i + 32 <= n; i += 32) EncodeThirtyTwo(out + i, in + i);
  _mm256_zeroupper();
  if (i < n) Avx2Float32To16Array(out + i, in + i, n - i);
  return out;
}

#else

bool ProcessorHasAvx512() { return false; }

#endif
