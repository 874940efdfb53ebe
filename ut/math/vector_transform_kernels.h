// One element of each vector transform, on values: the single routines and their strided array
// forms share these, so an element transformed alone or inside an array gives the same bits.
#pragma once

#include <cstddef>
#include <cstring>

#include "math_primitives.h"
#include "ut_math.h"

// (x, y, z, w) * m; the 2D and 3D forms pass z = 0 and w = 1 through the same sums, each column
// summed from the first row down.
inline UtVector4 TransformRow(float x, float y, float z, float w, const UtMatrix& m) {
  return UtVector4(x * m._11 + y * m._21 + z * m._31 + w * m._41,
                   x * m._12 + y * m._22 + z * m._32 + w * m._42,
                   x * m._13 + y * m._23 + z * m._33 + w * m._43,
                   x * m._14 + y * m._24 + z * m._34 + w * m._44);
}

inline UtVector4 Transform2(const UtVector2& v, const UtMatrix& m) {
  return UtVector4(v.x * m._11 + v.y * m._21 + m._41, v.x * m._12 + v.y * m._22 + m._42,
                   v.x * m._13 + v.y * m._23 + m._43, v.x * m._14 + v.y * m._24 + m._44);
}

inline UtVector4 Transform3(const UtVector3& v, const UtMatrix& m) {
  return UtVector4(v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41,
                   v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
                   v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43,
                   v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44);
}

inline UtVector4 Transform4(const UtVector4& v, const UtMatrix& m) {
  return TransformRow(v.x, v.y, v.z, v.w, m);
}

// The projective division: a w within 2^-23 of 1 leaves the point as it is, any other w (0
// included, giving infinities or NaNs) divides through one reciprocal.
inline UtVector2 TransformCoord2(const UtVector2& v, const UtMatrix& m) {
  const UtVector4 t = Transform2(v, m);
  if (IsNearlyEqual(t.w, 1.0f)) return UtVector2(t.x, t.y);
  const float r = Reciprocal(t.w);
  return UtVector2(t.x * r, t.y * r);
}

inline UtVector3 TransformCoord3(const UtVector3& v, const UtMatrix& m) {
  const UtVector4 t = Transform3(v, m);
  if (IsNearlyEqual(t.w, 1.0f)) return UtVector3(t.x, t.y, t.z);
  const float r = Reciprocal(t.w);
  return UtVector3(t.x * r, t.y * r, t.z * r);
}

inline UtVector2 TransformNormal2(const UtVector2& v, const UtMatrix& m) {
  return UtVector2(v.x * m._11 + v.y * m._21, v.x * m._12 + v.y * m._22);
}

inline UtVector3 TransformNormal3(const UtVector3& v, const UtMatrix& m) {
  return UtVector3(v.x * m._11 + v.y * m._21 + v.z * m._31,
                   v.x * m._12 + v.y * m._22 + v.z * m._32,
                   v.x * m._13 + v.y * m._23 + v.z * m._33);
}

// Applies kernel to n strided elements. Each element is copied in whole before its result is
// copied out, so equal input and output (pointer and stride) transform in place, and the copies
// make no alignment demand. The matrix is copied once: the loop then keeps it in registers.
template <typename Out, typename In, typename Kernel>
inline Out* TransformStrided(Out* out, UINT outStride, const In* in, UINT inStride,
                             const UtMatrix* m, UINT n, Kernel kernel) {
  const UtMatrix matrix = *m;
  unsigned char* dst = reinterpret_cast<unsigned char*>(out);
  const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
  for (UINT i = 0; i < n; ++i) {
    In v;
    std::memcpy(&v, src + size_t{i} * inStride, sizeof v);
    const Out r = kernel(v, matrix);
    std::memcpy(dst + size_t{i} * outStride, &r, sizeof r);
  }
  return out;
}
