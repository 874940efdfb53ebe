// The generic forms of the dispatched vector routines, each named after its public routine with
// "Generic" in place of "Ut" (see ut_math_vector.h for what they compute).
#pragma once

#include "ut_math.h"

// Normalize passes the squared length of v to NormalizeWith and returns what that returns.
UtVector2* GenericVec2Normalize(UtVector2* out, const UtVector2* v);
UtVector3* GenericVec3Normalize(UtVector3* out, const UtVector3* v);
UtVector4* GenericVec4Normalize(UtVector4* out, const UtVector4* v);

// Hermite, CatmullRom and BaryCentric store through out and return out, so a call can be nested in
// another.
UtVector2* GenericVec2Hermite(UtVector2* out, const UtVector2* p1, const UtVector2* t1,
                              const UtVector2* p2, const UtVector2* t2, float s);
UtVector3* GenericVec3Hermite(UtVector3* out, const UtVector3* p1, const UtVector3* t1,
                              const UtVector3* p2, const UtVector3* t2, float s);
UtVector4* GenericVec4Hermite(UtVector4* out, const UtVector4* p1, const UtVector4* t1,
                              const UtVector4* p2, const UtVector4* t2, float s);
UtVector2* GenericVec2CatmullRom(UtVector2* out, const UtVector2* p0, const UtVector2* p1,
                                 const UtVector2* p2, const UtVector2* p3, float s);
UtVector3* GenericVec3CatmullRom(UtVector3* out, const UtVector3* p0, const UtVector3* p1,
                                 const UtVector3* p2, const UtVector3* p3, float s);
UtVector4* GenericVec4CatmullRom(UtVector4* out, const UtVector4* p0, const UtVector4* p1,
                                 const UtVector4* p2, const UtVector4* p3, float s);
UtVector2* GenericVec2BaryCentric(UtVector2* out, const UtVector2* p1, const UtVector2* p2,
                                  const UtVector2* p3, float f, float g);
UtVector3* GenericVec3BaryCentric(UtVector3* out, const UtVector3* p1, const UtVector3* p2,
                                  const UtVector3* p3, float f, float g);
UtVector4* GenericVec4BaryCentric(UtVector4* out, const UtVector4* p1, const UtVector4* p2,
                                  const UtVector4* p3, float f, float g);

// Transform treats a 2D or 3D input as a point with z = 0 and w = 1, multiplies it as a row vector
// so that row 4 of m adds translation, and returns all four components without dividing by w.
UtVector4* GenericVec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m);
UtVector4* GenericVec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m);
UtVector4* GenericVec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m);
// TransformCoord forms the same product and returns its x, y (and z) after the division by w.
UtVector2* GenericVec2TransformCoord(UtVector2* out, const UtVector2* v, const UtMatrix* m);
UtVector3* GenericVec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m);
// TransformNormal uses only the upper-left 2x2 or 3x3 of m, so translation never moves a
// direction.
UtVector2* GenericVec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m);
UtVector3* GenericVec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m);

// Array forms: element i is read at byte offset i * vStride from v and written at i * outStride
// from out, so strides count bytes and packed arrays pass the element size; n = 0 writes nothing.
// outStride must cover the output type, sixteen bytes for the UtVector4 results, or later results
// overwrite earlier ones.
UtVector4* GenericVec2TransformArray(UtVector4* out, UINT outStride, const UtVector2* v,
                                     UINT vStride, const UtMatrix* m, UINT n);
UtVector2* GenericVec2TransformCoordArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                          UINT vStride, const UtMatrix* m, UINT n);
UtVector2* GenericVec2TransformNormalArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                           UINT vStride, const UtMatrix* m, UINT n);
UtVector4* GenericVec3TransformArray(UtVector4* out, UINT outStride, const UtVector3* v,
                                     UINT vStride, const UtMatrix* m, UINT n);
UtVector3* GenericVec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                          UINT vStride, const UtMatrix* m, UINT n);
UtVector3* GenericVec3TransformNormalArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                           UINT vStride, const UtMatrix* m, UINT n);
UtVector4* GenericVec4TransformArray(UtVector4* out, UINT outStride, const UtVector4* v,
                                     UINT vStride, const UtMatrix* m, UINT n);

// Cross returns a vector orthogonal to all three arguments; their order decides its sign.
UtVector4* GenericVec4Cross(UtVector4* out, const UtVector4* u, const UtVector4* v,
                            const UtVector4* w);

// Project sends v through world * view * projection, leaving out any null matrix, and divides by
// w. With a viewport it then maps x from -1..1 to X..X + Width, y from 1..-1 to Y..Y + Height and
// z from 0..1 to MinZ..MaxZ; for example, x = 0 with X = 0 and Width = 640 gives 320. A null
// viewport leaves the point as it is after the division.
UtVector3* GenericVec3Project(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                              const UtMatrix* projection, const UtMatrix* view,
                              const UtMatrix* world);
// Unproject undoes this through the inverse of the combined matrix; a matrix with no inverse gives
// NaN in every component.
UtVector3* GenericVec3Unproject(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                                const UtMatrix* projection, const UtMatrix* view,
                                const UtMatrix* world);
UtVector3* GenericVec3ProjectArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                   UINT vStride, const D3DVIEWPORT9* viewport,
                                   const UtMatrix* projection, const UtMatrix* view,
                                   const UtMatrix* world, UINT n);
UtVector3* GenericVec3UnprojectArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                     UINT vStride, const D3DVIEWPORT9* viewport,
                                     const UtMatrix* projection, const UtMatrix* view,
                                     const UtMatrix* world, UINT n);
