// The AVX2 forms. Only the functions defined here are compiled for AVX2 (by target attribute,
// not by flags for the whole file), so nothing this file shares with the rest of the library
// through headers is ever built for AVX2 out of line, where another caller could pick it up.
// The arithmetic is that of the replaced forms, lane for lane.
#include "variants_avx2.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "float16_generic.h"
#include "variants_sse2.h"
#include "win32/win32.h"

#if defined(__x86_64__) || defined(__i386__)

namespace {

constexpr uint32_t kLeaf1EcxOsxsave = 1u << 27;
constexpr uint32_t kLeaf1EcxAvx = 1u << 28;
constexpr uint32_t kLeaf7EbxAvx2 = 1u << 5;
constexpr uint64_t kXcr0SseAndAvxState = 0x6;

uint64_t ReadXcr0() {
  uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (uint64_t{high} << 32) | low;
}

#define UT_AVX2 __attribute__((target("avx2"), flatten))

// ----- half precision ---------------------------------------------------------------------------

// The generic encoder's steps (float16_generic.cpp) on eight lanes: the magnitude's rounded
// pattern, 0x8000 or more where it saturates. Written to spare the vector shifter, which is what
// limits this loop: a maximum for the choice of path, a comparison for the rounding bit.
UT_AVX2 inline __m256i EncodeMagnitudes(__m256i b) {
  const __m256i a = _mm256_and_si256(b, _mm256_set1_epi32(0x7FFFFFFF));
  const __m256i rebiased = _mm256_sub_epi32(a, _mm256_set1_epi32(0x38000000));
  // The denormal path's value, with magnitudes from 2^-14 up (and NaNs, which the minimum
  // replaces by its second operand) taken as 2^-14, which gives 2^23: at most the re-biased
  // pattern of every normal result. Below 2^-14 it exceeds the re-biased pattern (a signed
  // number, negative below 2^-15), so the larger of the two is the generic encoder's choice.
  const __m256 clamped =
      _mm256_min_ps(_mm256_castsi256_ps(a), _mm256_set1_ps(6.103515625e-5f));  // 2^-14
  const __m256i denormal =
      _mm256_cvttps_epi32(_mm256_mul_ps(clamped, _mm256_set1_ps(137438953472.0f)));  // 2^37
  const __m256i v = _mm256_max_epi32(denormal, rebiased);
  // Round to nearest, ties to even: add 0xFFF, and one more where the lowest kept bit is set
  // (the comparison gives -1 there).
  const __m256i keptOdd = _mm256_cmpeq_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0x2000)),
                                             _mm256_set1_epi32(0x2000));
  return _mm256_srli_epi32(_mm256_sub_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(0xFFF)), keptOdd),
                           13);
}

// Sixteen values: the signed saturating pack caps the magnitudes at 0x7FFF; packing the floats'
// bits themselves keeps each one's sign in bit 15 (a negative number packs to a negative one, a
// positive to a positive). The pack works within 128-bit halves, so the 64-bit quarters are put
// back in order once.
UT_AVX2 inline void EncodeSixteen(UtFloat16* out, const float* in) {
  const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8));
  const __m256i magnitude = _mm256_packs_epi32(EncodeMagnitudes(b0), EncodeMagnitudes(b1));
  const __m256i sign = _mm256_and_si256(_mm256_packs_epi32(b0, b1),
                                        _mm256_set1_epi16(static_cast<short>(0x8000)));
  const __m256i words = _mm256_permute4x64_epi64(_mm256_or_si256(magnitude, sign),
                                                 _MM_SHUFFLE(3, 1, 2, 0));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words);
}

// Eight halves, without a branch: normal halves by re-biasing the exponent (an integer
// addition), zero-exponent halves as their mantissa times 2^-24 (exact, and neither operand nor
// result is a float denormal); the sign ORed back.
UT_AVX2 inline void DecodeEight(float* out, const UtFloat16* in) {
  const __m256i h =
      _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  const __m256i magnitude = _mm256_and_si256(h, _mm256_set1_epi32(0x7FFF));
  const __m256i normal =
      _mm256_add_epi32(_mm256_slli_epi32(magnitude, 13), _mm256_set1_epi32(112 << 23));
  const __m256 small = _mm256_mul_ps(_mm256_cvtepi32_ps(magnitude),
                                     _mm256_set1_ps(5.9604644775390625e-8f));  // 2^-24
  const __m256i zeroExponent = _mm256_cmpgt_epi32(_mm256_set1_epi32(0x400), magnitude);
  const __m256 v =
      _mm256_blendv_ps(_mm256_castsi256_ps(normal), small, _mm256_castsi256_ps(zeroExponent));
  const __m256i sign =
      _mm256_and_si256(_mm256_slli_epi32(h, 16), _mm256_set1_epi32(static_cast<int>(0x80000000u)));
  _mm256_storeu_ps(out, _mm256_or_ps(v, _mm256_castsi256_ps(sign)));
}

// ----- packed 3D points ---------------------------------------------------------------------------

// Eight packed points (x y z) as members X, Y, Z: points 0-3 in the low 128-bit halves and 4-7 in
// the high ones, each half unshuffled as Gather<3> does (sse_kernels.h).
UT_AVX2 inline void GatherEight(__m256* x, __m256* y, __m256* z, const float* f) {
  const __m256 a = _mm256_loadu2_m128(f + 12, f);
  const __m256 b = _mm256_loadu2_m128(f + 16, f + 4);
  const __m256 c = _mm256_loadu2_m128(f + 20, f + 8);
  const __m256 xy23 = _mm256_shuffle_ps(b, c, _MM_SHUFFLE(2, 1, 3, 2));
  const __m256 yz01 = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));
  *x = _mm256_shuffle_ps(a, xy23, _MM_SHUFFLE(2, 0, 3, 0));
  *y = _mm256_shuffle_ps(yz01, xy23, _MM_SHUFFLE(3, 1, 2, 0));
  *z = _mm256_shuffle_ps(yz01, c, _MM_SHUFFLE(3, 0, 3, 1));
}

// The inverse, as Scatter<3> builds it in each half.
UT_AVX2 inline void ScatterEight(float* f, __m256 x, __m256 y, __m256 z) {
  const __m256 xy01 = _mm256_unpacklo_ps(x, y), xy23 = _mm256_unpackhi_ps(x, y);
  const __m256 z0x1 = _mm256_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));
  const __m256 a = _mm256_shuffle_ps(xy01, z0x1, _MM_SHUFFLE(2, 0, 1, 0));
  const __m256 y1z1 = _mm256_shuffle_ps(y, z, _MM_SHUFFLE(1, 1, 1, 1));
  const __m256 b = _mm256_shuffle_ps(y1z1, xy23, _MM_SHUFFLE(1, 0, 2, 0));
  const __m256 zxy = _mm256_shuffle_ps(z, xy23, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 c = _mm256_shuffle_ps(zxy, zxy, _MM_SHUFFLE(1, 3, 2, 0));
  _mm256_storeu2_m128(f + 12, f, a);
  _mm256_storeu2_m128(f + 16, f + 4, b);
  _mm256_storeu2_m128(f + 20, f + 8, c);
}

// 1/x as sse::Reciprocal: the estimate, one Newton-Raphson step, the estimate kept where the
// step gives NaN.
UT_AVX2 inline __m256 Reciprocal8(__m256 x) {
  const __m256 r0 = _mm256_rcp_ps(x);
  const __m256 r =
      _mm256_sub_ps(_mm256_add_ps(r0, r0), _mm256_mul_ps(x, _mm256_mul_ps(r0, r0)));
  return _mm256_blendv_ps(r, r0, _mm256_cmp_ps(r, r, _CMP_UNORD_Q));
}

// Rows i and i+1 of a product: each lane of r broadcast within its half, times m2's rows
// (repeated in both halves), summed from the first row down as Kernels::Transform does.
UT_AVX2 inline __m256 TwoRows(__m256 r, __m256 b0, __m256 b1, __m256 b2, __m256 b3) {
  __m256 s = _mm256_mul_ps(_mm256_permute_ps(r, 0x00), b0);
  s = _mm256_add_ps(s, _mm256_mul_ps(_mm256_permute_ps(r, 0x55), b1));
  s = _mm256_add_ps(s, _mm256_mul_ps(_mm256_permute_ps(r, 0xAA), b2));
  return _mm256_add_ps(s, _mm256_mul_ps(_mm256_permute_ps(r, 0xFF), b3));
}

struct SplatMatrix8 {
  __m256 e[4][4];
  UT_AVX2 explicit SplatMatrix8(const UtMatrix* m) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) e[i][j] = _mm256_set1_ps(m->m[i][j]);
  }
};

// Column j of (X, Y, Z, 1) * m, in GroupColumn's order.
UT_AVX2 inline __m256 Column(const SplatMatrix8& m, __m256 x, __m256 y, __m256 z, int j) {
  __m256 s = _mm256_mul_ps(x, m.e[0][j]);
  s = _mm256_add_ps(s, _mm256_mul_ps(y, m.e[1][j]));
  s = _mm256_add_ps(s, _mm256_mul_ps(z, m.e[2][j]));
  return _mm256_add_ps(s, m.e[3][j]);
}

// The 64-bit quarters of v in the order `order` gives.
template <int order>
UT_AVX2 inline __m256 Quarters(__m256 v) {
  return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), order));
}

// (x dx - y dy) + z dz, the cofactor's three terms in the SSE form's order.
UT_AVX2 inline __m256 Three(__m256 x, __m256 dx, __m256 y, __m256 dy, __m256 z, __m256 dz) {
  return _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(x, dx), _mm256_mul_ps(y, dy)),
                       _mm256_mul_ps(z, dz));
}

}  // namespace

bool ProcessorHasAvx2() {
  if (win32::Cpuid(0).eax < 7) return false;
  const uint32_t ecx = win32::Cpuid(1).ecx;
  if ((ecx & kLeaf1EcxOsxsave) == 0 || (ecx & kLeaf1EcxAvx) == 0) return false;
  if ((win32::Cpuid(7, 0).ebx & kLeaf7EbxAvx2) == 0) return false;
  return (ReadXcr0() & kXcr0SseAndAvxState) == kXcr0SseAndAvxState;
}

// Two result rows a step: rows i and i+1 of m1 side by side, each lane broadcast within its half
// against m2's rows repeated in both halves; summed from the first row down as Transform does.
UT_AVX2 UtMatrix* Avx2MatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  const float* a = &m1->_11;
  const float* b = &m2->_11;
  const __m256 b0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b));
  const __m256 b1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 4));
  const __m256 b2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 8));
  const __m256 b3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 12));
  // Both operands are read before the first store, so out may be either.
  const __m256 r01 = TwoRows(_mm256_loadu_ps(a), b0, b1, b2, b3);
  const __m256 r23 = TwoRows(_mm256_loadu_ps(a + 8), b0, b1, b2, b3);
  _mm256_storeu_ps(&out->_11, r01);
  _mm256_storeu_ps(&out->_31, r23);
  return out;
}

// The SSE inverse's cofactors (sse::ComputeAdjugate), two adjugate rows a step. With rows r0-r3
// of m, the 2x2 determinants of rows 3-4 (s) and of rows 1-2 (t) come out of one product of
// (r2|r0) and (r3|r1); the columns C1-C4 (lanes in the order rows 2, 1, 4, 3) out of a transpose
// done in both halves at once. Every cofactor, the determinant and the scaling are the SSE
// form's operations on the same operands, in the same order, and so are its refusals. Steps
// that cross the halves are few: they have one execution port where the others have two.
UT_AVX2 UtMatrix* Avx2MatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m) {
  const float* f = &m->_11;
  const __m256 row0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(f));
  const __m256 row1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(f + 4));
  const __m256 row2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(f + 8));
  const __m256 row3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(f + 12));
  const __m256 a = _mm256_blend_ps(row2, row0, 0xF0);  // row2 | row0
  const __m256 b = _mm256_blend_ps(row3, row1, 0xF0);  // row3 | row1

  // (d12 d13 d14 d23) and (d24 d34 d24 d34), for s in the low half and t in the high half.
  const __m256 low =
      _mm256_sub_ps(_mm256_mul_ps(_mm256_permute_ps(a, _MM_SHUFFLE(1, 0, 0, 0)),
                                  _mm256_permute_ps(b, _MM_SHUFFLE(2, 3, 2, 1))),
                    _mm256_mul_ps(_mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 2, 1)),
                                  _mm256_permute_ps(b, _MM_SHUFFLE(1, 0, 0, 0))));
  const __m256 high =
      _mm256_sub_ps(_mm256_mul_ps(_mm256_permute_ps(a, _MM_SHUFFLE(2, 1, 2, 1)),
                                  _mm256_permute_ps(b, _MM_SHUFFLE(3, 3, 3, 3))),
                    _mm256_mul_ps(_mm256_permute_ps(a, _MM_SHUFFLE(3, 3, 3, 3)),
                                  _mm256_permute_ps(b, _MM_SHUFFLE(2, 1, 2, 1))));
  // Each Dxy as (sxy sxy txy txy), two to a register: the s and t quarters side by side in both
  // orders, then spread within the halves and blended.
  const __m256 low1 = Quarters<_MM_SHUFFLE(3, 1, 2, 0)>(low);   // s12 s13 t12 t13 | s14 s23 t14 t23
  const __m256 low2 = Quarters<_MM_SHUFFLE(2, 0, 3, 1)>(low);   // s14 s23 t14 t23 | s12 s13 t12 t13
  const __m256 high1 = Quarters<_MM_SHUFFLE(3, 1, 2, 0)>(high);  // s24 s34 t24 t34 (twice)
  const __m256 d12d14 = _mm256_permute_ps(low1, _MM_SHUFFLE(2, 2, 0, 0));
  const __m256 d13d23 = _mm256_permute_ps(low1, _MM_SHUFFLE(3, 3, 1, 1));
  const __m256 d14d12 = _mm256_permute_ps(low2, _MM_SHUFFLE(2, 2, 0, 0));
  const __m256 d23d13 = _mm256_permute_ps(low2, _MM_SHUFFLE(3, 3, 1, 1));
  const __m256 d24d24 = _mm256_permute_ps(high1, _MM_SHUFFLE(2, 2, 0, 0));
  const __m256 d34d34 = _mm256_permute_ps(high1, _MM_SHUFFLE(3, 3, 1, 1));
  const __m256 d24d14 = _mm256_blend_ps(d24d24, d12d14, 0xF0);
  const __m256 d24d23 = _mm256_blend_ps(d24d24, d13d23, 0xF0);
  const __m256 d14d13 = _mm256_blend_ps(d14d12, d23d13, 0xF0);
  const __m256 d12d12 = _mm256_blend_ps(d12d14, d14d12, 0xF0);

  // The transpose's interleaved rows (row1 row0) and (row3 row2) in both halves, then each column
  // repeated in both halves, and the two pairs of different columns blended.
  const __m256 t0 = _mm256_unpacklo_ps(row1, row0), t1 = _mm256_unpackhi_ps(row1, row0);
  const __m256 t2 = _mm256_unpacklo_ps(row3, row2), t3 = _mm256_unpackhi_ps(row3, row2);
  const __m256 c1c1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 c2c2 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 c3c3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 c4c4 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 c2c1 = _mm256_blend_ps(c2c2, c1c1, 0xF0);
  const __m256 c4c3 = _mm256_blend_ps(c4c4, c3c3, 0xF0);

  const __m256 signs = _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, -0.0f, 0.0f, -0.0f, 0.0f);
  const __m256 rows01 =
      _mm256_xor_ps(Three(c2c1, d34d34, c3c3, d24d14, c4c4, d23d13), signs);
  const __m256 rows23 =
      _mm256_xor_ps(Three(c1c1, d24d23, c2c2, d14d13, c4c3, d12d12), signs);

  // det = m11 c11 + m21 c21 + m31 c31 + m41 c41, summed in that order.
  const __m128 c1 = _mm256_castps256_ps128(c1c1);
  const __m128 p = _mm_mul_ps(_mm_shuffle_ps(c1, c1, _MM_SHUFFLE(2, 3, 0, 1)),
                              _mm256_castps256_ps128(rows01));
  __m128 sum = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
  sum = _mm_add_ss(sum, _mm_movehl_ps(p, p));
  sum = _mm_add_ss(sum, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)));
  const float det = _mm_cvtss_f32(sum);

  if (!(std::fabs(det) > 0.0f)) return nullptr;  // zero or NaN: nothing stored
  if (determinant) *determinant = det;
  // sse::Reciprocal on lane 0 (the other lanes are not used).
  const __m128 r0 = _mm_rcp_ss(sum);
  __m128 inv = _mm_sub_ss(_mm_add_ss(r0, r0), _mm_mul_ss(sum, _mm_mul_ss(r0, r0)));
  // One test for the usual case, a finite nonzero result; the NaN fix-up, the exact reciprocal
  // and the refusal of a non-finite one only where it fails, off the path of the data.
  const uint32_t magnitude = uint32_t(_mm_cvtsi128_si32(_mm_castps_si128(inv))) & 0x7FFFFFFFu;
  if (magnitude - 1u >= 0x7F7FFFFFu) [[unlikely]] {
    if (std::isnan(_mm_cvtss_f32(inv))) inv = r0;
    if (_mm_cvtss_f32(inv) == 0.0f) inv = _mm_set_ss(1.0f / det);  // the estimate gives 0 above 2^126
    if (!std::isfinite(_mm_cvtss_f32(inv))) return nullptr;
  }
  const __m256 r = _mm256_broadcastss_ps(inv);
  _mm256_storeu_ps(&out->_11, _mm256_mul_ps(rows01, r));
  _mm256_storeu_ps(&out->_31, _mm256_mul_ps(rows23, r));
  return out;
}

UT_AVX2 UtFloat16* Avx2Float32To16Array(UtFloat16* out, const float* in, unsigned n) {
  unsigned i = 0;
  for (; i + 16 <= n; i += 16) EncodeSixteen(out + i, in + i);
  if (i < n) GenericFloat32To16Array(out + i, in + i, n - i);
  return out;
}

UT_AVX2 float* Avx2Float16To32Array(float* out, const UtFloat16* in, unsigned n) {
  unsigned i = 0;
  for (; i + 16 <= n; i += 16) {
    DecodeEight(out + i, in + i);
    DecodeEight(out + i + 8, in + i + 8);
  }
  for (; i + 8 <= n; i += 8) DecodeEight(out + i, in + i);
  if (i < n) GenericFloat16To32Array(out + i, in + i, n - i);
  return out;
}

// Packed points above the grouping threshold go eight a step against the matrix broadcast once;
// other strides, short arrays and the last few points take the SSE2 form, which computes every
// point the same way.
UT_AVX2 UtVector3* Avx2Vec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                               UINT vStride, const UtMatrix* m, UINT n) {
  if (n <= 12 || outStride != sizeof(UtVector3) || vStride != sizeof(UtVector3))
    return Sse2Vec3TransformCoordArray(out, outStride, v, vStride, m, n);
  const SplatMatrix8 e(m);
  const float* src = &v->x;
  float* dst = &out->x;
  UINT i = 0;
  for (; i + 8 <= n; i += 8, src += 24, dst += 24) {
    __m256 x, y, z;
    GatherEight(&x, &y, &z, src);
    const __m256 w = Reciprocal8(Column(e, x, y, z, 3));
    const __m256 rx = _mm256_mul_ps(Column(e, x, y, z, 0), w);
    const __m256 ry = _mm256_mul_ps(Column(e, x, y, z, 1), w);
    const __m256 rz = _mm256_mul_ps(Column(e, x, y, z, 2), w);
    ScatterEight(dst, rx, ry, rz);
  }
  if (i < n)
    Sse2Vec3TransformCoordArray(out + i, outStride, v + i, vStride, m, n - i);
  return out;
}

#else

bool ProcessorHasAvx2() { return false; }

#endif
