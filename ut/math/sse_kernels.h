// The arithmetic the SSE and SSE2 forms share: matrix rows in registers, refined reciprocal and
// reciprocal square root estimates, four-wide transforms, the grouped array loop and the
// normalisation rule. Templates over a lane-broadcast policy: the SSE forms broadcast with
// SHUFPS, the SSE2 forms with the integer PSHUFD (which needs no copy of its source).
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ut_math.h"

namespace sse {

struct ShufpsBroadcast {
  template <int i>
  static __m128 Splat(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i));
  }
};

// 2^-46: squared lengths below it normalise to zeros.
inline constexpr float kNormalizeFloor = 1.42108547e-14f;

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

struct Rows {
  __m128 r[4];
};

// Matrices may sit at any 4-byte boundary: aligned loads only where the address allows them.
inline Rows LoadRows(const UtMatrix* m) {
  const float* f = &m->_11;
  Rows rows;
  if (Aligned16(f)) {
    rows.r[0] = _mm_load_ps(f);
    rows.r[1] = _mm_load_ps(f + 4);
    rows.r[2] = _mm_load_ps(f + 8);
    rows.r[3] = _mm_load_ps(f + 12);
  } else {
    rows.r[0] = _mm_loadu_ps(f);
    rows.r[1] = _mm_loadu_ps(f + 4);
    rows.r[2] = _mm_loadu_ps(f + 8);
    rows.r[3] = _mm_loadu_ps(f + 12);
  }
  return rows;
}

inline void StoreRows(UtMatrix* m, const Rows& rows) {
  float* f = &m->_11;
  _mm_storeu_ps(f, rows.r[0]);
  _mm_storeu_ps(f + 4, rows.r[1]);
  _mm_storeu_ps(f + 8, rows.r[2]);
  _mm_storeu_ps(f + 12, rows.r[3]);
}

// 1/x: the hardware estimate (12 bits) and one Newton-Raphson step, 2 r0 - x r0^2. Where the
// step has nothing to refine (x zero or infinite, the estimate infinite or zero) it would make
// NaN; the estimate itself is kept there.
inline __m128 Reciprocal(__m128 x) {
  const __m128 r0 = _mm_rcp_ps(x);
  const __m128 r = _mm_sub_ps(_mm_add_ps(r0, r0), _mm_mul_ps(x, _mm_mul_ps(r0, r0)));
  const __m128 bad = _mm_cmpunord_ps(r, r);
  return _mm_or_ps(_mm_andnot_ps(bad, r), _mm_and_ps(bad, r0));
}

inline float Reciprocal(float x) { return _mm_cvtss_f32(Reciprocal(_mm_set1_ps(x))); }

// 1/sqrt(x): the estimate and one step, 0.5 r0 (3 - x r0^2).
inline __m128 ReciprocalSqrt(__m128 x) {
  const __m128 r0 = _mm_rsqrt_ps(x);
  const __m128 t = _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(x, _mm_mul_ps(r0, r0)));
  return _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), r0), t);
}

inline float ReciprocalSqrt(float x) { return _mm_cvtss_f32(ReciprocalSqrt(_mm_set1_ps(x))); }

inline __m128 Load2(const float* f) { return _mm_setr_ps(f[0], f[1], 0.0f, 1.0f); }
inline __m128 Load3(const float* f) { return _mm_setr_ps(f[0], f[1], f[2], 1.0f); }
inline __m128 Load4(const float* f) { return _mm_loadu_ps(f); }

inline void Store2(float* f, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64*>(f), v); }
inline void Store3(float* f, __m128 v) {
  _mm_storel_pi(reinterpret_cast<__m64*>(f), v);
  _mm_store_ss(f + 2, _mm_movehl_ps(v, v));
}
inline void Store4(float* f, __m128 v) { _mm_storeu_ps(f, v); }

inline float Lane(__m128 v, int i) {
  alignas(16) float f[4];
  _mm_store_ps(f, v);
  return f[i];
}

template <class B>
struct Kernels {
  // v * m over `count` leading members of v; the members beyond contribute as w = 1 (row 4)
  // when `affine`, else nothing. Summed from the first row down, as the generic form does.
  template <int count, bool affine>
  static __m128 Transform(__m128 v, const Rows& m) {
    __m128 s = _mm_mul_ps(B::template Splat<0>(v), m.r[0]);
    s = _mm_add_ps(s, _mm_mul_ps(B::template Splat<1>(v), m.r[1]));
    if constexpr (count >= 3) s = _mm_add_ps(s, _mm_mul_ps(B::template Splat<2>(v), m.r[2]));
    if constexpr (count == 4) {
      s = _mm_add_ps(s, _mm_mul_ps(B::template Splat<3>(v), m.r[3]));
    } else if constexpr (affine) {
      s = _mm_add_ps(s, m.r[3]);
    }
    return s;
  }

  // The projective division: always, through the refined reciprocal of w.
  static __m128 DivideByW(__m128 t) { return _mm_mul_ps(t, Reciprocal(B::template Splat<3>(t))); }

  // Written out row by row: as a loop the compiler kept the rows in memory between steps.
  static void Multiply(Rows* out, const Rows& a, const Rows& b) {
    out->r[0] = Transform<4, false>(a.r[0], b);
    out->r[1] = Transform<4, false>(a.r[1], b);
    out->r[2] = Transform<4, false>(a.r[2], b);
    out->r[3] = Transform<4, false>(a.r[3], b);
  }

  // The squared length of the first `count` members, summed in order.
  template <int count>
  static float LengthSq(__m128 v) {
    const __m128 sq = _mm_mul_ps(v, v);
    __m128 s = _mm_add_ss(sq, B::template Splat<1>(sq));
    if constexpr (count >= 3) s = _mm_add_ss(s, B::template Splat<2>(sq));
    if constexpr (count == 4) s = _mm_add_ss(s, B::template Splat<3>(sq));
    return _mm_cvtss_f32(s);
  }

  // No near-1 shortcut: below 2^-46 zeros, otherwise v times the refined 1/sqrt.
  static __m128 Normalize(__m128 v, float lengthSq) {
    if (lengthSq < kNormalizeFloor) return _mm_setzero_ps();
    return _mm_mul_ps(v, ReciprocalSqrt(_mm_set1_ps(lengthSq)));
  }
};

// Strided array of n elements through `single` one at a time, or, above 12 elements, through
// `group` four at a time with the remainder one at a time. `group` gathers its four inputs
// before it scatters, so equal input and output transform in place.
template <typename Group, typename Single>
inline void ArrayLoop(unsigned char* dst, size_t outStride, const unsigned char* src,
                      size_t inStride, unsigned n, Group group, Single single) {
  unsigned i = 0;
  if (n > 12) {
    for (; i + 4 <= n; i += 4) group(dst + i * outStride, src + i * inStride);
  }
  for (; i < n; ++i) single(dst + i * outStride, src + i * inStride);
}

// Four elements of `inCount` floats gathered into members (X, Y, Z, W), the matrix's entries
// broadcast once per call, and the results written back element by element.
struct SplatMatrix {
  __m128 e[4][4];
  explicit SplatMatrix(const UtMatrix* m) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) e[i][j] = _mm_set1_ps(m->m[i][j]);
  }
};

// Column j of (X, Y, Z, W) * m over the first inCount members, with w = 1 added as row 4 when
// `affine`.
template <int inCount, bool affine>
inline __m128 GroupColumn(const __m128* in, const SplatMatrix& m, int j) {
  __m128 s = _mm_mul_ps(in[0], m.e[0][j]);
  s = _mm_add_ps(s, _mm_mul_ps(in[1], m.e[1][j]));
  if constexpr (inCount >= 3) s = _mm_add_ps(s, _mm_mul_ps(in[2], m.e[2][j]));
  if constexpr (inCount == 4) {
    s = _mm_add_ps(s, _mm_mul_ps(in[3], m.e[3][j]));
  } else if constexpr (affine) {
    s = _mm_add_ps(s, m.e[3][j]);
  }
  return s;
}

// One element of `count` floats at any byte address, into the low lanes (the rest zero).
template <int count>
inline __m128 LoadElement(const unsigned char* p) {
  if constexpr (count == 4) {
    return _mm_loadu_ps(reinterpret_cast<const float*>(p));
  } else {
    double low;
    std::memcpy(&low, p, sizeof low);
    const __m128 xy = _mm_castpd_ps(_mm_load_sd(&low));
    if constexpr (count == 2) return xy;
    float z;
    std::memcpy(&z, p + 8, sizeof z);
    return _mm_movelh_ps(xy, _mm_set_ss(z));
  }
}

template <int count>
inline void StoreElement(unsigned char* p, __m128 v) {
  if constexpr (count == 4) {
    _mm_storeu_ps(reinterpret_cast<float*>(p), v);
  } else {
    double low;
    _mm_store_sd(&low, _mm_castps_pd(v));
    std::memcpy(p, &low, sizeof low);
    if constexpr (count == 3) {
      const float z = _mm_cvtss_f32(_mm_movehl_ps(v, v));
      std::memcpy(p + 8, &z, sizeof z);
    }
  }
}

// Four strided elements of inCount floats as members (X, Y, Z, W): one load per element and a
// transpose. Only the element's own bytes are read.
template <int inCount>
inline void Gather(__m128* members, const unsigned char* src, size_t stride) {
  if constexpr (inCount == 2) {
    if (stride == 8) {
      // Packed 2D points: (x0 y0 x1 y1) and (x2 y2 x3 y3), split into even and odd lanes.
      const float* f = reinterpret_cast<const float*>(src);
      const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4);
      members[0] = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
      members[1] = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
      return;
    }
  }
  if constexpr (inCount == 3) {
    if (stride == 12) {
      // Packed points: three loads of (x0 y0 z0 x1), (y1 z1 x2 y2), (z2 x3 y3 z3), unshuffled
      // in five shuffles through (x2 y2 x3 y3) and (y0 z0 y1 z1).
      const float* f = reinterpret_cast<const float*>(src);
      const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
      const __m128 xy23 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 1, 3, 2));
      const __m128 yz01 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));
      members[0] = _mm_shuffle_ps(a, xy23, _MM_SHUFFLE(2, 0, 3, 0));
      members[1] = _mm_shuffle_ps(yz01, xy23, _MM_SHUFFLE(3, 1, 2, 0));
      members[2] = _mm_shuffle_ps(yz01, c, _MM_SHUFFLE(3, 0, 3, 1));
      return;
    }
  }
  __m128 e0 = LoadElement<inCount>(src), e1 = LoadElement<inCount>(src + stride);
  __m128 e2 = LoadElement<inCount>(src + 2 * stride), e3 = LoadElement<inCount>(src + 3 * stride);
  _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
  members[0] = e0;
  members[1] = e1;
  if constexpr (inCount >= 3) members[2] = e2;
  if constexpr (inCount == 4) members[3] = e3;
}

// The inverse: members back into four elements of outCount floats, each written whole.
template <int outCount>
inline void Scatter(unsigned char* dst, size_t stride, const __m128* members) {
  if constexpr (outCount == 2) {
    if (stride == 8) {
      float* f = reinterpret_cast<float*>(dst);
      _mm_storeu_ps(f, _mm_unpacklo_ps(members[0], members[1]));
      _mm_storeu_ps(f + 4, _mm_unpackhi_ps(members[0], members[1]));
      return;
    }
  }
  if constexpr (outCount == 3) {
    if (stride == 12) {
      // Packed points: the three interleaved vectors of Gather, stored whole, built in eight
      // shuffles from (x0 y0 x1 y1) and (x2 y2 x3 y3).
      const __m128 x = members[0], y = members[1], z = members[2];
      float* f = reinterpret_cast<float*>(dst);
      const __m128 xy01 = _mm_unpacklo_ps(x, y), xy23 = _mm_unpackhi_ps(x, y);
      const __m128 z0x1 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));     // z0 z0 x1 x1
      const __m128 a = _mm_shuffle_ps(xy01, z0x1, _MM_SHUFFLE(2, 0, 1, 0));  // x0 y0 z0 x1
      const __m128 y1z1 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(1, 1, 1, 1));     // y1 y1 z1 z1
      const __m128 b = _mm_shuffle_ps(y1z1, xy23, _MM_SHUFFLE(1, 0, 2, 0));  // y1 z1 x2 y2
      const __m128 zxy = _mm_shuffle_ps(z, xy23, _MM_SHUFFLE(3, 2, 3, 2));   // z2 z3 x3 y3
      const __m128 c = _mm_shuffle_ps(zxy, zxy, _MM_SHUFFLE(1, 3, 2, 0));    // z2 x3 y3 z3
      _mm_storeu_ps(f, a);
      _mm_storeu_ps(f + 4, b);
      _mm_storeu_ps(f + 8, c);
      return;
    }
  }
  __m128 e0 = members[0], e1 = members[1];
  __m128 e2 = outCount >= 3 ? members[2] : _mm_setzero_ps();
  __m128 e3 = outCount == 4 ? members[3] : _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
  StoreElement<outCount>(dst, e0);
  StoreElement<outCount>(dst + stride, e1);
  StoreElement<outCount>(dst + 2 * stride, e2);
  StoreElement<outCount>(dst + 3 * stride, e3);
}

// The cofactors of m as rows of the adjugate (the transposed cofactor matrix), and the
// determinant expanded along the first column, four cofactors per vector. With Ck the column
// (m2k, m1k, m4k, m3k) and Dxy the 2x2 determinants of columns x, y of rows 3-4 (twice) and rows
// 1-2 (twice), adjugate row 1 is +-(C2 D34 - C3 D24 + C4 D23), row 2 -+(C1 D34 - C3 D14 + C4 D13),
// row 3 +-(C1 D24 - C2 D14 + C4 D12) and row 4 -+(C1 D23 - C2 D13 + C3 D12): each cofactor is the
// generic form's, term for term.
struct Adjugate {
  __m128 rows[4];
  float det;
};

// Inlined into its callers: returned through memory it cost a quarter of the inverse's time.
[[gnu::always_inline]] inline Adjugate ComputeAdjugate(const UtMatrix& m) {
  const Rows r = LoadRows(&m);
  // The 2x2 determinants of rows a and b: (d12, d13, d14, d23) and (d24, d34, d24, d34).
  const auto pairs = [](__m128 a, __m128 b, __m128* low, __m128* high) {
    const __m128 aXXXY = _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 0, 0));
    const __m128 bYZWZ = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 2, 1));
    const __m128 aYZWZ = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 2, 1));
    const __m128 bXXXY = _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 0, 0, 0));
    *low = _mm_sub_ps(_mm_mul_ps(aXXXY, bYZWZ), _mm_mul_ps(aYZWZ, bXXXY));
    const __m128 aYZYZ = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 1, 2, 1));
    const __m128 bWWWW = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 aWWWW = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 bYZYZ = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 1, 2, 1));
    *high = _mm_sub_ps(_mm_mul_ps(aYZYZ, bWWWW), _mm_mul_ps(aWWWW, bYZYZ));
  };
  __m128 sLow, sHigh, tLow, tHigh;
  pairs(r.r[2], r.r[3], &sLow, &sHigh);
  pairs(r.r[0], r.r[1], &tLow, &tHigh);
  const __m128 d12 = _mm_shuffle_ps(sLow, tLow, _MM_SHUFFLE(0, 0, 0, 0));
  const __m128 d13 = _mm_shuffle_ps(sLow, tLow, _MM_SHUFFLE(1, 1, 1, 1));
  const __m128 d14 = _mm_shuffle_ps(sLow, tLow, _MM_SHUFFLE(2, 2, 2, 2));
  const __m128 d23 = _mm_shuffle_ps(sLow, tLow, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128 d24 = _mm_shuffle_ps(sHigh, tHigh, _MM_SHUFFLE(0, 0, 0, 0));
  const __m128 d34 = _mm_shuffle_ps(sHigh, tHigh, _MM_SHUFFLE(1, 1, 1, 1));
  __m128 c1 = r.r[1], c2 = r.r[0], c3 = r.r[3], c4 = r.r[2];
  _MM_TRANSPOSE4_PS(c1, c2, c3, c4);  // columns, lanes in the order rows 2, 1, 4, 3
  const __m128 plusMinus = _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f);
  const __m128 minusPlus = _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f);
  const auto three = [](__m128 a, __m128 da, __m128 b, __m128 db, __m128 c, __m128 dc) {
    return _mm_add_ps(_mm_sub_ps(_mm_mul_ps(a, da), _mm_mul_ps(b, db)), _mm_mul_ps(c, dc));
  };
  Adjugate adj;
  adj.rows[0] = _mm_xor_ps(three(c2, d34, c3, d24, c4, d23), plusMinus);
  adj.rows[1] = _mm_xor_ps(three(c1, d34, c3, d14, c4, d13), minusPlus);
  adj.rows[2] = _mm_xor_ps(three(c1, d24, c2, d14, c4, d12), plusMinus);
  adj.rows[3] = _mm_xor_ps(three(c1, d23, c2, d13, c3, d12), minusPlus);
  // det = m11 c11 + m21 c21 + m31 c31 + m41 c41, summed in that order; the first column is c1
  // with its pairs of lanes swapped.
  const __m128 p = _mm_mul_ps(_mm_shuffle_ps(c1, c1, _MM_SHUFFLE(2, 3, 0, 1)), adj.rows[0]);
  __m128 sum = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
  sum = _mm_add_ss(sum, _mm_movehl_ps(p, p));
  sum = _mm_add_ss(sum, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)));
  adj.det = _mm_cvtss_f32(sum);
  return adj;
}

}  // namespace sse
