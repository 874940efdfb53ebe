// The SSE2 forms: the shared SSE arithmetic (sse_forms.h) with PSHUFD broadcasts and SSE2
// integer steps.
#include "variants_sse2.h"

#include "sse_forms.h"

namespace {

// Supplies the SSE2 primitives that sse::Forms is built on (F below). It has no state: each member
// is static and works on registers or the pointers it is given.
struct Sse2Family {
  template <int i>
  static __m128 Splat(__m128 v) {
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(i, i, i, i)));
  }

  // Truncates each lane of q toward zero to k and turns its low two bits into lane masks: swap
  // when k is odd, negS when bit 1 is set, negC when exactly one of the two is set. For example, k
  // = 3 sets swap and negS, and k = 2 sets negS and negC.
  static void Quadrants(__m128 q, __m128* swap, __m128* negS, __m128* negC) {
    const __m128i k = _mm_cvttps_epi32(q);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i bit0 = _mm_and_si128(k, one);
    const __m128i bit1 = _mm_and_si128(_mm_srli_epi32(k, 1), one);
    // Each bit is 0 or 1, so comparing it above zero yields an all-zero or all-ones 32-bit lane,
    // ready for use as a blend or sign mask.
    const __m128i zero = _mm_setzero_si128();
    *swap = _mm_castsi128_ps(_mm_cmpgt_epi32(bit0, zero));
    *negS = _mm_castsi128_ps(_mm_cmpgt_epi32(bit1, zero));
    *negC = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_xor_si128(bit0, bit1), zero));
  }

  // Converts the eight halves at in to eight floats at out; the loads and stores are unaligned, so
  // neither pointer needs 16-byte alignment. The sign is split off first and OR'd back last, so
  // both paths work on magnitudes only.
  static void Decode8(float* out, const UtFloat16* in) {
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i zero = _mm_setzero_si128();
    const __m128i magnitude16 = _mm_and_si128(h, _mm_set1_epi16(0x7FFF));
    const __m128i sign16 = _mm_and_si128(h, _mm_set1_epi16(static_cast<short>(0x8000)));
    // Unpacking with zero widens halves 0-3 and 4-7 to 32-bit lanes. For signs, zero goes in the
    // low half, so half bit 15 lands on float bit 31.
    const __m128i halves[2] = {_mm_unpacklo_epi16(magnitude16, zero),
                               _mm_unpackhi_epi16(magnitude16, zero)};
    const __m128i signs[2] = {_mm_unpacklo_epi16(zero, sign16), _mm_unpackhi_epi16(zero, sign16)};
    // No zero exponent among the eight: every value is normal, and re-biasing the exponent from
    // 15 to 127 is one integer addition.
    const __m128i exponents = _mm_and_si128(h, _mm_set1_epi16(0x7C00));
    // One test covers all eight halves, so a single zero exponent anywhere sends both groups of
    // four down the multiply path.
    const bool allNormal = _mm_movemask_epi8(_mm_cmpeq_epi16(exponents, zero)) == 0;
    for (int k = 0; k < 2; ++k) {
      // Shifting by 13 lines up the 10-bit mantissa with the top of the float mantissa and puts
      // the 5-bit exponent at bit 23; for example, 1.0 (0x3C00) becomes 0x07800000.
      const __m128i bits = _mm_slli_epi32(halves[k], 13);
      __m128 v;
      if (allNormal) {
        // 112 is 127 - 15, so 0x07800000 + (112 << 23) gives 0x3F800000, which is 1.0f.
        v = _mm_castsi128_ps(_mm_add_epi32(bits, _mm_set1_epi32(112 << 23)));
      } else {
        // Read as a float, the shifted bits equal the half's value times 2^-112, for zeros and
        // denormals too. For example, half 0x0001 gives 2^-136, and times 2^112 that is 2^-24.
        v = _mm_mul_ps(_mm_castsi128_ps(bits), _mm_set1_ps(5.192296858534828e33f));  // 2^112
      }
      _mm_storeu_ps(out + 4 * k, _mm_or_ps(v, _mm_castsi128_ps(signs[k])));
    }
  }
};

using F = sse::Forms<Sse2Family>;

}  // namespace

// Each Sse2 routine forwards its arguments unchanged to the same-named member of F.
UtVector4* Sse2Vec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m) {
  return F::Vec3Transform(out, v, m);
}

UtVector4* Sse2Vec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m) {
  return F::Vec4Transform(out, v, m);
}

UtMatrix* Sse2MatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  return F::MatrixMultiply(out, m1, m2);
}

UtMatrix* Sse2MatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  return F::MatrixMultiplyTranspose(out, m1, m2);
}

UtVector3* Sse2Vec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  return F::Vec3TransformNormal(out, v, m);
}

UtVector3* Sse2Vec3Normalize(UtVector3* out, const UtVector3* v) {
  return F::Vec3Normalize(out, v);
}

UtVector3* Sse2Vec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  return F::Vec3TransformCoord(out, v, m);
}

float Sse2MatrixDeterminant(const UtMatrix* m) { return F::MatrixDeterminant(m); }

UtPlane* Sse2PlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                             const UtVector3* p3) {
  return F::PlaneFromPoints(out, p1, p2, p3);
}

UtVector4* Sse2Vec4Cross(UtVector4* out, const UtVector4* u, const UtVector4* v,
                         const UtVector4* w) {
  return F::Vec4Cross(out, u, v, w);
}

UtMatrix* Sse2MatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m) {
  return F::MatrixInverse(out, determinant, m);
}

UtPlane* Sse2PlaneNormalize(UtPlane* out, const UtPlane* p) { return F::PlaneNormalize(out, p); }

UtQuaternion* Sse2QuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m) {
  return F::QuaternionRotationMatrix(out, m);
}

UtQuaternion* Sse2QuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                                 float roll) {
  return F::QuaternionRotationYawPitchRoll(out, yaw, pitch, roll);
}

UtMatrix* Sse2MatrixShadow(UtMatrix* out, const UtVector4* light, const UtPlane* plane) {
  return F::MatrixShadow(out, light, plane);
}

UtMatrix* Sse2MatrixReflect(UtMatrix* out, const UtPlane* plane) {
  return F::MatrixReflect(out, plane);
}

UtPlane* Sse2PlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m) {
  return F::PlaneTransform(out, p, m);
}

float* Sse2Float16To32Array(float* out, const UtFloat16* in, unsigned n) {
  return F::Float16To32Array(out, in, n);
}

UtVector4* Sse2Vec2TransformArray(UtVector4* out, UINT outStride, const UtVector2* v, UINT vStride,
                                  const UtMatrix* m, UINT n) {
  // In every array form, the first two template arguments match the component counts of the input
  // and output element types. The third is true only for the 2- and 3-component Transform and
  // Coord forms, and the fourth only for the Coord forms.
  return F::template Array<2, 4, true, false>(out, outStride, v, vStride, m, n, F::Vec2Transform);
}

UtVector2* Sse2Vec2TransformCoordArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                       UINT vStride, const UtMatrix* m, UINT n) {
  return F::template Array<2, 2, true, true>(out, outStride, v, vStride, m, n,
                                             F::Vec2TransformCoord);
}

UtVector2* Sse2Vec2TransformNormalArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                        UINT vStride, const UtMatrix* m, UINT n) {
  return F::template Array<2, 2, false, false>(out, outStride, v, vStride, m, n,
                                               F::Vec2TransformNormal);
}

UtVector4* Sse2Vec3TransformArray(UtVector4* out, UINT outStride, const UtVector3* v, UINT vStride,
                                  const UtMatrix* m, UINT n) {
  return F::template Array<3, 4, true, false>(out, outStride, v, vStride, m, n, F::Vec3Transform);
}

UtVector3* Sse2Vec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                       UINT vStride, const UtMatrix* m, UINT n) {
  return F::template Array<3, 3, true, true>(out, outStride, v, vStride, m, n,
                                             F::Vec3TransformCoord);
}

UtVector3* Sse2Vec3TransformNormalArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                        UINT vStride, const UtMatrix* m, UINT n) {
  return F::template Array<3, 3, false, false>(out, outStride, v, vStride, m, n,
                                               F::Vec3TransformNormal);
}

UtVector4* Sse2Vec4TransformArray(UtVector4* out, UINT outStride, const UtVector4* v, UINT vStride,
                                  const UtMatrix* m, UINT n) {
  return F::template Array<4, 4, false, false>(out, outStride, v, vStride, m, n, F::Vec4Transform);
}

UtPlane* Sse2PlaneTransformArray(UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride,
                                 const UtMatrix* m, UINT n) {
  // The plane array takes the same Array arguments as the Vec4 array, with PlaneTransform as the
  // per-element routine.
  return F::template Array<4, 4, false, false>(out, outStride, p, pStride, m, n, F::PlaneTransform);
}
