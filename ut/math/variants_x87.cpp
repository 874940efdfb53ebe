// The x87 fast forms: generic formulas in extended precision.
#include "variants_x87.h"

#include <cmath>

#include "approx_inv_sqrt.h"
#include "math_primitives.h"
#include "vector_generic.h"

namespace {

using Ext = long double;

// (x, y, z, w) * m in extended precision, each member rounded once.
inline UtVector4 ExtRow(Ext x, Ext y, Ext z, Ext w, const UtMatrix& m) {
  return UtVector4(static_cast<float>(x * m._11 + y * m._21 + z * m._31 + w * m._41),
                   static_cast<float>(x * m._12 + y * m._22 + z * m._32 + w * m._42),
                   static_cast<float>(x * m._13 + y * m._23 + z * m._33 + w * m._43),
                   static_cast<float>(x * m._14 + y * m._24 + z * m._34 + w * m._44));
}

// Entry (i, j) of a * b in extended precision.
inline float ExtEntry(const UtMatrix& a, const UtMatrix& b, int i, int j) {
  return static_cast<float>(Ext(a.m[i][0]) * b.m[0][j] + Ext(a.m[i][1]) * b.m[1][j] +
                            Ext(a.m[i][2]) * b.m[2][j] + Ext(a.m[i][3]) * b.m[3][j]);
}

}  // namespace

UtVector4* X87Vec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m) {
  *out = ExtRow(v->x, v->y, 0, 1, *m);
  return out;
}

UtVector4* X87Vec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m) {
  *out = ExtRow(v->x, v->y, v->z, 1, *m);
  return out;
}

UtVector4* X87Vec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m) {
  *out = ExtRow(v->x, v->y, v->z, v->w, *m);
  return out;
}

UtPlane* X87PlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m) {
  const UtVector4 r = ExtRow(p->a, p->b, p->c, p->d, *m);
  *out = UtPlane(r.x, r.y, r.z, r.w);
  return out;
}

UtMatrix* X87MatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  if (out == m2 && out != m1) {
    // Column by column: column j of out needs column j of m2 only, read before it is written.
    for (int j = 0; j < 4; ++j) {
      float col[4];
      for (int i = 0; i < 4; ++i) col[i] = ExtEntry(*m1, *m2, i, j);
      for (int i = 0; i < 4; ++i) out->m[i][j] = col[i];
    }
    return out;
  }
  if (out == m2) {
    // Both inputs are out: only a copy of it keeps them.
    const UtMatrix copy = *m2;
    return X87MatrixMultiply(out, &copy, &copy);
  }
  // Row by row: row i of out needs row i of m1 only (and m2, which out is not).
  for (int i = 0; i < 4; ++i) {
    float row[4];
    for (int j = 0; j < 4; ++j) row[j] = ExtEntry(*m1, *m2, i, j);
    for (int j = 0; j < 4; ++j) out->m[i][j] = row[j];
  }
  return out;
}

UtMatrix* X87MatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  UtMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[j][i] = ExtEntry(*m1, *m2, i, j);
  *out = r;
  return out;
}

UtVector2* X87Vec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
  const Ext x = v->x, y = v->y;
  *out = UtVector2(static_cast<float>(x * m->_11 + y * m->_21),
                   static_cast<float>(x * m->_12 + y * m->_22));
  return out;
}

UtVector3* X87Vec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  const Ext x = v->x, y = v->y, z = v->z;
  *out = UtVector3(static_cast<float>(x * m->_11 + y * m->_21 + z * m->_31),
                   static_cast<float>(x * m->_12 + y * m->_22 + z * m->_32),
                   static_cast<float>(x * m->_13 + y * m->_23 + z * m->_33));
  return out;
}

UtVector3* X87Vec3Normalize(UtVector3* out, const UtVector3* v) {
  const Ext x = v->x, y = v->y, z = v->z;
  const float lengthSq = static_cast<float>(x * x + y * y + z * z);
  // The table serves positive normal floats only: a squared length that is zero, denormal,
  // infinite or NaN takes the generic rule (zeros for the small ones), so (1e-20, 0, 0) does
  // not come out scaled by a meaningless factor.
  if (!(lengthSq > kNormalizeFloor) || std::isinf(lengthSq)) return GenericVec3Normalize(out, v);
  if (std::fabs(lengthSq - 1.0f) <= 1e-5f) {
    if (out != v) *out = *v;
    return out;
  }
  const float r = ApproxInvSqrt(lengthSq);
  *out = UtVector3(v->x * r, v->y * r, v->z * r);
  return out;
}
