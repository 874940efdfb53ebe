// The 3DNow! forms (AMD level, when the processor reports MMX and 3DNow!), reproducing that
// family's arithmetic in portable C++ (amd_arithmetic.h): no denormals, reciprocals from an
// estimate and two refinement steps, reciprocal square roots from an estimate and two steps,
// normalisation to zeros at squared lengths not above 2^-126 with no near-1 shortcut,
// projective transforms that always divide by w, the octant sine and cosine, and half-precision
// arrays four values at a time (the encoder forms half denormals by a float addition of 2^-14).
// Every slot the AMD level marks for 3DNow! has its form here.
//
// Slot routine                             form
//  0   UtVec2Transform                      ThreeDNowVec2Transform
//  1   UtVec3Transform                      ThreeDNowVec3Transform
//  2   UtVec4Transform                      ThreeDNowVec4Transform
//  3   UtMatrixMultiply                     ThreeDNowMatrixMultiply
//  4   UtMatrixMultiplyTranspose            ThreeDNowMatrixMultiplyTranspose
//  5   UtVec2TransformNormal                ThreeDNowVec2TransformNormal
//  6   UtVec3TransformNormal                ThreeDNowVec3TransformNormal
//  7   UtVec3Normalize                      ThreeDNowVec3Normalize
//  8   UtVec4Normalize                      ThreeDNowVec4Normalize
//  9   UtVec2TransformCoord                 ThreeDNowVec2TransformCoord
// 10   UtVec3TransformCoord                 ThreeDNowVec3TransformCoord
// 11   UtMatrixDeterminant                  ThreeDNowMatrixDeterminant
// 12   UtPlaneFromPointNormal               ThreeDNowPlaneFromPointNormal
// 13   UtPlaneFromPoints                    ThreeDNowPlaneFromPoints
// 14   UtVec3Project                        ThreeDNowVec3Project
// 15   UtVec3Unproject                      ThreeDNowVec3Unproject
// 16   UtVec4Cross                          ThreeDNowVec4Cross
// 17   UtVec2Hermite                        ThreeDNowVec2Hermite
// 18   UtMatrixInverse                      ThreeDNowMatrixInverse
// 19   UtQuaternionMultiply                 ThreeDNowQuaternionMultiply
// 20   UtQuaternionNormalize                ThreeDNowQuaternionNormalize
// 21   UtPlaneNormalize                     ThreeDNowPlaneNormalize
// 22   UtPlaneIntersectLine                 ThreeDNowPlaneIntersectLine
// 23   UtQuaternionToAxisAngle              ThreeDNowQuaternionToAxisAngle
// 24   UtQuaternionRotationMatrix           ThreeDNowQuaternionRotationMatrix
// 25   UtQuaternionRotationYawPitchRoll     ThreeDNowQuaternionRotationYawPitchRoll
// 26   UtMatrixTranslation                  ThreeDNowMatrixTranslation
// 27   UtMatrixShadow                       ThreeDNowMatrixShadow
// 28   UtMatrixReflect                      ThreeDNowMatrixReflect
// 29   UtQuaternionRotationAxis             ThreeDNowQuaternionRotationAxis
// 30   UtMatrixRotationX                    ThreeDNowMatrixRotationX
// 31   UtMatrixRotationY                    ThreeDNowMatrixRotationY
// 32   UtMatrixRotationZ                    ThreeDNowMatrixRotationZ
// 33   UtMatrixScaling                      ThreeDNowMatrixScaling
// 34   UtPlaneTransform                     ThreeDNowPlaneTransform
// 35   UtQuaternionSlerp                    ThreeDNowQuaternionSlerp
// 36   UtQuaternionBaryCentric              ThreeDNowQuaternionBaryCentric
// 37   UtMatrixTranspose                    ThreeDNowMatrixTranspose
// 38   UtMatrixRotationQuaternion           ThreeDNowMatrixRotationQuaternion
// 40   UtMatrixRotationYawPitchRoll         ThreeDNowMatrixRotationYawPitchRoll
// 41   UtMatrixAffineTransformation         ThreeDNowMatrixAffineTransformation
// 42   UtMatrixRotationAxis                 ThreeDNowMatrixRotationAxis
// 43   UtQuaternionSquad                    ThreeDNowQuaternionSquad
// 44   UtQuaternionInverse                  ThreeDNowQuaternionInverse
// 45   UtQuaternionSquadSetup               ThreeDNowQuaternionSquadSetup
// 46   UtVec2Normalize                      ThreeDNowVec2Normalize
// 47   UtVec2CatmullRom                     ThreeDNowVec2CatmullRom
// 48   UtVec2BaryCentric                    ThreeDNowVec2BaryCentric
// 49   UtVec3Hermite                        ThreeDNowVec3Hermite
// 50   UtVec3CatmullRom                     ThreeDNowVec3CatmullRom
// 51   UtVec3BaryCentric                    ThreeDNowVec3BaryCentric
// 52   UtVec4Hermite                        ThreeDNowVec4Hermite
// 53   UtVec4CatmullRom                     ThreeDNowVec4CatmullRom
// 54   UtVec4BaryCentric                    ThreeDNowVec4BaryCentric
// 55   UtQuaternionLn                       ThreeDNowQuaternionLn
// 56   UtQuaternionExp                      ThreeDNowQuaternionExp
// 57   UtFloat32To16Array                   ThreeDNowFloat32To16Array
// 58   UtFloat16To32Array                   ThreeDNowFloat16To32Array
#pragma once

#include "ut_math.h"

UtVector4* ThreeDNowVec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m);
UtVector4* ThreeDNowVec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m);
UtVector4* ThreeDNowVec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m);
UtMatrix* ThreeDNowMatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtMatrix* ThreeDNowMatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtVector2* ThreeDNowVec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m);
UtVector3* ThreeDNowVec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m);
UtVector3* ThreeDNowVec3Normalize(UtVector3* out, const UtVector3* v);
UtVector4* ThreeDNowVec4Normalize(UtVector4* out, const UtVector4* v);
UtVector2* ThreeDNowVec2TransformCoord(UtVector2* out, const UtVector2* v, const UtMatrix* m);
UtVector3* ThreeDNowVec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m);
float ThreeDNowMatrixDeterminant(const UtMatrix* m);
UtPlane* ThreeDNowPlaneFromPointNormal(UtPlane* out, const UtVector3* point,
                                       const UtVector3* normal);
UtPlane* ThreeDNowPlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                                  const UtVector3* p3);
UtVector3* ThreeDNowVec3Project(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                                const UtMatrix* projection, const UtMatrix* view,
                                const UtMatrix* world);
UtVector3* ThreeDNowVec3Unproject(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                                  const UtMatrix* projection, const UtMatrix* view,
                                  const UtMatrix* world);
UtVector4* ThreeDNowVec4Cross(UtVector4* out, const UtVector4* u4, const UtVector4* v4,
                              const UtVector4* w4);
UtVector2* ThreeDNowVec2Hermite(UtVector2* out, const UtVector2* p1, const UtVector2* t1,
                                const UtVector2* p2, const UtVector2* t2, float s);
UtMatrix* ThreeDNowMatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m);
UtQuaternion* ThreeDNowQuaternionMultiply(UtQuaternion* out, const UtQuaternion* q1,
                                          const UtQuaternion* q2);
UtQuaternion* ThreeDNowQuaternionNormalize(UtQuaternion* out, const UtQuaternion* q);
UtPlane* ThreeDNowPlaneNormalize(UtPlane* out, const UtPlane* p);
UtVector3* ThreeDNowPlaneIntersectLine(UtVector3* out, const UtPlane* plane, const UtVector3* p1,
                                       const UtVector3* p2);
void ThreeDNowQuaternionToAxisAngle(const UtQuaternion* q, UtVector3* axis, float* angle);
UtQuaternion* ThreeDNowQuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* matrix);
UtQuaternion* ThreeDNowQuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                                      float roll);
UtMatrix* ThreeDNowMatrixTranslation(UtMatrix* out, float x, float y, float z);
UtMatrix* ThreeDNowMatrixShadow(UtMatrix* out, const UtVector4* light, const UtPlane* plane);
UtMatrix* ThreeDNowMatrixReflect(UtMatrix* out, const UtPlane* plane);
UtQuaternion* ThreeDNowQuaternionRotationAxis(UtQuaternion* out, const UtVector3* axis,
                                              float angle);
UtMatrix* ThreeDNowMatrixRotationX(UtMatrix* out, float angle);
UtMatrix* ThreeDNowMatrixRotationY(UtMatrix* out, float angle);
UtMatrix* ThreeDNowMatrixRotationZ(UtMatrix* out, float angle);
UtMatrix* ThreeDNowMatrixScaling(UtMatrix* out, float sx, float sy, float sz);
UtPlane* ThreeDNowPlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m);
UtQuaternion* ThreeDNowQuaternionSlerp(UtQuaternion* out, const UtQuaternion* q1,
                                       const UtQuaternion* q2, float t);
UtQuaternion* ThreeDNowQuaternionBaryCentric(UtQuaternion* out, const UtQuaternion* q1,
                                             const UtQuaternion* q2, const UtQuaternion* q3,
                                             float f, float g);
UtMatrix* ThreeDNowMatrixTranspose(UtMatrix* out, const UtMatrix* m);
UtMatrix* ThreeDNowMatrixRotationQuaternion(UtMatrix* out, const UtQuaternion* q);
UtMatrix* ThreeDNowMatrixRotationYawPitchRoll(UtMatrix* out, float yaw, float pitch, float roll);
UtMatrix* ThreeDNowMatrixAffineTransformation(UtMatrix* out, float scaling,
                                              const UtVector3* rotationCentre,
                                              const UtQuaternion* rotation,
                                              const UtVector3* translation);
UtMatrix* ThreeDNowMatrixRotationAxis(UtMatrix* out, const UtVector3* axis, float angle);
UtQuaternion* ThreeDNowQuaternionSquad(UtQuaternion* out, const UtQuaternion* q1,
                                       const UtQuaternion* a, const UtQuaternion* b,
                                       const UtQuaternion* c, float t);
UtQuaternion* ThreeDNowQuaternionInverse(UtQuaternion* out, const UtQuaternion* q);
void ThreeDNowQuaternionSquadSetup(UtQuaternion* aOut, UtQuaternion* bOut, UtQuaternion* cOut,
                                   const UtQuaternion* q0, const UtQuaternion* q1,
                                   const UtQuaternion* q2, const UtQuaternion* q3);
UtVector2* ThreeDNowVec2Normalize(UtVector2* out, const UtVector2* v);
UtVector2* ThreeDNowVec2CatmullRom(UtVector2* out, const UtVector2* p0, const UtVector2* p1,
                                   const UtVector2* p2, const UtVector2* p3, float s);
UtVector2* ThreeDNowVec2BaryCentric(UtVector2* out, const UtVector2* p1, const UtVector2* p2,
                                    const UtVector2* p3, float f, float g);
UtVector3* ThreeDNowVec3Hermite(UtVector3* out, const UtVector3* p1, const UtVector3* t1,
                                const UtVector3* p2, const UtVector3* t2, float s);
UtVector3* ThreeDNowVec3CatmullRom(UtVector3* out, const UtVector3* p0, const UtVector3* p1,
                                   const UtVector3* p2, const UtVector3* p3, float s);
UtVector3* ThreeDNowVec3BaryCentric(UtVector3* out, const UtVector3* p1, const UtVector3* p2,
                                    const UtVector3* p3, float f, float g);
UtVector4* ThreeDNowVec4Hermite(UtVector4* out, const UtVector4* p1, const UtVector4* t1,
                                const UtVector4* p2, const UtVector4* t2, float s);
UtVector4* ThreeDNowVec4CatmullRom(UtVector4* out, const UtVector4* p0, const UtVector4* p1,
                                   const UtVector4* p2, const UtVector4* p3, float s);
UtVector4* ThreeDNowVec4BaryCentric(UtVector4* out, const UtVector4* p1, const UtVector4* p2,
                                    const UtVector4* p3, float f, float g);
UtQuaternion* ThreeDNowQuaternionLn(UtQuaternion* out, const UtQuaternion* q);
UtQuaternion* ThreeDNowQuaternionExp(UtQuaternion* out, const UtQuaternion* q);
UtFloat16* ThreeDNowFloat32To16Array(UtFloat16* out, const float* in, unsigned n);
float* ThreeDNowFloat16To32Array(float* out, const UtFloat16* in, unsigned n);
