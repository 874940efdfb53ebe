// The generic forms of the dispatched matrix routines. The public entry points
// (math_entry_points.cpp) reach these unless a processor-specific form takes their place; each
// generic form is named after its public routine with "Generic" in place of "Ut".
#pragma once

#include "ut_math.h"

// The generic forms of the yaw-pitch-roll, shadow and reflection matrices shown elsewhere reach
// other routines only through public Ut entry points, so any processor-specific form installed
// there is used by them too.
UtMatrix* GenericMatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtMatrix* GenericMatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtMatrix* GenericMatrixTranspose(UtMatrix* out, const UtMatrix* m);
float GenericMatrixDeterminant(const UtMatrix* m);
UtMatrix* GenericMatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m);

UtMatrix* GenericMatrixScaling(UtMatrix* out, float sx, float sy, float sz);
UtMatrix* GenericMatrixTranslation(UtMatrix* out, float x, float y, float z);
UtMatrix* GenericMatrixRotationX(UtMatrix* out, float angle);
UtMatrix* GenericMatrixRotationY(UtMatrix* out, float angle);
UtMatrix* GenericMatrixRotationZ(UtMatrix* out, float angle);
// The yaw-pitch-roll matrix is built by converting a quaternion with this routine, reached through
// the public UtMatrixRotationQuaternion.
UtMatrix* GenericMatrixRotationQuaternion(UtMatrix* out, const UtQuaternion* q);

UtMatrix* GenericMatrixTransformation(UtMatrix* out, const UtVector3* scalingCentre,
                                      const UtQuaternion* scalingRotation, const UtVector3* scaling,
                                      const UtVector3* rotationCentre, const UtQuaternion* rotation,
                                      const UtVector3* translation);
UtMatrix* GenericMatrixTransformation2D(UtMatrix* out, const UtVector2* scalingCentre,
                                        float scalingRotation, const UtVector2* scaling,
                                        const UtVector2* rotationCentre, float rotation,
                                        const UtVector2* translation);
UtMatrix* GenericMatrixAffineTransformation(UtMatrix* out, float scaling,
                                            const UtVector3* rotationCentre,
                                            const UtQuaternion* rotation,
                                            const UtVector3* translation);
UtMatrix* GenericMatrixAffineTransformation2D(UtMatrix* out, float scaling,
                                              const UtVector2* rotationCentre, float rotation,
                                              const UtVector2* translation);

// Matrices that normalise their input first.
UtMatrix* GenericMatrixRotationAxis(UtMatrix* out, const UtVector3* axis, float angle);
// Works through a quaternion: UtQuaternionRotationYawPitchRoll, then UtMatrixRotationQuaternion,
// both public routines.
UtMatrix* GenericMatrixRotationYawPitchRoll(UtMatrix* out, float yaw, float pitch, float roll);
// Normalises the plane, then sets out_ij = dot(P, L) on the diagonal minus P_i L_j, with all four
// components of L used as given.
UtMatrix* GenericMatrixShadow(UtMatrix* out, const UtVector4* light, const UtPlane* plane);
// Normalises the plane, then fills the first three columns with I - 2 P N and the last with (0, 0,
// 0, 1); for the plane (0, 1, 0, 0), y = 0, this gives diag(1, -1, 1, 1).
UtMatrix* GenericMatrixReflect(UtMatrix* out, const UtPlane* plane);
