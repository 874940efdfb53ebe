// The arithmetic of the 3DNow! family, reproduced in portable C++: single precision without
// denormals (denormal inputs count as zero, denormal results become zero), reciprocals and
// reciprocal square roots from a short estimate and the family's refinement steps, and its own
// octant sine and cosine. Shared by the 3DNow!, K7 and AMD SSE forms.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ut_math.h"

namespace amd {

// x with a denormal replaced by a zero of the same sign.
inline float Flush(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  if ((b & 0x7F800000u) == 0) b &= 0x80000000u;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// A single-precision value that is never denormal: every operation flushes its result.
struct F {
  float v = 0;
  F() = default;
  F(float x) : v(Flush(x)) {}  // NOLINT: values convert in both directions freely
  operator float() const { return v; }
  friend F operator+(F a, F b) { return F(a.v + b.v); }
  friend F operator-(F a, F b) { return F(a.v - b.v); }
  friend F operator*(F a, F b) { return F(a.v * b.v); }
  F operator-() const { return F(-v); }
};

// Truncates the significand of a positive normal float to `bits` bits after the point, as the
// estimate tables do (they are exact to about that many bits).
inline float Truncate(float x, int bits) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  b &= ~((1u << (23 - bits)) - 1u);
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// 1/x: a 14-bit estimate, then the two documented steps (1 - x r0 formed exactly, r0 added to
// r0 times it), which give full single precision. Zero gives an infinity of its sign.
inline F Reciprocal(F x) {
  if (x.v == 0.0f) return F(std::copysign(INFINITY, x.v));
  if (std::isinf(x.v)) return F(std::copysign(0.0f, x.v));
  const float r0 = std::copysign(Truncate(1.0f / std::fabs(x.v), 14), x.v);
  const double e = 1.0 - double(x.v) * r0;
  return F(static_cast<float>(r0 + r0 * e));
}

// 1/sqrt(x) for x > 0: a 15-bit estimate, the square-root step and the final reciprocal step.
inline F ReciprocalSqrt(F x) {
  const float r0 = Truncate(static_cast<float>(1.0 / std::sqrt(double(x.v))), 15);
  const double e = 1.0 - double(x.v) * r0 * r0;
  return F(static_cast<float>(r0 + 0.5 * r0 * e));
}

// Sine and cosine: octant k = trunc(|x| 4/pi), r = |x| - k pi/4 (pi/4 in two parts), mirrored
// as pi/4 - r in odd octants, then the nested truncated Taylor series; sine and cosine swapped
// and signed from the bits of k and the sign of x.
inline void SinCos(F x, F* sine, F* cosine) {
  const F ax(std::fabs(x.v));
  const F kf(std::trunc(ax.v * 1.2732395f));
  const unsigned k = static_cast<unsigned>(static_cast<int64_t>(kf.v) & 7);
  F r = ax - kf * F(0.78515625f) - kf * F(2.4191340e-4f);
  if (k & 1) r = (F(0.78515625f) - r) + F(2.4191340e-4f);
  const F r2 = r * r;
  const F one(1.0f);
  // cos r = 1 - (r^2/2)(1 - (r^2/12)(1 - (r^2/30)(1 - r^2/56)))
  F c = one + r2 * F(-1.0f / 56);
  c = one + r2 * F(-1.0f / 30) * c;
  c = one + r2 * F(-1.0f / 12) * c;
  c = one + r2 * F(-0.5f) * c;
  // sin r = r(1 - (r^2/6)(1 - (r^2/20)(1 - r^2/42)))
  F s = one + r2 * F(-1.0f / 42);
  s = one + r2 * F(-1.0f / 20) * s;
  s = one + r2 * F(-1.0f / 6) * s;
  s = r * s;
  // Within the quadrant the angle is r (even octant) or pi/2 - r (odd).
  F sa = s, ca = c;
  if (k & 1) {
    sa = c;
    ca = s;
  }
  const unsigned q = k >> 1;
  F sq, cq;
  switch (q) {
    case 0:
      sq = sa;
      cq = ca;
      break;
    case 1:
      sq = ca;
      cq = -sa;
      break;
    case 2:
      sq = -sa;
      cq = -ca;
      break;
    default:
      sq = -ca;
      cq = sa;
      break;
  }
  *sine = x.v < 0 ? -sq : sq;
  *cosine = cq;
}

// arctan(x): |x| reduced to [0, tan(pi/8)] through pi/2 - arctan(1/|x|) above tan(3pi/8) and
// pi/4 + arctan((|x| - 1)/(|x| + 1)) above tan(pi/8), then an odd minimax polynomial (Cephes'
// single-precision coefficients); reciprocals by the refined estimate.
inline F ArcTangent(F x) {
  const F ax(std::fabs(x.v));
  F base(0.0f), y = ax;
  if (ax.v > 2.414213562f) {
    base = F(1.5707963f);
    y = -Reciprocal(ax);
  } else if (ax.v > 0.414213562f) {
    base = F(0.78539816f);
    y = (ax - F(1.0f)) * Reciprocal(ax + F(1.0f));
  }
  const F z = y * y;
  F p = F(8.05374449538e-2f) * z + F(-1.38776856032e-1f);
  p = p * z + F(1.99777106478e-1f);
  p = p * z + F(-3.33329491539e-1f);
  const F r = base + (p * z * y + y);
  return x.v < 0 ? -r : r;
}

// arctan(y/x) in (-pi, pi], by the quadrant of (x, y).
inline F ArcTangent2(F y, F x) {
  if (x.v == 0.0f) {
    if (y.v == 0.0f) return F(0.0f);
    return y.v > 0 ? F(1.5707963f) : F(-1.5707963f);
  }
  const F a = ArcTangent(y * Reciprocal(x));
  if (x.v > 0) return a;
  return y.v < 0 ? a - F(3.1415927f) : a + F(3.1415927f);
}

// sqrt(x) as x / sqrt(x); 0 for x not above 0.
inline F SquareRoot(F x) { return x.v > 0.0f ? x * ReciprocalSqrt(x) : F(0.0f); }

// arccos(x) = arctan2(sqrt(1 - x^2), x); NaN outside [-1, 1] as the library's arccos gives.
inline F ArcCosine(F x) {
  if (!(std::fabs(x.v) <= 1.0f)) return F(std::numeric_limits<float>::quiet_NaN());
  return ArcTangent2(SquareRoot(F(1.0f) - x * x), x);
}

inline F Sine(F x) {
  F s, c;
  SinCos(x, &s, &c);
  return s;
}

// The unprojection of the 3DNow! and K7 forms, which differ in the inverse they use.
using InverseRoutine = UtMatrix* (*)(UtMatrix*, float*, const UtMatrix*);
UtVector3* Unproject(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                     const UtMatrix* projection, const UtMatrix* view, const UtMatrix* world,
                     InverseRoutine inverse);

}  // namespace amd
