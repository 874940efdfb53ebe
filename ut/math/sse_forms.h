// The SSE and SSE2 forms of the dispatched routines, written once over the lane-broadcast
// policy B and the sine-cosine policy of the family (see sse_kernels.h). variants_sse.cpp and
// variants_sse2.cpp instantiate them.
#pragma once

#include <cstring>

#include "float16_generic.h"
#include "spline_weights.h"
#include "sse_kernels.h"

namespace sse {

// 2^-63: quaternions whose squared length is not above it have no usable inverse.
inline constexpr float kInverseFloor = 1.08420217e-19f;

// Four sines and cosines at once: q = x 2/pi rounded to the nearest integer (by adding and
// subtracting 2^23 with x's sign), x reduced by q pi/2 taken in four parts, the single-precision
// minimax polynomials on [-pi/4, pi/4], then exchanged and negated by the low two bits of q.
// B::Quadrants gives the masks (swap where bit 0 is set, negate the sine where bit 1 is, negate
// the cosine where bit 0 and bit 1 differ).
template <class B>
inline void SinCos4(__m128 x, __m128* sine, __m128* cosine) {
  const __m128 signBit = _mm_set1_ps(-0.0f);
  const __m128 y = _mm_mul_ps(x, _mm_set1_ps(0.63662f));
  const __m128 magic = _mm_or_ps(_mm_set1_ps(8388608.0f), _mm_and_ps(y, signBit));
  const __m128 q = _mm_sub_ps(_mm_add_ps(y, magic), magic);
  __m128 r = _mm_sub_ps(x, _mm_mul_ps(q, _mm_set1_ps(1.5703125f)));
  r = _mm_sub_ps(r, _mm_mul_ps(q, _mm_set1_ps(4.83751e-4f)));
  r = _mm_sub_ps(r, _mm_mul_ps(q, _mm_set1_ps(7.54953e-8f)));
  r = _mm_sub_ps(r, _mm_mul_ps(q, _mm_set1_ps(2.56334e-12f)));
  const __m128 z = _mm_mul_ps(r, r);
  __m128 ps =
      _mm_add_ps(_mm_set1_ps(8.3321608736e-3f), _mm_mul_ps(z, _mm_set1_ps(-1.9515295891e-4f)));
  ps = _mm_add_ps(_mm_set1_ps(-1.6666654611e-1f), _mm_mul_ps(z, ps));
  const __m128 s = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(r, z), ps));
  __m128 pc = _mm_add_ps(_mm_set1_ps(-1.388731625493765e-3f),
                         _mm_mul_ps(z, _mm_set1_ps(2.443315711809948e-5f)));
  pc = _mm_add_ps(_mm_set1_ps(4.166664568298827e-2f), _mm_mul_ps(z, pc));
  pc = _mm_add_ps(_mm_set1_ps(-0.5f), _mm_mul_ps(z, pc));
  const __m128 c = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(z, pc));
  __m128 swap, negS, negC;
  B::Quadrants(q, &swap, &negS, &negC);
  const __m128 s2 = _mm_or_ps(_mm_and_ps(swap, c), _mm_andnot_ps(swap, s));
  const __m128 c2 = _mm_or_ps(_mm_and_ps(swap, s), _mm_andnot_ps(swap, c));
  *sine = _mm_xor_ps(s2, _mm_and_ps(negS, signBit));
  *cosine = _mm_xor_ps(c2, _mm_and_ps(negC, signBit));
}

template <class B>
struct Forms {
  using K = Kernels<B>;

  // Single elements.

  static UtVector4* Vec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m) {
    Store4(&out->x, K::template Transform<2, true>(Load2(&v->x), LoadRows(m)));
    return out;
  }
  static UtVector4* Vec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m) {
    Store4(&out->x, K::template Transform<3, true>(Load3(&v->x), LoadRows(m)));
    return out;
  }
  static UtVector4* Vec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m) {
    Store4(&out->x, K::template Transform<4, false>(Load4(&v->x), LoadRows(m)));
    return out;
  }
  static UtPlane* PlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m) {
    Store4(&out->a, K::template Transform<4, false>(Load4(&p->a), LoadRows(m)));
    return out;
  }
  static UtVector2* Vec2TransformCoord(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
    Store2(&out->x, K::DivideByW(K::template Transform<2, true>(Load2(&v->x), LoadRows(m))));
    return out;
  }
  static UtVector3* Vec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
    Store3(&out->x, K::DivideByW(K::template Transform<3, true>(Load3(&v->x), LoadRows(m))));
    return out;
  }
  static UtVector2* Vec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
    Store2(&out->x, K::template Transform<2, false>(Load2(&v->x), LoadRows(m)));
    return out;
  }
  static UtVector3* Vec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
    Store3(&out->x, K::template Transform<3, false>(Load3(&v->x), LoadRows(m)));
    return out;
  }

  // Matrices. Both operands are in registers before the first store, so out may be either.

  static UtMatrix* MatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
    Rows r;
    K::Multiply(&r, LoadRows(m1), LoadRows(m2));
    StoreRows(out, r);
    return out;
  }
  static UtMatrix* MatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
    Rows r;
    K::Multiply(&r, LoadRows(m1), LoadRows(m2));
    _MM_TRANSPOSE4_PS(r.r[0], r.r[1], r.r[2], r.r[3]);
    StoreRows(out, r);
    return out;
  }
  static float MatrixDeterminant(const UtMatrix* m) { return ComputeAdjugate(*m).det; }

  // A zero or NaN determinant returns null at once, storing nothing. Otherwise the determinant
  // is stored when asked for, and a reciprocal that is not finite (a determinant too small to
  // invert) also returns null, leaving out alone.
  static UtMatrix* MatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m) {
    const Adjugate a = ComputeAdjugate(*m);
    if (!(std::fabs(a.det) > 0.0f)) return nullptr;  // zero or NaN
    if (determinant) *determinant = a.det;
    float inv = Reciprocal(a.det);
    // The estimate gives 0 above 2^126 where the exact reciprocal is still a denormal.
    if (inv == 0.0f) inv = 1.0f / a.det;
    if (!std::isfinite(inv)) return nullptr;
    const __m128 r = _mm_set1_ps(inv);
    Rows rows;
    rows.r[0] = _mm_mul_ps(a.rows[0], r);
    rows.r[1] = _mm_mul_ps(a.rows[1], r);
    rows.r[2] = _mm_mul_ps(a.rows[2], r);
    rows.r[3] = _mm_mul_ps(a.rows[3], r);
    StoreRows(out, rows);
    return out;
  }

  // Normalisation: zeros below 2^-46, else the refined reciprocal square root; no shortcut.

  static UtVector3* Vec3Normalize(UtVector3* out, const UtVector3* v) {
    const __m128 x = Load3(&v->x);
    Store3(&out->x, K::Normalize(x, K::template LengthSq<3>(x)));
    return out;
  }
  static UtVector4* Vec4Normalize(UtVector4* out, const UtVector4* v) {
    const __m128 x = Load4(&v->x);
    Store4(&out->x, K::Normalize(x, K::template LengthSq<4>(x)));
    return out;
  }
  static UtQuaternion* QuaternionNormalize(UtQuaternion* out, const UtQuaternion* q) {
    const __m128 x = Load4(&q->x);
    Store4(&out->x, K::Normalize(x, K::template LengthSq<4>(x)));
    return out;
  }
  static UtPlane* PlaneNormalize(UtPlane* out, const UtPlane* p) {
    const __m128 x = Load4(&p->a);
    Store4(&out->a, K::Normalize(x, K::template LengthSq<3>(x)));
    return out;
  }
  static UtPlane* PlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                                  const UtVector3* p3) {
    const UtVector3 e1 = *p1 - *p2, e2 = *p1 - *p3;
    UtVector3 n;
    UtVec3Cross(&n, &e1, &e2);
    Vec3Normalize(&n, &n);
    *out = UtPlane(n.x, n.y, n.z, -UtVec3Dot(&n, p1));
    return out;
  }

  static UtVector3* PlaneIntersectLine(UtVector3* out, const UtPlane* plane, const UtVector3* p1,
                                       const UtVector3* p2) {
    const UtVector3 n(plane->a, plane->b, plane->c);
    const float d1 = UtVec3Dot(&n, p1);
    const float num = d1 + plane->d;
    const float den = d1 - UtVec3Dot(&n, p2);
    if (den == 0.0f) return nullptr;
    const float t = num * Reciprocal(den);
    if (!std::isfinite(t)) return nullptr;
    const __m128 a = Load3(&p1->x), b = Load3(&p2->x);
    Store3(&out->x, _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(t))));
    return out;
  }

  static UtVector4* Vec4Cross(UtVector4* out, const UtVector4* u, const UtVector4* v,
                              const UtVector4* w) {
    // The six 2x2 minors of v and w, four of them in one vector product.
    const __m128 vv = Load4(&v->x), ww = Load4(&w->x);
    const __m128 vA = _mm_shuffle_ps(vv, vv, _MM_SHUFFLE(1, 0, 0, 0));  // x x x y
    const __m128 wA = _mm_shuffle_ps(ww, ww, _MM_SHUFFLE(2, 3, 2, 1));  // y z w z
    const __m128 vB = _mm_shuffle_ps(vv, vv, _MM_SHUFFLE(2, 3, 2, 1));
    const __m128 wB = _mm_shuffle_ps(ww, ww, _MM_SHUFFLE(1, 0, 0, 0));
    const __m128 abcd = _mm_sub_ps(_mm_mul_ps(vA, wA), _mm_mul_ps(vB, wB));
    const float a = Lane(abcd, 0), b = Lane(abcd, 1), c = Lane(abcd, 2), d = Lane(abcd, 3);
    const float e = v->y * w->w - v->w * w->y, f = v->z * w->w - v->w * w->z;
    *out = UtVector4(f * u->y - e * u->z + d * u->w, -f * u->x + c * u->z - b * u->w,
                     e * u->x - c * u->y + a * u->w, -d * u->x + b * u->y - a * u->z);
    return out;
  }

  // Quaternions.

  static UtQuaternion* QuaternionMultiply(UtQuaternion* out, const UtQuaternion* q1,
                                          const UtQuaternion* q2) {
    // q2 * q1 as four broadcast products of shuffled, sign-flipped copies of q1.
    const __m128 a = Load4(&q1->x), b = Load4(&q2->x);
    const __m128 t1 = _mm_xor_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 1, 2, 3)),
                                 _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f));
    const __m128 t2 = _mm_xor_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 3, 2)),
                                 _mm_setr_ps(0.0f, 0.0f, -0.0f, -0.0f));
    const __m128 t3 = _mm_xor_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)),
                                 _mm_setr_ps(-0.0f, 0.0f, 0.0f, -0.0f));
    __m128 r = _mm_mul_ps(B::template Splat<3>(b), a);
    r = _mm_add_ps(r, _mm_mul_ps(B::template Splat<0>(b), t1));
    r = _mm_add_ps(r, _mm_mul_ps(B::template Splat<1>(b), t2));
    r = _mm_add_ps(r, _mm_mul_ps(B::template Splat<2>(b), t3));
    Store4(&out->x, r);
    return out;
  }

  static UtQuaternion* QuaternionInverse(UtQuaternion* out, const UtQuaternion* q) {
    const __m128 x = Load4(&q->x);
    const float n = K::template LengthSq<4>(x);
    if (!(n > kInverseFloor)) {
      Store4(&out->x, _mm_setzero_ps());
      return out;
    }
    const __m128 conj = _mm_xor_ps(x, _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f));
    Store4(&out->x, _mm_mul_ps(conj, _mm_set1_ps(Reciprocal(n))));
    return out;
  }

  static UtQuaternion* QuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m) {
    const auto root = [](float x) { return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x))); };
    const float trace = m->_22 + m->_11 + m->_33;
    if (trace > 0.0f) {
      const float w = root(trace + 1.0f) * 0.5f;
      const float f = 0.25f * Reciprocal(w);
      *out = UtQuaternion((m->_23 - m->_32) * f, (m->_31 - m->_13) * f, (m->_12 - m->_21) * f, w);
      return out;
    }
    const float e[3] = {m->_11 - m->_22 - m->_33, m->_22 - m->_11 - m->_33,
                        m->_33 - (m->_22 + m->_11)};
    int i = e[0] < e[1] ? 1 : 0;
    if (e[i] < e[2]) i = 2;
    static constexpr int kNext[3] = {1, 2, 0};
    const int j = kNext[i], k = kNext[j];
    float q[3];
    q[i] = root(e[i] + 1.0f) * 0.5f;
    const float f = 0.25f * Reciprocal(q[i]);
    q[j] = (m->m[j][i] + m->m[i][j]) * f;
    q[k] = (m->m[k][i] + m->m[i][k]) * f;
    const float w = (m->m[j][k] - m->m[k][j]) * f;
    *out = UtQuaternion(q[0], q[1], q[2], w);
    return out;
  }

  static UtQuaternion* QuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                                      float roll) {
    __m128 s4, c4;
    SinCos4<B>(_mm_mul_ps(_mm_setr_ps(yaw, pitch, roll, 0.0f), _mm_set1_ps(0.5f)), &s4, &c4);
    const float sy = Lane(s4, 0), sp = Lane(s4, 1), sr = Lane(s4, 2);
    const float cy = Lane(c4, 0), cp = Lane(c4, 1), cr = Lane(c4, 2);
    *out = UtQuaternion(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr,
                        cy * cp * sr - sy * sp * cr, cy * cp * cr + sy * sp * sr);
    return out;
  }

  // Shadow and reflection matrices over the plane normalised by this family's rule.

  static UtMatrix* MatrixShadow(UtMatrix* out, const UtVector4* light, const UtPlane* plane) {
    UtPlane p;
    PlaneNormalize(&p, plane);
    const __m128 pv = Load4(&p.a), l = Load4(&light->x);
    const __m128 pl = _mm_mul_ps(pv, l);
    const float dot = ((Lane(pl, 0) + Lane(pl, 1)) + Lane(pl, 2)) + Lane(pl, 3);
    const float pi[4] = {p.a, p.b, p.c, p.d};
    Rows r;
    for (int i = 0; i < 4; ++i) {
      alignas(16) float diag[4] = {0, 0, 0, 0};
      diag[i] = dot;
      r.r[i] = _mm_sub_ps(_mm_load_ps(diag), _mm_mul_ps(_mm_set1_ps(pi[i]), l));
    }
    StoreRows(out, r);
    return out;
  }

  static UtMatrix* MatrixReflect(UtMatrix* out, const UtPlane* plane) {
    UtPlane p;
    PlaneNormalize(&p, plane);
    const __m128 n = _mm_setr_ps(p.a, p.b, p.c, 0.0f);
    const float pi[4] = {p.a, p.b, p.c, p.d};
    Rows r;
    for (int i = 0; i < 4; ++i) {
      alignas(16) float unit[4] = {0, 0, 0, 0};
      unit[i] = 1.0f;
      const __m128 twoP = _mm_mul_ps(_mm_set1_ps(2.0f), _mm_set1_ps(pi[i]));
      r.r[i] = _mm_sub_ps(_mm_load_ps(unit), _mm_mul_ps(twoP, n));
    }
    StoreRows(out, r);
    return out;
  }

  // Splines and barycentric blends, on vectors of `count` members.

  template <int count, typename V>
  static V* Hermite(V* out, const V* p1, const V* t1, const V* p2, const V* t2, float s) {
    const SplineWeights h = HermiteWeights(s);
    __m128 r = _mm_mul_ps(_mm_set1_ps(h.w0), Load<count>(p1));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(h.w1), Load<count>(t1)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(h.w2), Load<count>(p2)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(h.w3), Load<count>(t2)));
    Store<count>(out, r);
    return out;
  }

  template <int count, typename V>
  static V* CatmullRom(V* out, const V* p0, const V* p1, const V* p2, const V* p3, float s) {
    const SplineWeights c = CatmullRomWeights(s);
    __m128 r = _mm_mul_ps(_mm_set1_ps(c.w0), Load<count>(p0));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(c.w1), Load<count>(p1)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(c.w2), Load<count>(p2)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(c.w3), Load<count>(p3)));
    Store<count>(out, _mm_mul_ps(_mm_set1_ps(0.5f), r));
    return out;
  }

  template <int count, typename V>
  static V* BaryCentric(V* out, const V* p1, const V* p2, const V* p3, float f, float g) {
    const __m128 a = Load<count>(p1);
    __m128 r = _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(f), _mm_sub_ps(Load<count>(p2), a)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(g), _mm_sub_ps(Load<count>(p3), a)));
    Store<count>(out, r);
    return out;
  }

  // Arrays: above 12 elements, groups of four against the matrix broadcast once; the rest one
  // at a time through the single forms above. Elements are copied in and out whole, so strides
  // need no alignment.

  template <int inCount, int outCount, bool affine, bool divide, typename Out, typename In,
            typename Single>
  static Out* Array(Out* out, UINT outStride, const In* in, UINT inStride, const UtMatrix* m,
                    UINT n, Single single) {
    const SplatMatrix sm(m);
    const UtMatrix matrix = *m;
    ArrayLoop(
        reinterpret_cast<unsigned char*>(out), outStride,
        reinterpret_cast<const unsigned char*>(in), inStride, n,
        [&](unsigned char* dst, const unsigned char* src) {
          __m128 x[4], r[4];
          Gather<inCount>(x, src, inStride);
          for (int j = 0; j < outCount; ++j) r[j] = GroupColumn<inCount, affine>(x, sm, j);
          if constexpr (divide) {
            const __m128 w = Reciprocal(GroupColumn<inCount, affine>(x, sm, 3));
            for (int j = 0; j < outCount; ++j) r[j] = _mm_mul_ps(r[j], w);
          }
          Scatter<outCount>(dst, outStride, r);
        },
        [&](unsigned char* dst, const unsigned char* src) {
          In v;
          Out o;
          std::memcpy(&v, src, sizeof v);
          single(&o, &v, &matrix);
          std::memcpy(dst, &o, sizeof o);
        });
    return out;
  }

  // Half to float, eight values per step: each half's magnitude bits moved into a float's
  // place make the float 2^-112 times its value (normal or denormal alike), which one
  // multiplication by 2^112 puts right; the sign is ORed back.
  static float* Float16To32Array(float* out, const UtFloat16* in, unsigned n) {
    unsigned i = 0;
    for (; i + 8 <= n; i += 8) B::Decode8(out + i, in + i);
    if (i < n) GenericFloat16To32Array(out + i, in + i, n - i);
    return out;
  }

 private:
  template <int count, typename V>
  static __m128 Load(const V* v) {
    const float* f = reinterpret_cast<const float*>(v);
    if constexpr (count == 2) return Load2(f);
    if constexpr (count == 3) return Load3(f);
    if constexpr (count == 4) return Load4(f);
  }
  template <int count, typename V>
  static void Store(V* v, __m128 x) {
    float* f = reinterpret_cast<float*>(v);
    if constexpr (count == 2) Store2(f, x);
    if constexpr (count == 3) Store3(f, x);
    if constexpr (count == 4) Store4(f, x);
  }
};

// The decode step shared by both families' float paths: magnitude bits in place, times 2^112.
inline __m128 DecodeByMultiply(const uint32_t* magnitudeBits) {
  __m128 v;
  std::memcpy(&v, magnitudeBits, sizeof v);
  return _mm_mul_ps(v, _mm_set1_ps(5.192296858534828e33f));  // 2^112
}

}  // namespace sse
