// Generic plane routines: normalisation, construction from points and normals, intersection
// with a line, and transformation (the 4D row-vector product of the vector transforms).
#include "math_primitives.h"
#include "plane_generic.h"
#include "vector_transform_kernels.h"

namespace {

inline UtPlane TransformPlane(const UtPlane& p, const UtMatrix& m) {
  const UtVector4 r = TransformRow(p.a, p.b, p.c, p.d, m);
  return UtPlane(r.x, r.y, r.z, r.w);
}

}  // namespace

UtPlane* GenericPlaneNormalize(UtPlane* out, const UtPlane* p) {
  // The length is that of the normal (a, b, c) alone; d scales with it.
  return NormalizeWith(out, p, p->a * p->a + p->b * p->b + p->c * p->c);
}

UtPlane* GenericPlaneFromPointNormal(UtPlane* out, const UtVector3* point,
                                     const UtVector3* normal) {
  const UtVector3 n = *normal;
  *out = UtPlane(n.x, n.y, n.z, -UtVec3Dot(point, &n));
  return out;
}

UtPlane* GenericPlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                                const UtVector3* p3) {
  const UtVector3 e1 = *p1 - *p2, e2 = *p1 - *p3;
  UtVector3 n;
  UtVec3Cross(&n, &e1, &e2);
  UtVec3Normalize(&n, &n);
  *out = UtPlane(n.x, n.y, n.z, -UtVec3Dot(&n, p1));
  return out;
}

UtVector3* GenericPlaneIntersectLine(UtVector3* out, const UtPlane* plane, const UtVector3* p1,
                                     const UtVector3* p2) {
  const UtVector3 n(plane->a, plane->b, plane->c);
  const float d1 = UtVec3Dot(&n, p1);
  const float num = d1 + plane->d;
  const float den = d1 - UtVec3Dot(&n, p2);
  if (den == 0.0f) return nullptr;  // parallel to the plane
  const float t = num / den;
  if (!std::isfinite(t)) return nullptr;
  *out = *p1 + (*p2 - *p1) * t;
  return out;
}

UtPlane* GenericPlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m) {
  *out = TransformPlane(*p, *m);
  return out;
}

UtPlane* GenericPlaneTransformArray(UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride,
                                    const UtMatrix* m, UINT n) {
  return TransformStrided(out, outStride, p, pStride, m, n, TransformPlane);
}
