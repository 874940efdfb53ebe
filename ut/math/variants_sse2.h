// The SSE2 forms (SSE2 level): the numeric methods of the SSE forms (variants_sse.h), with the
// integer shuffle PSHUFD for broadcasts, integer quadrant masks in the sine-cosine routine and an
// all-integer path for half-to-float groups whose exponents are all non-zero. The SSE2 level's
// other SSE slots take the SSE forms.
//
// Slot routine                             form
//  1   UtVec3Transform                      Sse2Vec3Transform
//  2   UtVec4Transform                      Sse2Vec4Transform
//  3   UtMatrixMultiply                     Sse2MatrixMultiply
//  4   UtMatrixMultiplyTranspose            Sse2MatrixMultiplyTranspose
//  6   UtVec3TransformNormal                Sse2Vec3TransformNormal
//  7   UtVec3Normalize                      Sse2Vec3Normalize
// 10   UtVec3TransformCoord                 Sse2Vec3TransformCoord
// 11   UtMatrixDeterminant                  Sse2MatrixDeterminant
// 13   UtPlaneFromPoints                    Sse2PlaneFromPoints
// 16   UtVec4Cross                          Sse2Vec4Cross
// 18   UtMatrixInverse                      Sse2MatrixInverse
// 21   UtPlaneNormalize                     Sse2PlaneNormalize
// 24   UtQuaternionRotationMatrix           Sse2QuaternionRotationMatrix
// 25   UtQuaternionRotationYawPitchRoll     Sse2QuaternionRotationYawPitchRoll
// 27   UtMatrixShadow                       Sse2MatrixShadow
// 28   UtMatrixReflect                      Sse2MatrixReflect
// 34   UtPlaneTransform                     Sse2PlaneTransform
// 58   UtFloat16To32Array                   Sse2Float16To32Array
// 59   UtVec2TransformArray                 Sse2Vec2TransformArray
// 60   UtVec2TransformCoordArray            Sse2Vec2TransformCoordArray
// 61   UtVec2TransformNormalArray           Sse2Vec2TransformNormalArray
// 62   UtVec3TransformArray                 Sse2Vec3TransformArray
// 63   UtVec3TransformCoordArray            Sse2Vec3TransformCoordArray
// 64   UtVec3TransformNormalArray           Sse2Vec3TransformNormalArray
// 65   UtVec4TransformArray                 Sse2Vec4TransformArray
// 68   UtPlaneTransformArray                Sse2PlaneTransformArray
#pragma once

#include "ut_math.h"

UtVector4* Sse2Vec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m);
UtVector4* Sse2Vec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m);
UtMatrix* Sse2MatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtMatrix* Sse2MatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtVector3* Sse2Vec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m);
UtVector3* Sse2Vec3Normalize(UtVector3* out, const UtVector3* v);
UtVector3* Sse2Vec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m);
float Sse2MatrixDeterminant(const UtMatrix* m);
UtPlane* Sse2PlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                             const UtVector3* p3);
UtVector4* Sse2Vec4Cross(UtVector4* out, const UtVector4* u, const UtVector4* v,
                         const UtVector4* w);
UtMatrix* Sse2MatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m);
UtPlane* Sse2PlaneNormalize(UtPlane* out, const UtPlane* p);
UtQuaternion* Sse2QuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m);
UtQuaternion* Sse2QuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                                 float roll);
UtMatrix* Sse2MatrixShadow(UtMatrix* out, const UtVector4* light, const UtPlane* plane);
UtMatrix* Sse2MatrixReflect(UtMatrix* out, const UtPlane* plane);
UtPlane* Sse2PlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m);
float* Sse2Float16To32Array(float* out, const UtFloat16* in, unsigned n);
UtVector4* Sse2Vec2TransformArray(UtVector4* out, UINT outStride, const UtVector2* v, UINT vStride,
                                  const UtMatrix* m, UINT n);
UtVector2* Sse2Vec2TransformCoordArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                       UINT vStride, const UtMatrix* m, UINT n);
UtVector2* Sse2Vec2TransformNormalArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                        UINT vStride, const UtMatrix* m, UINT n);
UtVector4* Sse2Vec3TransformArray(UtVector4* out, UINT outStride, const UtVector3* v, UINT vStride,
                                  const UtMatrix* m, UINT n);
UtVector3* Sse2Vec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                       UINT vStride, const UtMatrix* m, UINT n);
UtVector3* Sse2Vec3TransformNormalArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                        UINT vStride, const UtMatrix* m, UINT n);
UtVector4* Sse2Vec4TransformArray(UtVector4* out, UINT outStride, const UtVector4* v, UINT vStride,
                                  const UtMatrix* m, UINT n);
UtPlane* Sse2PlaneTransformArray(UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride,
                                 const UtMatrix* m, UINT n);
