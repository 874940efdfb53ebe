// Generic quaternion routines: conversions from matrices, axes and angles, the product,
// normalisation, inverse, logarithm and exponential, and the spherical interpolations.
#include "math_primitives.h"
#include "quaternion_generic.h"

namespace {

// 2^-63: squared lengths not above it have no usable inverse.
constexpr float kInverseFloor = 1.08420217e-19f;

inline float LengthSq(const UtQuaternion& q) {
  return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
}

}  // namespace

// The axis is the raw vector part, not normalised: for q = (0, 0, 0.7071, 0.7071) it is (0, 0,
// 0.7071) with angle 2 acos(0.7071) = pi/2.
void GenericQuaternionToAxisAngle(const UtQuaternion* q, UtVector3* axis, float* angle) {
  if (axis) *axis = UtVector3(q->x, q->y, q->z);
  if (angle) *angle = 2.0f * ArcCosine(q->w);
}

UtQuaternion* GenericQuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m) {
  const float trace = m->_22 + m->_11 + m->_33;
  if (trace > 0.0f) {
    // For the identity, trace 3 gives w = 1, f = 0.25 and a zero vector part.
    const float w = SquareRoot(trace + 1.0f) * 0.5f;
    const float f = 0.25f / w;
    *out = UtQuaternion((m->_23 - m->_32) * f, (m->_31 - m->_13) * f, (m->_12 - m->_21) * f, w);
    return out;
  }
  // Without a positive trace w may be near 0, so start from the largest of x, y and z, whose
  // square is (e[i] + 1) / 4; ties go to the lower index.
  const float e[3] = {m->_11 - m->_22 - m->_33, m->_22 - m->_11 - m->_33,
                      m->_33 - (m->_22 + m->_11)};
  // For diag(1, -1, -1), a half turn about x, e = (3, -1, -1) picks i = 0; then q[0] = 1, f =
  // 0.25, and the rest come out 0, giving (1, 0, 0, 0).
  int i = e[0] < e[1] ? 1 : 0;
  if (e[i] < e[2]) i = 2;
  // j and k follow i cyclically, so w's difference m[j][k] - m[k][j] has the same sign pattern as
  // the trace branch.
  static constexpr int kNext[3] = {1, 2, 0};
  const int j = kNext[i], k = kNext[j];
  float q[3];
  q[i] = SquareRoot(e[i] + 1.0f) * 0.5f;
  const float f = 0.25f / q[i];
  q[j] = (m->m[j][i] + m->m[i][j]) * f;
  q[k] = (m->m[k][i] + m->m[i][k]) * f;
  const float w = (m->m[j][k] - m->m[k][j]) * f;
  *out = UtQuaternion(q[0], q[1], q[2], w);
  return out;
}

UtQuaternion* GenericQuaternionRotationAxis(UtQuaternion* out, const UtVector3* axis,
                                            float angle) {
  UtVector3 unit;
  // A zero axis normalises to zeros, giving (0, 0, 0, cos(angle / 2)).
  UtVec3Normalize(&unit, axis);
  float s, c;
  SinCos(angle * 0.5f, &s, &c);
  *out = UtQuaternion(unit.x * s, unit.y * s, unit.z * s, c);
  return out;
}

UtQuaternion* GenericQuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                                    float roll) {
  float sy, cy, sp, cp, sr, cr;
  SinCos(yaw * 0.5f, &sy, &cy);
  SinCos(pitch * 0.5f, &sp, &cp);
  // With yaw alone, sp = sr = 0 and cp = cr = 1, so the result is (0, sin(yaw/2), 0, cos(yaw/2)),
  // a turn about y.
  SinCos(roll * 0.5f, &sr, &cr);
  *out = UtQuaternion(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr,
                      cy * cp * sr - sy * sp * cr, cy * cp * cr + sy * sp * sr);
  return out;
}

UtQuaternion* GenericQuaternionMultiply(UtQuaternion* out, const UtQuaternion* q1,
                                        const UtQuaternion* q2) {
  // The Hamilton product q2 * q1: q1 turns first, as in the matrix product.
  const UtQuaternion a = *q1, b = *q2;
  *out = UtQuaternion(b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
                      b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
                      b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
                      b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z);
  return out;
}

UtQuaternion* GenericQuaternionNormalize(UtQuaternion* out, const UtQuaternion* q) {
  // Same three-way rule as vectors: near 1 kept, tiny or NaN zeroed.
  return NormalizeWith(out, q, LengthSq(*q));
}

UtQuaternion* GenericQuaternionInverse(UtQuaternion* out, const UtQuaternion* q) {
  const float n = LengthSq(*q);
  // Conjugate divided by the squared length; q = (0, 0, 0, 2) gives (0, 0, 0, 0.5), and a squared
  // length near 1 skips the division.
  if (n > kInverseFloor) {
    UtQuaternion r(-q->x, -q->y, -q->z, q->w);
    if (!IsNearlyEqual(n, 1.0f)) r *= Reciprocal(n);
    *out = r;
  } else {
    *out = UtQuaternion(0, 0, 0, 0);
  }
  return out;
}

UtQuaternion* GenericQuaternionLn(UtQuaternion* out, const UtQuaternion* q) {
  float scale = 1.0f;
  // At w >= 1 the scale stays 1; when sin(theta) is near 0 it also stays 1, avoiding 0/0. Example:
  // (0, 0, 0.7071, 0.7071) gives theta = pi/4 and (0, 0, 0.7854, 0).
  if (q->w < 1.0f) {
    const float theta = ArcCosine(q->w);
    const float s = Sine(theta);
    if (!IsNearlyEqual(s, 0.0f)) scale = theta / s;
  }
  *out = UtQuaternion(q->x * scale, q->y * scale, q->z * scale, 0.0f);
  return out;
}

UtQuaternion* GenericQuaternionExp(UtQuaternion* out, const UtQuaternion* q) {
  const float theta = SquareRoot(q->x * q->x + q->y * q->y + q->z * q->z);
  float s, c;
  SinCos(theta, &s, &c);
  // Inverse of the logarithm: (0, 0, pi/4, 0) gives (0, 0, 0.7071, 0.7071); a zero vector gives
  // (0, 0, 0, 1) without dividing by theta.
  const float scale = IsNearlyEqual(s, 0.0f) ? 1.0f : s / theta;
  *out = UtQuaternion(q->x * scale, q->y * scale, q->z * scale, c);
  return out;
}

UtQuaternion* GenericQuaternionSlerp(UtQuaternion* out, const UtQuaternion* q1,
                                     const UtQuaternion* q2, float t) {
  float k1 = 1.0f - t, k2 = t;
  const float d = UtQuaternionDot(q1, q2);
  // q2 and -q2 are the same rotation: turn towards the nearer one.
  const float sign = d < 0.0f ? -1.0f : 1.0f;
  const float c = sign * d;
  // Example c = 0: sinOmega = 1, omega = pi/2, and t = 0.5 gives k1 = k2 = sin(pi/4) = 0.7071.
  if (1.0f - c > kNearlyEqualBound) {
    const float sinOmega = SquareRoot(1.0f - c * c);
    const float omega = ArcTangent2(sinOmega, c);
    const float inv = Reciprocal(sinOmega);
    k1 = Sine(k1 * omega) * inv;
    k2 = Sine(t * omega) * inv;
  }
  // Otherwise the two nearly coincide and the blend stays linear.
  k2 *= sign;
  *out = k1 * *q1 + k2 * *q2;
  return out;
}

UtQuaternion* GenericQuaternionSquad(UtQuaternion* out, const UtQuaternion* q1,
                                     const UtQuaternion* a, const UtQuaternion* b,
                                     const UtQuaternion* c, float t) {
  UtQuaternion outer, inner;
  UtQuaternionSlerp(&outer, q1, c, t);
  UtQuaternionSlerp(&inner, a, b, t);
  // At t = 0 the outer blend is q1 and the last weight is 0, giving q1; at t = 1 it gives c.
  return UtQuaternionSlerp(out, &outer, &inner, 2.0f * t * (1.0f - t));
}

void GenericQuaternionSquadSetup(UtQuaternion* aOut, UtQuaternion* bOut, UtQuaternion* cOut,
                                 const UtQuaternion* q0, const UtQuaternion* q1,
                                 const UtQuaternion* q2, const UtQuaternion* q3) {
  // Each neighbour is flipped to the sign nearer its predecessor, so the curve takes short arcs.
  const auto nearer = [](const UtQuaternion& from, const UtQuaternion& q) {
    // Ties keep q; p3 is compared with the already adjusted p2, so the choice propagates along the
    // chain.
    return LengthSq(from - q) > LengthSq(from + q) ? -q : q;
  };
  const UtQuaternion p1 = *q1;
  const UtQuaternion p0 = nearer(p1, *q0);
  const UtQuaternion p2 = nearer(p1, *q2);
  const UtQuaternion p3 = nearer(p2, *q3);

  // The inner control point around centre: centre * exp(-(ln(inv*prev) + ln(inv*next)) / 4),
  // with the products in UtQuaternionMultiply's order.
  const auto control = [](const UtQuaternion& centre, const UtQuaternion& prev,
                          const UtQuaternion& next) {
    UtQuaternion inv, toPrev, toNext, lnPrev, lnNext;
    UtQuaternionInverse(&inv, &centre);
    UtQuaternionMultiply(&toPrev, &inv, &prev);
    UtQuaternionMultiply(&toNext, &inv, &next);
    UtQuaternionLn(&lnPrev, &toPrev);
    UtQuaternionLn(&lnNext, &toNext);
    const UtQuaternion sum = (lnPrev + lnNext) * -0.25f;
    UtQuaternion e, r;
    UtQuaternionExp(&e, &sum);
    // The inputs are copies, so the callers' quaternions are never changed.
    return *UtQuaternionMultiply(&r, &centre, &e);
  };
  const UtQuaternion a = control(p1, p0, p2);
  const UtQuaternion b = control(p2, p1, p3);
  *aOut = a;
  *bOut = b;
  *cOut = p2;
}

UtQuaternion* GenericQuaternionBaryCentric(UtQuaternion* out, const UtQuaternion* q1,
                                           const UtQuaternion* q2, const UtQuaternion* q3,
                                           float f, float g) {
  const float s = f + g;
  // For f = g = 0.5, s = 1: a and b land on q2 and q3 (up to sign), and the last blend is their
  // halfway point.
  if (IsNearlyEqual(s, 0.0f)) {
    *out = *q1;
    return out;
  }
  UtQuaternion a, b;
  UtQuaternionSlerp(&a, q1, q2, s);
  UtQuaternionSlerp(&b, q1, q3, s);
  return UtQuaternionSlerp(out, &a, &b, g / s);
}
