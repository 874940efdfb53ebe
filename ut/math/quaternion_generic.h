// The generic forms of the dispatched quaternion routines, each named after its public routine
// with "Generic" in place of "Ut".
#pragma once

#include "ut_math.h"

// Unlike the other routines declared here, this one returns nothing and hands back both results
// through the axis and angle pointers.
void GenericQuaternionToAxisAngle(const UtQuaternion* q, UtVector3* axis, float* angle);
// Every routine below that returns a UtQuaternion pointer takes its destination, out, as its first
// parameter.
UtQuaternion* GenericQuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m);
UtQuaternion* GenericQuaternionRotationAxis(UtQuaternion* out, const UtVector3* axis,
                                            float angle);
UtQuaternion* GenericQuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                                    float roll);
UtQuaternion* GenericQuaternionMultiply(UtQuaternion* out, const UtQuaternion* q1,
                                        const UtQuaternion* q2);
UtQuaternion* GenericQuaternionNormalize(UtQuaternion* out, const UtQuaternion* q);
UtQuaternion* GenericQuaternionInverse(UtQuaternion* out, const UtQuaternion* q);
UtQuaternion* GenericQuaternionLn(UtQuaternion* out, const UtQuaternion* q);
UtQuaternion* GenericQuaternionExp(UtQuaternion* out, const UtQuaternion* q);
UtQuaternion* GenericQuaternionSlerp(UtQuaternion* out, const UtQuaternion* q1,
                                     const UtQuaternion* q2, float t);
UtQuaternion* GenericQuaternionSquad(UtQuaternion* out, const UtQuaternion* q1,
                                     const UtQuaternion* a, const UtQuaternion* b,
                                     const UtQuaternion* c, float t);
// Writes three destinations, aOut, bOut and cOut, from four input quaternions; they have the same
// type as the a, b and c that Squad takes after q1.
void GenericQuaternionSquadSetup(UtQuaternion* aOut, UtQuaternion* bOut, UtQuaternion* cOut,
                                 const UtQuaternion* q0, const UtQuaternion* q1,
                                 const UtQuaternion* q2, const UtQuaternion* q3);
UtQuaternion* GenericQuaternionBaryCentric(UtQuaternion* out, const UtQuaternion* q1,
                                           const UtQuaternion* q2, const UtQuaternion* q3,
                                           float f, float g);
