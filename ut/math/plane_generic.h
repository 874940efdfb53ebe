// The generic forms of the dispatched plane routines, each named after its public routine with
// "Generic" in place of "Ut".
#pragma once

#include "ut_math.h"

UtPlane* GenericPlaneNormalize(UtPlane* out, const UtPlane* p);
UtPlane* GenericPlaneFromPointNormal(UtPlane* out, const UtVector3* point,
                                     const UtVector3* normal);
UtPlane* GenericPlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                                const UtVector3* p3);
UtVector3* GenericPlaneIntersectLine(UtVector3* out, const UtPlane* plane, const UtVector3* p1,
                                     const UtVector3* p2);
UtPlane* GenericPlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m);
UtPlane* GenericPlaneTransformArray(UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride,
                                    const UtMatrix* m, UINT n);
