// Public entry points of the dispatched math routines. Each forwards its arguments unchanged to
// the routine that serves it, the generic form on every processor.
#include "float16_generic.h"
#include "matrix_generic.h"
#include "plane_generic.h"
#include "quaternion_generic.h"
#include "vector_generic.h"

UtMatrix* UtMatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  return GenericMatrixMultiply(out, m1, m2);
}

UtMatrix* UtMatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  return GenericMatrixMultiplyTranspose(out, m1, m2);
}

UtMatrix* UtMatrixTranspose(UtMatrix* out, const UtMatrix* m) {
  return GenericMatrixTranspose(out, m);
}

float UtMatrixDeterminant(const UtMatrix* m) { return GenericMatrixDeterminant(m); }

UtMatrix* UtMatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m) {
  return GenericMatrixInverse(out, determinant, m);
}

UtMatrix* UtMatrixScaling(UtMatrix* out, float sx, float sy, float sz) {
  return GenericMatrixScaling(out, sx, sy, sz);
}

UtMatrix* UtMatrixTranslation(UtMatrix* out, float x, float y, float z) {
  return GenericMatrixTranslation(out, x, y, z);
}

UtMatrix* UtMatrixRotationX(UtMatrix* out, float angle) {
  return GenericMatrixRotationX(out, angle);
}

UtMatrix* UtMatrixRotationY(UtMatrix* out, float angle) {
  return GenericMatrixRotationY(out, angle);
}

UtMatrix* UtMatrixRotationZ(UtMatrix* out, float angle) {
  return GenericMatrixRotationZ(out, angle);
}

UtMatrix* UtMatrixRotationQuaternion(UtMatrix* out, const UtQuaternion* q) {
  return GenericMatrixRotationQuaternion(out, q);
}

UtMatrix* UtMatrixTransformation(UtMatrix* out, const UtVector3* scalingCentre,
                                 const UtQuaternion* scalingRotation, const UtVector3* scaling,
                                 const UtVector3* rotationCentre, const UtQuaternion* rotation,
                                 const UtVector3* translation) {
  return GenericMatrixTransformation(out, scalingCentre, scalingRotation, scaling,
                                     rotationCentre, rotation, translation);
}

UtMatrix* UtMatrixTransformation2D(UtMatrix* out, const UtVector2* scalingCentre,
                                   float scalingRotation, const UtVector2* scaling,
                                   const UtVector2* rotationCentre, float rotation,
                                   const UtVector2* translation) {
  return GenericMatrixTransformation2D(out, scalingCentre, scalingRotation, scaling,
                                       rotationCentre, rotation, translation);
}

UtMatrix* UtMatrixAffineTransformation(UtMatrix* out, float scaling,
                                       const UtVector3* rotationCentre,
                                       const UtQuaternion* rotation,
                                       const UtVector3* translation) {
  return GenericMatrixAffineTransformation(out, scaling, rotationCentre, rotation, translation);
}

UtMatrix* UtMatrixAffineTransformation2D(UtMatrix* out, float scaling,
                                         const UtVector2* rotationCentre, float rotation,
                                         const UtVector2* translation) {
  return GenericMatrixAffineTransformation2D(out, scaling, rotationCentre, rotation,
                                             translation);
}

UtFloat16* UtFloat32To16Array(UtFloat16* out, const float* in, unsigned n) {
  return GenericFloat32To16Array(out, in, n);
}

float* UtFloat16To32Array(float* out, const UtFloat16* in, unsigned n) {
  return GenericFloat16To32Array(out, in, n);
}

UtVector2* UtVec2Normalize(UtVector2* out, const UtVector2* v) {
  return GenericVec2Normalize(out, v);
}

UtVector3* UtVec3Normalize(UtVector3* out, const UtVector3* v) {
  return GenericVec3Normalize(out, v);
}

UtVector4* UtVec4Normalize(UtVector4* out, const UtVector4* v) {
  return GenericVec4Normalize(out, v);
}

UtVector2* UtVec2Hermite(UtVector2* out, const UtVector2* p1, const UtVector2* t1,
                         const UtVector2* p2, const UtVector2* t2, float s) {
  return GenericVec2Hermite(out, p1, t1, p2, t2, s);
}

UtVector3* UtVec3Hermite(UtVector3* out, const UtVector3* p1, const UtVector3* t1,
                         const UtVector3* p2, const UtVector3* t2, float s) {
  return GenericVec3Hermite(out, p1, t1, p2, t2, s);
}

UtVector4* UtVec4Hermite(UtVector4* out, const UtVector4* p1, const UtVector4* t1,
                         const UtVector4* p2, const UtVector4* t2, float s) {
  return GenericVec4Hermite(out, p1, t1, p2, t2, s);
}

UtVector2* UtVec2CatmullRom(UtVector2* out, const UtVector2* p0, const UtVector2* p1,
                            const UtVector2* p2, const UtVector2* p3, float s) {
  return GenericVec2CatmullRom(out, p0, p1, p2, p3, s);
}

UtVector3* UtVec3CatmullRom(UtVector3* out, const UtVector3* p0, const UtVector3* p1,
                            const UtVector3* p2, const UtVector3* p3, float s) {
  return GenericVec3CatmullRom(out, p0, p1, p2, p3, s);
}

UtVector4* UtVec4CatmullRom(UtVector4* out, const UtVector4* p0, const UtVector4* p1,
                            const UtVector4* p2, const UtVector4* p3, float s) {
  return GenericVec4CatmullRom(out, p0, p1, p2, p3, s);
}

UtVector2* UtVec2BaryCentric(UtVector2* out, const UtVector2* p1, const UtVector2* p2,
                             const UtVector2* p3, float f, float g) {
  return GenericVec2BaryCentric(out, p1, p2, p3, f, g);
}

UtVector3* UtVec3BaryCentric(UtVector3* out, const UtVector3* p1, const UtVector3* p2,
                             const UtVector3* p3, float f, float g) {
  return GenericVec3BaryCentric(out, p1, p2, p3, f, g);
}

UtVector4* UtVec4BaryCentric(UtVector4* out, const UtVector4* p1, const UtVector4* p2,
                             const UtVector4* p3, float f, float g) {
  return GenericVec4BaryCentric(out, p1, p2, p3, f, g);
}

UtVector4* UtVec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m) {
  return GenericVec2Transform(out, v, m);
}

UtVector4* UtVec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m) {
  return GenericVec3Transform(out, v, m);
}

UtVector4* UtVec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m) {
  return GenericVec4Transform(out, v, m);
}

UtVector2* UtVec2TransformCoord(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
  return GenericVec2TransformCoord(out, v, m);
}

UtVector3* UtVec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  return GenericVec3TransformCoord(out, v, m);
}

UtVector2* UtVec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
  return GenericVec2TransformNormal(out, v, m);
}

UtVector3* UtVec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  return GenericVec3TransformNormal(out, v, m);
}

UtVector4* UtVec2TransformArray(UtVector4* out, UINT outStride, const UtVector2* v, UINT vStride,
                                const UtMatrix* m, UINT n) {
  return GenericVec2TransformArray(out, outStride, v, vStride, m, n);
}

UtVector2* UtVec2TransformCoordArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                     UINT vStride, const UtMatrix* m, UINT n) {
  return GenericVec2TransformCoordArray(out, outStride, v, vStride, m, n);
}

UtVector2* UtVec2TransformNormalArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                      UINT vStride, const UtMatrix* m, UINT n) {
  return GenericVec2TransformNormalArray(out, outStride, v, vStride, m, n);
}

UtVector4* UtVec3TransformArray(UtVector4* out, UINT outStride, const UtVector3* v, UINT vStride,
                                const UtMatrix* m, UINT n) {
  return GenericVec3TransformArray(out, outStride, v, vStride, m, n);
}

UtVector3* UtVec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                     UINT vStride, const UtMatrix* m, UINT n) {
  return GenericVec3TransformCoordArray(out, outStride, v, vStride, m, n);
}

UtVector3* UtVec3TransformNormalArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                      UINT vStride, const UtMatrix* m, UINT n) {
  return GenericVec3TransformNormalArray(out, outStride, v, vStride, m, n);
}

UtVector4* UtVec4TransformArray(UtVector4* out, UINT outStride, const UtVector4* v, UINT vStride,
                                const UtMatrix* m, UINT n) {
  return GenericVec4TransformArray(out, outStride, v, vStride, m, n);
}

UtVector4* UtVec4Cross(UtVector4* out, const UtVector4* u, const UtVector4* v, const UtVector4* w) {
  return GenericVec4Cross(out, u, v, w);
}

UtVector3* UtVec3Project(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                         const UtMatrix* projection, const UtMatrix* view, const UtMatrix* world) {
  return GenericVec3Project(out, v, viewport, projection, view, world);
}

UtVector3* UtVec3Unproject(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                           const UtMatrix* projection, const UtMatrix* view,
                           const UtMatrix* world) {
  return GenericVec3Unproject(out, v, viewport, projection, view, world);
}

UtVector3* UtVec3ProjectArray(UtVector3* out, UINT outStride, const UtVector3* v, UINT vStride,
                              const D3DVIEWPORT9* viewport, const UtMatrix* projection,
                              const UtMatrix* view, const UtMatrix* world, UINT n) {
  return GenericVec3ProjectArray(out, outStride, v, vStride, viewport, projection, view, world, n);
}

UtVector3* UtVec3UnprojectArray(UtVector3* out, UINT outStride, const UtVector3* v, UINT vStride,
                                const D3DVIEWPORT9* viewport, const UtMatrix* projection,
                                const UtMatrix* view, const UtMatrix* world, UINT n) {
  return GenericVec3UnprojectArray(out, outStride, v, vStride, viewport, projection, view, world,
                                   n);
}

void UtQuaternionToAxisAngle(const UtQuaternion* q, UtVector3* axis, float* angle) {
  GenericQuaternionToAxisAngle(q, axis, angle);
}

UtQuaternion* UtQuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m) {
  return GenericQuaternionRotationMatrix(out, m);
}

UtQuaternion* UtQuaternionRotationAxis(UtQuaternion* out, const UtVector3* axis, float angle) {
  return GenericQuaternionRotationAxis(out, axis, angle);
}

UtQuaternion* UtQuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                               float roll) {
  return GenericQuaternionRotationYawPitchRoll(out, yaw, pitch, roll);
}

UtQuaternion* UtQuaternionMultiply(UtQuaternion* out, const UtQuaternion* q1,
                                   const UtQuaternion* q2) {
  return GenericQuaternionMultiply(out, q1, q2);
}

UtQuaternion* UtQuaternionNormalize(UtQuaternion* out, const UtQuaternion* q) {
  return GenericQuaternionNormalize(out, q);
}

UtQuaternion* UtQuaternionInverse(UtQuaternion* out, const UtQuaternion* q) {
  return GenericQuaternionInverse(out, q);
}

UtQuaternion* UtQuaternionLn(UtQuaternion* out, const UtQuaternion* q) {
  return GenericQuaternionLn(out, q);
}

UtQuaternion* UtQuaternionExp(UtQuaternion* out, const UtQuaternion* q) {
  return GenericQuaternionExp(out, q);
}

UtQuaternion* UtQuaternionSlerp(UtQuaternion* out, const UtQuaternion* q1, const UtQuaternion* q2,
                                float t) {
  return GenericQuaternionSlerp(out, q1, q2, t);
}

UtQuaternion* UtQuaternionSquad(UtQuaternion* out, const UtQuaternion* q1, const UtQuaternion* a,
                                const UtQuaternion* b, const UtQuaternion* c, float t) {
  return GenericQuaternionSquad(out, q1, a, b, c, t);
}

void UtQuaternionSquadSetup(UtQuaternion* aOut, UtQuaternion* bOut, UtQuaternion* cOut,
                            const UtQuaternion* q0, const UtQuaternion* q1, const UtQuaternion* q2,
                            const UtQuaternion* q3) {
  GenericQuaternionSquadSetup(aOut, bOut, cOut, q0, q1, q2, q3);
}

UtQuaternion* UtQuaternionBaryCentric(UtQuaternion* out, const UtQuaternion* q1,
                                      const UtQuaternion* q2, const UtQuaternion* q3, float f,
                                      float g) {
  return GenericQuaternionBaryCentric(out, q1, q2, q3, f, g);
}

UtPlane* UtPlaneNormalize(UtPlane* out, const UtPlane* p) {
  return GenericPlaneNormalize(out, p);
}

UtPlane* UtPlaneFromPointNormal(UtPlane* out, const UtVector3* point, const UtVector3* normal) {
  return GenericPlaneFromPointNormal(out, point, normal);
}

UtPlane* UtPlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                           const UtVector3* p3) {
  return GenericPlaneFromPoints(out, p1, p2, p3);
}

UtVector3* UtPlaneIntersectLine(UtVector3* out, const UtPlane* plane, const UtVector3* p1,
                                const UtVector3* p2) {
  return GenericPlaneIntersectLine(out, plane, p1, p2);
}

UtPlane* UtPlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m) {
  return GenericPlaneTransform(out, p, m);
}

UtPlane* UtPlaneTransformArray(UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride,
                               const UtMatrix* m, UINT n) {
  return GenericPlaneTransformArray(out, outStride, p, pStride, m, n);
}

UtMatrix* UtMatrixRotationAxis(UtMatrix* out, const UtVector3* axis, float angle) {
  return GenericMatrixRotationAxis(out, axis, angle);
}

UtMatrix* UtMatrixRotationYawPitchRoll(UtMatrix* out, float yaw, float pitch, float roll) {
  return GenericMatrixRotationYawPitchRoll(out, yaw, pitch, roll);
}

UtMatrix* UtMatrixShadow(UtMatrix* out, const UtVector4* light, const UtPlane* plane) {
  return GenericMatrixShadow(out, light, plane);
}

UtMatrix* UtMatrixReflect(UtMatrix* out, const UtPlane* plane) {
  return GenericMatrixReflect(out, plane);
}
