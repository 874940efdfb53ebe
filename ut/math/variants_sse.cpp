// The SSE forms: the shared SSE arithmetic (sse_forms.h) with SHUFPS broadcasts and the steps
// that SSE has no integer instructions for done on scalars.
#include "variants_sse.h"

#include "sse_forms.h"

namespace {

// The family that F = sse::Forms<SseFamily> is built from: the ShufpsBroadcast base plus two steps
// that work one lane at a time in scalar code, Quadrants and Decode8.
struct SseFamily : sse::ShufpsBroadcast {
  // Quadrant masks of the sine-cosine routine from the integer value of each lane's q.
  static void Quadrants(__m128 q, __m128* swap, __m128* negS, __m128* negC) {
    // q is written out to memory so that each lane can be turned into an int by a scalar cast. The
    // cast truncates toward zero, so a lane holding 2.7 is read as quadrant 2.
    alignas(16) float f[4];
    _mm_store_ps(f, q);
    alignas(16) uint32_t s[4], ns[4], nc[4];
    for (int i = 0; i < 4; ++i) {
      // Only the low two bits of k matter. k=0 sets no mask, k=1 sets swap and negC, k=2 sets negS
      // and negC, and k=3 sets swap and negS. k=5 therefore acts as 1: 5&1 is 1, 5&2 is 0, and
      // (2^5)&1 is 1.
      const int k = static_cast<int>(f[i]);
      s[i] = (k & 1) ? ~0u : 0u;
      ns[i] = (k & 2) ? ~0u : 0u;
      nc[i] = (((k >> 1) ^ k) & 1) ? ~0u : 0u;
    }
    // The masks are copied as raw bits. An all-ones lane reads as a NaN if it is used as a float,
    // so these values are only meant for bitwise selection and negation.
    std::memcpy(swap, s, sizeof s);
    std::memcpy(negS, ns, sizeof ns);
    std::memcpy(negC, nc, sizeof nc);
  }

  // Widens eight half floats at once. The integer steps run in scalar code, and only the rescaling
  // is done in vector registers, four lanes per call to sse::DecodeByMultiply.
  static void Decode8(float* out, const UtFloat16* in) {
    alignas(16) uint32_t magnitude[8], sign[8];
    for (int k = 0; k < 8; ++k) {
      // Shifting left by 13 moves the five exponent bits and ten mantissa bits up to the top of a
      // float's exponent and mantissa fields. For example, 0x3C00 (1.0) becomes 0x07800000, and
      // sign 0x8000 becomes 0x80000000.
      magnitude[k] = static_cast<uint32_t>(in[k] & 0x7FFFu) << 13;
      sign[k] = static_cast<uint32_t>(in[k] & 0x8000u) << 16;
    }
    // There are two rounds, at h=0 and h=4. The sign is OR'ed in after the decode, so
    // sse::DecodeByMultiply only ever receives patterns with bit 31 clear.
    for (int h = 0; h < 8; h += 4) {
      __m128 s;
      // memcpy moves the integer sign words into a __m128 bit for bit, without a pointer cast
      // between unrelated types.
      std::memcpy(&s, sign + h, sizeof s);
      _mm_storeu_ps(out + h, _mm_or_ps(sse::DecodeByMultiply(magnitude + h), s));
    }
  }
};

using F = sse::Forms<SseFamily>;

}  // namespace

// Every exported Sse routine from here down forwards unchanged to the member of F with the same
// name. The results are the shared SSE arithmetic combined with the steps of SseFamily above.
UtVector4* SseVec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m) {
  return F::Vec2Transform(out, v, m);
}

UtVector4* SseVec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m) {
  return F::Vec3Transform(out, v, m);
}

UtVector4* SseVec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m) {
  return F::Vec4Transform(out, v, m);
}

UtMatrix* SseMatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  return F::MatrixMultiply(out, m1, m2);
}

UtMatrix* SseMatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  return F::MatrixMultiplyTranspose(out, m1, m2);
}

UtVector2* SseVec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
  return F::Vec2TransformNormal(out, v, m);
}

UtVector3* SseVec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  return F::Vec3TransformNormal(out, v, m);
}

UtVector3* SseVec3Normalize(UtVector3* out, const UtVector3* v) { return F::Vec3Normalize(out, v); }

UtVector4* SseVec4Normalize(UtVector4* out, const UtVector4* v) { return F::Vec4Normalize(out, v); }

UtVector2* SseVec2TransformCoord(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
  return F::Vec2TransformCoord(out, v, m);
}

UtVector3* SseVec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  return F::Vec3TransformCoord(out, v, m);
}

// Unlike the other forms, this one returns its result as a value rather than writing it through an
// out pointer.
float SseMatrixDeterminant(const UtMatrix* m) { return F::MatrixDeterminant(m); }

UtPlane* SsePlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                            const UtVector3* p3) {
  return F::PlaneFromPoints(out, p1, p2, p3);
}

UtVector4* SseVec4Cross(UtVector4* out, const UtVector4* u, const UtVector4* v,
                        const UtVector4* w) {
  return F::Vec4Cross(out, u, v, w);
}

UtVector2* SseVec2Hermite(UtVector2* out, const UtVector2* p1, const UtVector2* t1,
                          const UtVector2* p2, const UtVector2* t2, float s) {
  // The template argument is the number of components: 2 here, and 3 and 4 in the Vec3 and Vec4
  // spline forms further down.
  return F::template Hermite<2>(out, p1, t1, p2, t2, s);
}

// The out pointer and the determinant pointer are passed straight through, so any refusal for a
// singular matrix, or any null check on determinant, is whatever F::MatrixInverse does.
UtMatrix* SseMatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m) {
  return F::MatrixInverse(out, determinant, m);
}

UtQuaternion* SseQuaternionMultiply(UtQuaternion* out, const UtQuaternion* q1,
                                    const UtQuaternion* q2) {
  return F::QuaternionMultiply(out, q1, q2);
}

UtQuaternion* SseQuaternionNormalize(UtQuaternion* out, const UtQuaternion* q) {
  return F::QuaternionNormalize(out, q);
}

UtPlane* SsePlaneNormalize(UtPlane* out, const UtPlane* p) { return F::PlaneNormalize(out, p); }

UtVector3* SsePlaneIntersectLine(UtVector3* out, const UtPlane* plane, const UtVector3* p1,
                                 const UtVector3* p2) {
  return F::PlaneIntersectLine(out, plane, p1, p2);
}

UtQuaternion* SseQuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m) {
  return F::QuaternionRotationMatrix(out, m);
}

UtQuaternion* SseQuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                                float roll) {
  // The angles are passed through in the order yaw, pitch, roll, matching the signature.
  return F::QuaternionRotationYawPitchRoll(out, yaw, pitch, roll);
}

UtMatrix* SseMatrixShadow(UtMatrix* out, const UtVector4* light, const UtPlane* plane) {
  return F::MatrixShadow(out, light, plane);
}

UtMatrix* SseMatrixReflect(UtMatrix* out, const UtPlane* plane) {
  return F::MatrixReflect(out, plane);
}

UtPlane* SsePlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m) {
  return F::PlaneTransform(out, p, m);
}

UtQuaternion* SseQuaternionInverse(UtQuaternion* out, const UtQuaternion* q) {
  return F::QuaternionInverse(out, q);
}

UtVector2* SseVec2CatmullRom(UtVector2* out, const UtVector2* p0, const UtVector2* p1,
                             const UtVector2* p2, const UtVector2* p3, float s) {
  return F::template CatmullRom<2>(out, p0, p1, p2, p3, s);
}

UtVector2* SseVec2BaryCentric(UtVector2* out, const UtVector2* p1, const UtVector2* p2,
                              const UtVector2* p3, float f, float g) {
  return F::template BaryCentric<2>(out, p1, p2, p3, f, g);
}

UtVector3* SseVec3Hermite(UtVector3* out, const UtVector3* p1, const UtVector3* t1,
                          const UtVector3* p2, const UtVector3* t2, float s) {
  return F::template Hermite<3>(out, p1, t1, p2, t2, s);
}

UtVector3* SseVec3CatmullRom(UtVector3* out, const UtVector3* p0, const UtVector3* p1,
                             const UtVector3* p2, const UtVector3* p3, float s) {
  return F::template CatmullRom<3>(out, p0, p1, p2, p3, s);
}

UtVector3* SseVec3BaryCentric(UtVector3* out, const UtVector3* p1, const UtVector3* p2,
                              const UtVector3* p3, float f, float g) {
  return F::template BaryCentric<3>(out, p1, p2, p3, f, g);
}

UtVector4* SseVec4Hermite(UtVector4* out, const UtVector4* p1, const UtVector4* t1,
                          const UtVector4* p2, const UtVector4* t2, float s) {
  return F::template Hermite<4>(out, p1, t1, p2, t2, s);
}

UtVector4* SseVec4CatmullRom(UtVector4* out, const UtVector4* p0, const UtVector4* p1,
                             const UtVector4* p2, const UtVector4* p3, float s) {
  return F::template CatmullRom<4>(out, p0, p1, p2, p3, s);
}

UtVector4* SseVec4BaryCentric(UtVector4* out, const UtVector4* p1, const UtVector4* p2,
                              const UtVector4* p3, float f, float g) {
  return F::template BaryCentric<4>(out, p1, p2, p3, f, g);
}

// Forwarded to F. SseFamily supplies Decode8 above, which handles eight values at a time.
float* SseFloat16To32Array(float* out, const UtFloat16* in, unsigned n) {
  return F::Float16To32Array(out, in, n);
}

UtVector4* SseVec2TransformArray(UtVector4* out, UINT outStride, const UtVector2* v, UINT vStride,
                                 const UtMatrix* m, UINT n) {
  // Array's first two arguments match the element types: UtVector2 in, UtVector4 out. The routine
  // passed last is the single-element form applied to each element, and the input and output
  // strides are passed separately.
  return F::template Array<2, 4, true, false>(out, outStride, v, vStride, m, n, F::Vec2Transform);
}

UtVector2* SseVec2TransformCoordArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                      UINT vStride, const UtMatrix* m, UINT n) {
  // Only the coordinate forms set the fourth flag. The third flag is set for the two- and
  // three-component Transform and TransformCoord arrays, and clear for the TransformNormal, Vec4
  // and plane arrays.
  return F::template Array<2, 2, true, true>(out, outStride, v, vStride, m, n,
                                             F::Vec2TransformCoord);
}

UtVector2* SseVec2TransformNormalArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                       UINT vStride, const UtMatrix* m, UINT n) {
  // Input and output are both two components here, as Vec2TransformNormal maps a UtVector2 to a
  // UtVector2.
  return F::template Array<2, 2, false, false>(out, outStride, v, vStride, m, n,
                                               F::Vec2TransformNormal);
}

UtVector4* SseVec3TransformArray(UtVector4* out, UINT outStride, const UtVector3* v, UINT vStride,
                                 const UtMatrix* m, UINT n) {
  return F::template Array<3, 4, true, false>(out, outStride, v, vStride, m, n, F::Vec3Transform);
}

UtVector3* SseVec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                      UINT vStride, const UtMatrix* m, UINT n) {
  // Both flags are set here, as in the Vec2 coordinate array. The only differences are the
  // component counts and the per-element routine.
  return F::template Array<3, 3, true, true>(out, outStride, v, vStride, m, n,
                                             F::Vec3TransformCoord);
}

UtVector3* SseVec3TransformNormalArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                       UINT vStride, const UtMatrix* m, UINT n) {
  return F::template Array<3, 3, false, false>(out, outStride, v, vStride, m, n,
                                               F::Vec3TransformNormal);
}

UtVector4* SseVec4TransformArray(UtVector4* out, UINT outStride, const UtVector4* v, UINT vStride,
                                 const UtMatrix* m, UINT n) {
  // Four components in and four out, with both flags clear, the same shape the plane array below
  // uses.
  return F::template Array<4, 4, false, false>(out, outStride, v, vStride, m, n, F::Vec4Transform);
}

UtPlane* SsePlaneTransformArray(UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride,
                                const UtMatrix* m, UINT n) {
  // Planes use exactly the same Array<4, 4, false, false> shape as SseVec4TransformArray. The only
  // difference is the per-element routine, F::PlaneTransform instead of F::Vec4Transform.
  return F::template Array<4, 4, false, false>(out, outStride, p, pStride, m, n, F::PlaneTransform);
}
