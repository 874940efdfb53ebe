// Generic transforms of vectors by a matrix: points, projective points and directions, one at a
// time and as strided arrays.
#include "vector_generic.h"
#include "vector_transform_kernels.h"

// Each single routine evaluates its kernel from vector_transform_kernels.h into a complete value
// before storing it, so out may point at v in the forms whose input and output types match.
UtVector4* GenericVec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m) {
  *out = Transform2(*v, *m);
  return out;
}

UtVector4* GenericVec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m) {
  *out = Transform3(*v, *m);
  return out;
}

UtVector4* GenericVec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m) {
  *out = Transform4(*v, *m);
  return out;
}

// The product's x and y are divided by its w. Example: m equal to the identity except m._44 = 2
// turns (4, 6) into (2, 3).
UtVector2* GenericVec2TransformCoord(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
  *out = TransformCoord2(*v, *m);
  return out;
}

UtVector3* GenericVec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  *out = TransformCoord3(*v, *m);
  return out;
}

// Row 4 of m is ignored: with m a translation by (5, 0), (1, 0) stays (1, 0), where
// TransformCoord2 gives (6, 0).
UtVector2* GenericVec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
  *out = TransformNormal2(*v, *m);
  return out;
}

UtVector3* GenericVec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  *out = TransformNormal3(*v, *m);
  return out;
}

// The array forms hand the matching kernel to TransformStrided, so each element goes through the
// same kernel as its single routine.
UtVector4* GenericVec2TransformArray(UtVector4* out, UINT outStride, const UtVector2* v,
                                     UINT vStride, const UtMatrix* m, UINT n) {
  return TransformStrided(out, outStride, v, vStride, m, n, Transform2);
}

UtVector2* GenericVec2TransformCoordArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                          UINT vStride, const UtMatrix* m, UINT n) {
  return TransformStrided(out, outStride, v, vStride, m, n, TransformCoord2);
}

UtVector2* GenericVec2TransformNormalArray(UtVector2* out, UINT outStride, const UtVector2* v,
                                           UINT vStride, const UtMatrix* m, UINT n) {
  return TransformStrided(out, outStride, v, vStride, m, n, TransformNormal2);
}

// UtVector4 results take sixteen bytes each, so a packed output needs an outStride of at least 16
// or later elements overwrite earlier ones.
UtVector4* GenericVec3TransformArray(UtVector4* out, UINT outStride, const UtVector3* v,
                                     UINT vStride, const UtMatrix* m, UINT n) {
  return TransformStrided(out, outStride, v, vStride, m, n, Transform3);
}

UtVector3* GenericVec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                          UINT vStride, const UtMatrix* m, UINT n) {
  return TransformStrided(out, outStride, v, vStride, m, n, TransformCoord3);
}

UtVector3* GenericVec3TransformNormalArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                           UINT vStride, const UtMatrix* m, UINT n) {
  return TransformStrided(out, outStride, v, vStride, m, n, TransformNormal3);
}

UtVector4* GenericVec4TransformArray(UtVector4* out, UINT outStride, const UtVector4* v,
                                     UINT vStride, const UtMatrix* m, UINT n) {
  return TransformStrided(out, outStride, v, vStride, m, n, Transform4);
}
