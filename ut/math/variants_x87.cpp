// The x87 fast forms: the generic formulas at the generic routines' single precision (evaluating
// them in the 80-bit long double instead costs over twice the generic time on current
// processors, which run long double through the old x87 stack).
#include "variants_x87.h"

#include <cmath>

#include "approx_inv_sqrt.h"
#include "math_primitives.h"
#include "vector_generic.h"

namespace {

// The first `count` members of v times m, plus row 4 when `affine`, each column summed from the
// first row down.
template <int count, bool affine>
inline UtVector4 Row(const float* v, const UtMatrix& m) {
  float r[4];
  for (int j = 0; j < 4; ++j) {
    float s = v[0] * m.m[0][j];
    for (int k = 1; k < count; ++k) s += v[k] * m.m[k][j];
    if (affine) s += m.m[3][j];
    r[j] = s;
  }
  return UtVector4(r[0], r[1], r[2], r[3]);
}

// Entry (i, j) of a * b, summed left to right.
inline float Entry(const UtMatrix& a, const UtMatrix& b, int i, int j) {
  return a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
         a.m[i][3] * b.m[3][j];
}

}  // namespace

UtVector4* X87Vec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m) {
  *out = Row<2, true>(&v->x, *m);
  return out;
}

UtVector4* X87Vec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m) {
  *out = Row<3, true>(&v->x, *m);
  return out;
}

UtVector4* X87Vec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m) {
  *out = Row<4, false>(&v->x, *m);
  return out;
}

UtPlane* X87PlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m) {
  const UtVector4 r = Row<4, false>(&p->a, *m);
  *out = UtPlane(r.x, r.y, r.z, r.w);
  return out;
}

UtMatrix* X87MatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  if (out == m2 && out != m1) {
    // Column by column: column j of out needs column j of m2 only, read before it is written.
    for (int j = 0; j < 4; ++j) {
      float col[4];
      for (int i = 0; i < 4; ++i) col[i] = Entry(*m1, *m2, i, j);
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
    for (int j = 0; j < 4; ++j) row[j] = Entry(*m1, *m2, i, j);
    for (int j = 0; j < 4; ++j) out->m[i][j] = row[j];
  }
  return out;
}

UtMatrix* X87MatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  UtMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[j][i] = Entry(*m1, *m2, i, j);
  *out = r;
  return out;
}

UtVector2* X87Vec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
  const UtVector4 r = Row<2, false>(&v->x, *m);
  *out = UtVector2(r.x, r.y);
  return out;
}

UtVector3* X87Vec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  const UtVector4 r = Row<3, false>(&v->x, *m);
  *out = UtVector3(r.x, r.y, r.z);
  return out;
}

UtVector3* X87Vec3Normalize(UtVector3* out, const UtVector3* v) {
  const float lengthSq = v->x * v->x + v->y * v->y + v->z * v->z;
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
