// The SSE forms (SSE level; the SSE2 level takes those of its slots that have no SSE2 form of
// their own, see variants_sse2.h). Reciprocals and reciprocal square roots are the hardware
// estimates refined by one Newton-Raphson step; normalisation gives zeros below a squared length
// of 2^-46 and has no near-1 shortcut; projective transforms always divide by w; arrays of more
// than 12 elements go four at a time. Matrices may have any 4-byte alignment.
//
// Slot routine                             form
//  0   UtVec2Transform                      SseVec2Transform
//  1   UtVec3Transform                      SseVec3Transform
//  2   UtVec4Transform                      SseVec4Transform
//  3   UtMatrixMultiply                     SseMatrixMultiply
//  4   UtMatrixMultiplyTranspose            SseMatrixMultiplyTranspose
//  5   UtVec2TransformNormal                SseVec2TransformNormal
//  6   UtVec3TransformNormal                SseVec3TransformNormal
//  7   UtVec3Normalize                      SseVec3Normalize
//  8   UtVec4Normalize                      SseVec4Normalize
//  9   UtVec2TransformCoord                 SseVec2TransformCoord
// 10   UtVec3TransformCoord                 SseVec3TransformCoord
// 11   UtMatrixDeterminant                  SseMatrixDeterminant
// 13   UtPlaneFromPoints                    SsePlaneFromPoints
// 16   UtVec4Cross                          SseVec4Cross
// 17   UtVec2Hermite                        SseVec2Hermite
// 18   UtMatrixInverse                      SseMatrixInverse
// 19   UtQuaternionMultiply                 SseQuaternionMultiply
// 20   UtQuaternionNormalize                SseQuaternionNormalize
// 21   UtPlaneNormalize                     SsePlaneNormalize
// 22   UtPlaneIntersectLine                 SsePlaneIntersectLine
// 24   UtQuaternionRotationMatrix           SseQuaternionRotationMatrix
// 25   UtQuaternionRotationYawPitchRoll     SseQuaternionRotationYawPitchRoll
// 27   UtMatrixShadow                       SseMatrixShadow
// 28   UtMatrixReflect                      SseMatrixReflect
// 34   UtPlaneTransform                     SsePlaneTransform
// 44   UtQuaternionInverse                  SseQuaternionInverse
// 47   UtVec2CatmullRom                     SseVec2CatmullRom
// 48   UtVec2BaryCentric                    SseVec2BaryCentric
// 49   UtVec3Hermite                        SseVec3Hermite
// 50   UtVec3CatmullRom                     SseVec3CatmullRom
// 51   UtVec3BaryCentric                    SseVec3BaryCentric
// 52   UtVec4Hermite                        SseVec4Hermite
// 53   UtVec4CatmullRom                     SseVec4CatmullRom
// 54   UtVec4BaryCentric                    SseVec4BaryCentric
// 58   UtFloat16To32Array                   SseFloat16To32Array
// 59   UtVec2TransformArray                 SseVec2TransformArray
// 60   UtVec2TransformCoordArray            SseVec2TransformCoordArray
// 61   UtVec2TransformNormalArray           SseVec2TransformNormalArray
// 62   UtVec3TransformArray                 SseVec3TransformArray
// 63   UtVec3TransformCoordArray            SseVec3TransformCoordArray
// 64   UtVec3TransformNormalArray           SseVec3TransformNormalArray
// 65   UtVec4TransformArray                 SseVec4TransformArray
// 68   UtPlaneTransformArray                SsePlaneTransformArray
#pragma once

#include "ut_math.h"

UtVector4* SseVec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m);
UtVector4* SseVec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m);
UtVector4* SseVec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m);
UtMatrix* SseMatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtMatrix* SseMatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtVector2* SseVec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m);
UtVector3* SseVec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m);
UtVector3* SseVec3Normalize(UtVector3* out, const UtVector3* v);
UtVector4* SseVec4Normalize(UtVector4* out, const UtVector4* v);
UtVector2* SseVec2TransformCoord(UtVector2* out, const UtVector2* v, const UtMatrix* m);
UtVector3* SseVec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m);
float SseMatrixDeterminant(const UtMatrix* m);
UtPlane* SsePlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                            const UtVector3* p3);
UtVector4* SseVec4Cross(UtVector4* out, const UtVector4* u, const UtVector4* v, const UtVector4* w);
UtVector2* SseVec2Hermite(UtVector2* out, const UtVector2* p1, const UtVector2* t1,
                          const UtVector2* p2, const UtVector2* t2, float s);
UtMatrix* SseMatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m);
UtQuaternion* SseQuaternionMultiply(UtQuaternion* out, const UtQuaternion* q1,
                                    const UtQuaternion* q2);
UtQuaternion* SseQuaternionNormalize(UtQuaternion* out, const UtQuaternion* q);
UtPlane* SsePlaneNormalize(UtPlane* out, const UtPlane* p);
UtVector3* SsePlaneIntersectLine(UtVector3* out, const UtPlane* plane, const UtVector3* p1,
                                 const UtVector3* p2);
UtQuaternion* SseQuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m);
UtQuaternion* SseQuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                                float roll);
UtMatrix* SseMatrixShadow(UtMatrix* out, const UtVector4* light, const UtPlane* plane);
UtMatrix* SseMatrixReflect(UtMatrix* out, const UtPlane* plane);
UtPlane* SsePlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m);
UtQuaternion* SseQuaternionInverse(UtQuaternion* out, const UtQuaternion* q);
UtVector2* SseVec2CatmullRom(UtVector2* out, const UtVector2* p0, const UtVector2* p1,
                             const UtVector2* p2, const UtVector2* p3, float s);
UtVector2* SseVec2BaryCentric(UtVector2* out, const UtVector2* p1, const UtVector2* p2,
                              const UtVector2* p3, float f, float g);
UtVector3* SseVec3Hermite(UtVector3* out, const UtVector3* p1, const UtVector3* t1,
                          const UtVector3* p2, const UtVector3* t2, float s);
UtVector3* SseVec3CatmullRom(UtVector3* out, const UtVector3* p0, const UtVector3* p1,
                             const UtVector3* p2, const UtVector3* p3, float s);
UtVector3* SseVec3BaryCentric(UtVector3* out, const UtVector3* p1, const UtVector3* p2,
                              const UtVector3* p3, float f, float g);
UtVector4* SseVec4Hermite(UtVector4* out, const UtVector4* p1, const UtVector4* t1,
                          const UtVector4* p2, const UtVector4* t2, float s);
UtVector4* SseVec4CatmullRom(UtVector4* out, const UtVector4* p0, const UtVector4* p1,
                             const UtVector4* p2, const UtVector4* p3, float s);
UtVector4* SseVec4BaryCentric(UtVector4* out, const UtVector4* p1, const UtVector4* p2,
                              const UtVector4* p3, float f, float g);
float* SseFloat16To32Array(float* out, const UtFloat16* in, unsigned n);
UtVector4* SseVec2TransformArray(UtVector4* out, UINT outStride, const UtVector2* v, UINT vStride,
                                 const UtMatrix* m, UINT n);
UtVector2* SseVec2TransformCoordArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                      UINT vStride, const UtMatrix* m, UINT n);
UtVector2* SseVec2TransformNormalArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                       UINT vStride, const UtMatrix* m, UINT n);
UtVector4* SseVec3TransformArray(UtVector4* out, UINT outStride, const UtVector3* v, UINT vStride,
                                 const UtMatrix* m, UINT n);
UtVector3* SseVec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                      UINT vStride, const UtMatrix* m, UINT n);
UtVector3* SseVec3TransformNormalArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                       UINT vStride, const UtMatrix* m, UINT n);
UtVector4* SseVec4TransformArray(UtVector4* out, UINT outStride, const UtVector4* v, UINT vStride,
                                 const UtMatrix* m, UINT n);
UtPlane* SsePlaneTransformArray(UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride,
                                const UtMatrix* m, UINT n);
