// The AMD SSE array forms, installed at the AMD level whenever the processor reports SSE. The
// transforms without a division go one element per step; the projective, direction and 2D
// forms go four at a time from four elements up, with the 3DNow! single forms (variants_3dnow.h)
// below four elements and for a remainder when output and input may overlap. Projective forms
// divide through the refined SSE reciprocal.
//
// Slot routine                             form
// 59   UtVec2TransformArray                 AmdSseVec2TransformArray
// 60   UtVec2TransformCoordArray            AmdSseVec2TransformCoordArray
// 61   UtVec2TransformNormalArray           AmdSseVec2TransformNormalArray
// 62   UtVec3TransformArray                 AmdSseVec3TransformArray
// 63   UtVec3TransformCoordArray            AmdSseVec3TransformCoordArray
// 64   UtVec3TransformNormalArray           AmdSseVec3TransformNormalArray
// 65   UtVec4TransformArray                 AmdSseVec4TransformArray
// 68   UtPlaneTransformArray                AmdSsePlaneTransformArray
#pragma once

#include "ut_math.h"

UtVector4* AmdSseVec2TransformArray(UtVector4* out, UINT outStride, const UtVector2* v,
                                    UINT vStride, const UtMatrix* m, UINT n);
UtVector2* AmdSseVec2TransformCoordArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                         UINT vStride, const UtMatrix* m, UINT n);
UtVector2* AmdSseVec2TransformNormalArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                          UINT vStride, const UtMatrix* m, UINT n);
UtVector4* AmdSseVec3TransformArray(UtVector4* out, UINT outStride, const UtVector3* v,
                                    UINT vStride, const UtMatrix* m, UINT n);
UtVector3* AmdSseVec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                         UINT vStride, const UtMatrix* m, UINT n);
UtVector3* AmdSseVec3TransformNormalArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                          UINT vStride, const UtMatrix* m, UINT n);
UtVector4* AmdSseVec4TransformArray(UtVector4* out, UINT outStride, const UtVector4* v,
                                    UINT vStride, const UtMatrix* m, UINT n);
UtPlane* AmdSsePlaneTransformArray(UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride,
                                   const UtMatrix* m, UINT n);
