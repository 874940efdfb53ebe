// Vectors, quaternions, planes and colours (included by ut_math.h).
//
// Normalisation rule, shared by every normalise routine: with L the sum of the squares of the
// components (for a plane: of a, b, c only), rounded to single precision, an input whose L is
// within 2^-23 of 1 is returned unchanged; if L > 2^-126 every component is multiplied by
// 1/sqrt(L); otherwise (L tiny, zero or NaN) the result is all zeros.
//
// Array forms take byte strides: element i of an array lives at base + i * stride. Strides may
// exceed the element size (a position inside an interleaved vertex), input and output strides
// are independent, any alignment is accepted, and the same pointer and stride on both sides
// transforms in place. A count of 0 writes nothing; an output stride of 0 leaves the last result.
#pragma once

// ---------------------------------------------------------------------------------------------
// Inline helpers.

inline float UtVec2LengthSq(const UtVector2* v) { return v->x * v->x + v->y * v->y; }
inline float UtVec3LengthSq(const UtVector3* v) {
  return v->x * v->x + v->y * v->y + v->z * v->z;
}
inline float UtVec4LengthSq(const UtVector4* v) {
  return v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w;
}

inline float UtVec2Dot(const UtVector2* a, const UtVector2* b) { return a->x * b->x + a->y * b->y; }
inline float UtVec3Dot(const UtVector3* a, const UtVector3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}
inline float UtVec4Dot(const UtVector4* a, const UtVector4* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

inline UtVector3* UtVec3Cross(UtVector3* out, const UtVector3* a, const UtVector3* b) {
  const UtVector3 r(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                    a->x * b->y - a->y * b->x);
  *out = r;
  return out;
}

// out = a - b, and out = a + s * (b - a), component by component.
#define UT_MATH_VECTOR_INLINES(N, T)                                                     \
  inline T* UtVec##N##Subtract(T* out, const T* a, const T* b) {                        \
    *out = *a - *b;                                                                      \
    return out;                                                                          \
  }                                                                                      \
  inline T* UtVec##N##Lerp(T* out, const T* a, const T* b, float s) {                   \
    *out = *a + s * (*b - *a);                                                           \
    return out;                                                                          \
  }
UT_MATH_VECTOR_INLINES(2, UtVector2)
UT_MATH_VECTOR_INLINES(3, UtVector3)
UT_MATH_VECTOR_INLINES(4, UtVector4)
#undef UT_MATH_VECTOR_INLINES

// a*x + b*y + c*z + d for a point; a*x + b*y + c*z for a direction.
inline float UtPlaneDotCoord(const UtPlane* p, const UtVector3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}
inline float UtPlaneDotNormal(const UtPlane* p, const UtVector3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z;
}

inline UtQuaternion* UtQuaternionConjugate(UtQuaternion* out, const UtQuaternion* q) {
  *out = UtQuaternion(-q->x, -q->y, -q->z, q->w);
  return out;
}
inline float UtQuaternionDot(const UtQuaternion* a, const UtQuaternion* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// The product operator applies the left rotation first, as UtQuaternionMultiply does.
UtQuaternion* UtQuaternionMultiply(UtQuaternion* out, const UtQuaternion* q1,
                                   const UtQuaternion* q2);
inline UtQuaternion operator*(const UtQuaternion& q1, const UtQuaternion& q2) {
  UtQuaternion r;
  return *UtQuaternionMultiply(&r, &q1, &q2);
}

// ---------------------------------------------------------------------------------------------
// Vectors.

UtVector2* UtVec2Normalize(UtVector2* out, const UtVector2* v);
UtVector3* UtVec3Normalize(UtVector3* out, const UtVector3* v);
UtVector4* UtVec4Normalize(UtVector4* out, const UtVector4* v);

// Hermite spline through p1 (s = 0) and p2 (s = 1) with tangents t1 and t2.
UtVector2* UtVec2Hermite(UtVector2* out, const UtVector2* p1, const UtVector2* t1,
                         const UtVector2* p2, const UtVector2* t2, float s);
UtVector3* UtVec3Hermite(UtVector3* out, const UtVector3* p1, const UtVector3* t1,
                         const UtVector3* p2, const UtVector3* t2, float s);
UtVector4* UtVec4Hermite(UtVector4* out, const UtVector4* p1, const UtVector4* t1,
                         const UtVector4* p2, const UtVector4* t2, float s);
// Catmull-Rom spline between p1 (s = 0) and p2 (s = 1).
UtVector2* UtVec2CatmullRom(UtVector2* out, const UtVector2* p0, const UtVector2* p1,
                            const UtVector2* p2, const UtVector2* p3, float s);
UtVector3* UtVec3CatmullRom(UtVector3* out, const UtVector3* p0, const UtVector3* p1,
                            const UtVector3* p2, const UtVector3* p3, float s);
UtVector4* UtVec4CatmullRom(UtVector4* out, const UtVector4* p0, const UtVector4* p1,
                            const UtVector4* p2, const UtVector4* p3, float s);
// p1 + f*(p2 - p1) + g*(p3 - p1).
UtVector2* UtVec2BaryCentric(UtVector2* out, const UtVector2* p1, const UtVector2* p2,
                             const UtVector2* p3, float f, float g);
UtVector3* UtVec3BaryCentric(UtVector3* out, const UtVector3* p1, const UtVector3* p2,
                             const UtVector3* p3, float f, float g);
UtVector4* UtVec4BaryCentric(UtVector4* out, const UtVector4* p1, const UtVector4* p2,
                             const UtVector4* p3, float f, float g);

// (x, y, 0, 1) * m and (x, y, z, 1) * m.
UtVector4* UtVec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m);
UtVector4* UtVec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m);
UtVector4* UtVec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m);
// As the transforms, then divided by w unless w is within 2^-23 of 1 (w = 0 is not tested).
UtVector2* UtVec2TransformCoord(UtVector2* out, const UtVector2* v, const UtMatrix* m);
UtVector3* UtVec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m);
// Directions: the upper 2x2 or 3x3 block only, no translation.
UtVector2* UtVec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m);
UtVector3* UtVec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m);

UtVector4* UtVec2TransformArray(UtVector4* out, UINT outStride, const UtVector2* v, UINT vStride,
                                const UtMatrix* m, UINT n);
UtVector2* UtVec2TransformCoordArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                     UINT vStride, const UtMatrix* m, UINT n);
UtVector2* UtVec2TransformNormalArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                      UINT vStride, const UtMatrix* m, UINT n);
UtVector4* UtVec3TransformArray(UtVector4* out, UINT outStride, const UtVector3* v, UINT vStride,
                                const UtMatrix* m, UINT n);
UtVector3* UtVec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                     UINT vStride, const UtMatrix* m, UINT n);
UtVector3* UtVec3TransformNormalArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                      UINT vStride, const UtMatrix* m, UINT n);
UtVector4* UtVec4TransformArray(UtVector4* out, UINT outStride, const UtVector4* v, UINT vStride,
                                const UtMatrix* m, UINT n);

// The 4D cross product: a vector orthogonal to u, v and w.
UtVector4* UtVec4Cross(UtVector4* out, const UtVector4* u, const UtVector4* v,
                       const UtVector4* w);

// Projection to and from the screen through world * view * projection (each may be null and is
// then left out; with none the identity) and the viewport (null: no viewport mapping). A
// combined matrix that cannot be inverted has no unprojection: every component becomes NaN.
UtVector3* UtVec3Project(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                         const UtMatrix* projection, const UtMatrix* view,
                         const UtMatrix* world);
UtVector3* UtVec3Unproject(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                           const UtMatrix* projection, const UtMatrix* view,
                           const UtMatrix* world);
UtVector3* UtVec3ProjectArray(UtVector3* out, UINT outStride, const UtVector3* v, UINT vStride,
                              const D3DVIEWPORT9* viewport, const UtMatrix* projection,
                              const UtMatrix* view, const UtMatrix* world, UINT n);
UtVector3* UtVec3UnprojectArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                UINT vStride, const D3DVIEWPORT9* viewport,
                                const UtMatrix* projection, const UtMatrix* view,
                                const UtMatrix* world, UINT n);

// ---------------------------------------------------------------------------------------------
// Quaternions (x, y, z, w), w the scalar part. Results are not normalised unless the routine
// says so.

// axis = (x, y, z), not normalised; angle = 2 acos(w). Either pointer may be null.
void UtQuaternionToAxisAngle(const UtQuaternion* q, UtVector3* axis, float* angle);
// From the upper 3x3 block of a rotation matrix.
UtQuaternion* UtQuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m);
UtQuaternion* UtQuaternionRotationAxis(UtQuaternion* out, const UtVector3* axis, float angle);
UtQuaternion* UtQuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                               float roll);
UtQuaternion* UtQuaternionNormalize(UtQuaternion* out, const UtQuaternion* q);
// Conjugate divided by the squared length; (0, 0, 0, 0) when that is not above 2^-63.
UtQuaternion* UtQuaternionInverse(UtQuaternion* out, const UtQuaternion* q);
UtQuaternion* UtQuaternionLn(UtQuaternion* out, const UtQuaternion* q);
// The input's w is ignored.
UtQuaternion* UtQuaternionExp(UtQuaternion* out, const UtQuaternion* q);
// Spherical interpolation along the shorter arc: q1 at t = 0, q2 or -q2 at t = 1.
UtQuaternion* UtQuaternionSlerp(UtQuaternion* out, const UtQuaternion* q1, const UtQuaternion* q2,
                                float t);
UtQuaternion* UtQuaternionSquad(UtQuaternion* out, const UtQuaternion* q1, const UtQuaternion* a,
                                const UtQuaternion* b, const UtQuaternion* c, float t);
// The control points a, b and c that UtQuaternionSquad needs between q1 and q2.
void UtQuaternionSquadSetup(UtQuaternion* aOut, UtQuaternion* bOut, UtQuaternion* cOut,
                            const UtQuaternion* q0, const UtQuaternion* q1,
                            const UtQuaternion* q2, const UtQuaternion* q3);
UtQuaternion* UtQuaternionBaryCentric(UtQuaternion* out, const UtQuaternion* q1,
                                      const UtQuaternion* q2, const UtQuaternion* q3, float f,
                                      float g);

// ---------------------------------------------------------------------------------------------
// Planes.

// Normalises by the length of (a, b, c); d is scaled with them.
UtPlane* UtPlaneNormalize(UtPlane* out, const UtPlane* p);
UtPlane* UtPlaneFromPointNormal(UtPlane* out, const UtVector3* point, const UtVector3* normal);
// The normalised plane through three points; collinear points give (0, 0, 0, 0).
UtPlane* UtPlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                           const UtVector3* p3);
// Where the unbounded line through p1 and p2 meets the plane; null, leaving out untouched, when
// the line is parallel to it or the parameter is not finite.
UtVector3* UtPlaneIntersectLine(UtVector3* out, const UtPlane* plane, const UtVector3* p1,
                                const UtVector3* p2);
// (a, b, c, d) * m. Pass the inverse transpose of the matrix that moves the points.
UtPlane* UtPlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m);
UtPlane* UtPlaneTransformArray(UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride,
                               const UtMatrix* m, UINT n);

// ---------------------------------------------------------------------------------------------
// Colours and shading. Alpha is carried through unchanged by the adjustments.

UtColor* UtColorAdjustSaturation(UtColor* out, const UtColor* c, float s);
UtColor* UtColorAdjustContrast(UtColor* out, const UtColor* c, float s);
UtColor* UtColorLerp(UtColor* out, const UtColor* c1, const UtColor* c2, float s);
// Fresnel reflectance for the cosine of the incidence angle and a refraction index, 0..1.
float UtFresnelTerm(float cosTheta, float refractionIndex);
// Gradient noise at p, about -1.5..1.5.
float PerlinNoise(const UtVector3* p);
