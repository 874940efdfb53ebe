// Matrices built from a normalised input: rotation about an axis, yaw-pitch-roll rotation, the
// look-at view matrices (called directly, never replaced), and the shadow and reflection
// matrices. The inputs are normalised through the public routines, so degenerate ones become
// zero vectors and give what the formulas then give.
#include "math_primitives.h"
#include "matrix_generic.h"

namespace {

// The view matrix whose columns are the camera's axes: v * out expresses v in the camera's frame.
UtMatrix* LookAt(UtMatrix* out, const UtVector3& eye, const UtVector3& zDirection,
                 const UtVector3& up) {
  UtVector3 z, x, y;
  UtVec3Normalize(&z, &zDirection);
  UtVec3Cross(&x, &up, &z);
  UtVec3Normalize(&x, &x);
  UtVec3Cross(&y, &z, &x);  // unit already, up to rounding
  *out = UtMatrix(x.x, y.x, z.x, 0,
                  x.y, y.y, z.y, 0,
                  x.z, y.z, z.z, 0,
                  -UtVec3Dot(&x, &eye), -UtVec3Dot(&y, &eye), -UtVec3Dot(&z, &eye), 1);
  return out;
}

}  // namespace

UtMatrix* GenericMatrixRotationAxis(UtMatrix* out, const UtVector3* axis, float angle) {
  UtVector3 u;
  UtVec3Normalize(&u, axis);
  const float x = u.x, y = u.y, z = u.z;
  float s, c;
  SinCos(angle, &s, &c);
  const float t = 1.0f - c;
  *out = UtMatrix(t * x * x + c, t * x * y + z * s, t * x * z - y * s, 0,
                  t * x * y - z * s, t * y * y + c, t * y * z + x * s, 0,
                  t * x * z + y * s, t * y * z - x * s, t * z * z + c, 0,
                  0, 0, 0, 1);
  return out;
}

UtMatrix* GenericMatrixRotationYawPitchRoll(UtMatrix* out, float yaw, float pitch, float roll) {
  UtQuaternion q;
  UtQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
  return UtMatrixRotationQuaternion(out, &q);
}

UtMatrix* UtMatrixLookAtLH(UtMatrix* out, const UtVector3* eye, const UtVector3* at,
                           const UtVector3* up) {
  return LookAt(out, *eye, *at - *eye, *up);
}

UtMatrix* UtMatrixLookAtRH(UtMatrix* out, const UtVector3* eye, const UtVector3* at,
                           const UtVector3* up) {
  return LookAt(out, *eye, *eye - *at, *up);
}

UtMatrix* GenericMatrixShadow(UtMatrix* out, const UtVector4* light, const UtPlane* plane) {
  UtPlane p;
  UtPlaneNormalize(&p, plane);
  const UtVector4 l = *light;
  const float dot = p.a * l.x + p.b * l.y + p.c * l.z + p.d * l.w;
  // out_ij = (i == j ? dot : 0) - P_i * L_j.
  const float pi[4] = {p.a, p.b, p.c, p.d}, lj[4] = {l.x, l.y, l.z, l.w};
  UtMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = (i == j ? dot : 0.0f) - pi[i] * lj[j];
  *out = r;
  return out;
}

UtMatrix* GenericMatrixReflect(UtMatrix* out, const UtPlane* plane) {
  UtPlane p;
  UtPlaneNormalize(&p, plane);
  // out_ij = (i == j ? 1 : 0) - 2 P_i N_j over the first three columns, with N the normal.
  const float pi[4] = {p.a, p.b, p.c, p.d}, nj[3] = {p.a, p.b, p.c};
  UtMatrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? 1.0f : 0.0f) - 2.0f * pi[i] * nj[j];
    r.m[i][3] = i == 3 ? 1.0f : 0.0f;
  }
  *out = r;
  return out;
}
