// The 3DNow! forms: the generic formulas in the family's arithmetic (amd_arithmetic.h): no
// denormals, refined reciprocal estimates instead of divisions, normalisation above 2^-126
// without a near-1 shortcut, projective transforms that always divide, the octant sine and
// cosine, and half-precision arrays four values at a time.
#include "variants_3dnow.h"

#include <cstring>
#include <limits>

#include "amd_arithmetic.h"
#include "float16_generic.h"
#include "spline_weights.h"

using amd::F;

namespace {

// 2^-126: squared lengths not above it normalise to zeros.
constexpr float kNormalizeFloor = 1.17549435e-38f;
// 2^-63: quaternions whose squared length is not above it have no usable inverse.
constexpr float kInverseFloor = 1.08420217e-19f;

// Holds n values in the family's arithmetic. Load and Store copy through a float array with
// memcpy, so a pointer to any n consecutive floats (vector, plane or quaternion) can be read or
// written without type punning. Each value passes through F's constructor on the way in.
template <int n>
struct Vec {
  F e[n];
  static Vec Load(const void* p) {
    float f[n];
    std::memcpy(f, p, sizeof f);
    Vec v;
    for (int i = 0; i < n; ++i) v.e[i] = F(f[i]);
    return v;
  }
  void Store(void* p) const {
    float f[n];
    for (int i = 0; i < n; ++i) f[i] = e[i].v;
    std::memcpy(p, f, sizeof f);
  }
};

// Copies all sixteen elements into F before any arithmetic. Routines that write to the matrix they
// read (out equal to an input) therefore see only the original values.
struct Mat {
  F m[4][4];
  explicit Mat(const UtMatrix& a) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m[i][j] = F(a.m[i][j]);
  }
};

// Member j of (v, then w = 1 when affine) * m over the first `count` rows, summed from the
// first row down.
template <int count, bool affine>
inline F Column(const F* v, const Mat& m, int j) {
  // Example: v = (1, 2) with affine set, m0j = 3, m1j = 4 and m3j = 5 gives (3 + 8) + 5 = 16. The
  // fixed order of additions fixes the rounding.
  F s = v[0] * m.m[0][j];
  for (int k = 1; k < count; ++k) s = s + v[k] * m.m[k][j];
  if constexpr (affine) s = s + m.m[3][j];
  return s;
}

// The whole input is loaded before anything is stored, so out may equal in. For inCount 2 or 3 the
// rows beyond inCount (other than row 3 when affine) are never read. The missing members therefore
// act as zeros.
template <int inCount, int outCount, bool affine, bool divide>
inline void TransformInto(void* out, const void* in, const UtMatrix* matrix) {
  const Vec<inCount> v = Vec<inCount>::Load(in);
  const Mat m(*matrix);
  Vec<outCount> r;
  for (int j = 0; j < outCount; ++j) r.e[j] = Column<inCount, affine>(v.e, m, j);
  if constexpr (divide) {
    // With divide, the w column is computed even when outCount is below 4. Every output is
    // multiplied by its reciprocal estimate instead of divided by it.
    const F w = amd::Reciprocal(Column<inCount, affine>(v.e, m, 3));
    for (int j = 0; j < outCount; ++j) r.e[j] = r.e[j] * w;
  }
  r.Store(out);
}

// Normalises the first `count` members (by the squared length of the first `lengthCount`).
template <int count, int lengthCount>
inline void NormalizeInto(void* out, const void* in) {
  Vec<count> v = Vec<count>::Load(in);
  // Squared length of the first lengthCount members, summed in index order. Example: (3, 4) gives
  // l = 25, and each member is then scaled by the reciprocal square root estimate of 25, giving
  // about (0.6, 0.8).
  F l = v.e[0] * v.e[0];
  for (int i = 1; i < lengthCount; ++i) l = l + v.e[i] * v.e[i];
  // The negated comparison also sends a NaN length to the zero branch. With count 4 and
  // lengthCount 3 (planes), the fourth member is scaled by the length of the first three too.
  if (!(l.v > kNormalizeFloor)) {
    for (F& e : v.e) e = F(0.0f);
  } else {
    const F r = amd::ReciprocalSqrt(l);
    for (F& e : v.e) e = e * r;
  }
  v.Store(out);
}

// Builds a complete local matrix and assigns it once, so out may alias a matrix that was already
// copied into a Mat.
inline void StoreMatrix(UtMatrix* out, const F (&r)[4][4]) {
  UtMatrix m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = r[i][j].v;
  *out = m;
}

// The cofactor expansion of the generic inverse, in this arithmetic.
struct AdjugateF {
  F adj[4][4];  // transposed cofactors
  F det;
};

// pairs forms the six 2x2 minors of two rows, indexed by column pairs as the enum names them (k12
// is columns 0 and 1, one-based). s holds the minors of rows 2 and 3, which serve the cofactors of
// rows 0 and 1. t holds those of rows 0 and 1, which serve rows 2 and 3.
inline AdjugateF Adjugate(const Mat& a) {
  const auto pairs = [](const F* x, const F* y, F* c) {
    c[0] = x[0] * y[1] - x[1] * y[0];
    c[1] = x[0] * y[2] - x[2] * y[0];
    c[2] = x[0] * y[3] - x[3] * y[0];
    c[3] = x[1] * y[2] - x[2] * y[1];
    c[4] = x[1] * y[3] - x[3] * y[1];
    c[5] = x[2] * y[3] - x[3] * y[2];
  };
  const auto& m = a.m;
  F s[6], t[6];
  pairs(m[2], m[3], s);
  pairs(m[0], m[1], t);
  enum { k12, k13, k14, k23, k24, k34 };
  AdjugateF r;
  // Each cofactor is a three-term expansion with alternating signs, stored at adj[column][row].
  // Multiplying adj elementwise by 1/det therefore gives the inverse with no further transposing.
  r.adj[0][0] = m[1][1] * s[k34] - m[1][2] * s[k24] + m[1][3] * s[k23];
  r.adj[1][0] = -(m[1][0] * s[k34] - m[1][2] * s[k14] + m[1][3] * s[k13]);
  r.adj[2][0] = m[1][0] * s[k24] - m[1][1] * s[k14] + m[1][3] * s[k12];
  r.adj[3][0] = -(m[1][0] * s[k23] - m[1][1] * s[k13] + m[1][2] * s[k12]);
  r.adj[0][1] = -(m[0][1] * s[k34] - m[0][2] * s[k24] + m[0][3] * s[k23]);
  r.adj[1][1] = m[0][0] * s[k34] - m[0][2] * s[k14] + m[0][3] * s[k13];
  r.adj[2][1] = -(m[0][0] * s[k24] - m[0][1] * s[k14] + m[0][3] * s[k12]);
  r.adj[3][1] = m[0][0] * s[k23] - m[0][1] * s[k13] + m[0][2] * s[k12];
  r.adj[0][2] = m[3][1] * t[k34] - m[3][2] * t[k24] + m[3][3] * t[k23];
  r.adj[1][2] = -(m[3][0] * t[k34] - m[3][2] * t[k14] + m[3][3] * t[k13]);
  r.adj[2][2] = m[3][0] * t[k24] - m[3][1] * t[k14] + m[3][3] * t[k12];
  r.adj[3][2] = -(m[3][0] * t[k23] - m[3][1] * t[k13] + m[3][2] * t[k12]);
  r.adj[0][3] = -(m[2][1] * t[k34] - m[2][2] * t[k24] + m[2][3] * t[k23]);
  r.adj[1][3] = m[2][0] * t[k34] - m[2][2] * t[k14] + m[2][3] * t[k13];
  r.adj[2][3] = -(m[2][0] * t[k24] - m[2][1] * t[k14] + m[2][3] * t[k12]);
  r.adj[3][3] = m[2][0] * t[k23] - m[2][1] * t[k13] + m[2][2] * t[k12];
  // Expansion along the input's first column, reusing the first row of adj.
  r.det =
      m[0][0] * r.adj[0][0] + m[1][0] * r.adj[0][1] + m[2][0] * r.adj[0][2] + m[3][0] * r.adj[0][3];
  return r;
}

// p1, t1, p2 and t2 take weights w0 to w3 in argument order. The four products are summed left to
// right for each member.
template <typename V, int n>
V* Hermite(V* out, const V* p1, const V* t1, const V* p2, const V* t2, float s) {
  const SplineWeights h = HermiteWeights(s);
  const Vec<n> a = Vec<n>::Load(p1), b = Vec<n>::Load(t1), c = Vec<n>::Load(p2),
               d = Vec<n>::Load(t2);
  Vec<n> r;
  for (int i = 0; i < n; ++i)
    r.e[i] = F(h.w0) * a.e[i] + F(h.w1) * b.e[i] + F(h.w2) * c.e[i] + F(h.w3) * d.e[i];
  r.Store(out);
  return out;
}

// The weighted sum of the four points is halved once, after it is formed, not weight by weight.
template <typename V, int n>
V* CatmullRom(V* out, const V* p0, const V* p1, const V* p2, const V* p3, float s) {
  const SplineWeights w = CatmullRomWeights(s);
  const Vec<n> a = Vec<n>::Load(p0), b = Vec<n>::Load(p1), c = Vec<n>::Load(p2),
               d = Vec<n>::Load(p3);
  Vec<n> r;
  for (int i = 0; i < n; ++i)
    r.e[i] = F(0.5f) * (F(w.w0) * a.e[i] + F(w.w1) * b.e[i] + F(w.w2) * c.e[i] + F(w.w3) * d.e[i]);
  r.Store(out);
  return out;
}

// p1 + f(p2 - p1) + g(p3 - p1): f = g = 0 gives p1, f = 1 with g = 0 gives p2, and g = 1 with f =
// 0 gives p3. Weights outside the triangle are used as given.
template <typename V, int n>
V* BaryCentric(V* out, const V* p1, const V* p2, const V* p3, float f, float g) {
  const Vec<n> a = Vec<n>::Load(p1), b = Vec<n>::Load(p2), c = Vec<n>::Load(p3);
  Vec<n> r;
  for (int i = 0; i < n; ++i) r.e[i] = a.e[i] + F(f) * (b.e[i] - a.e[i]) + F(g) * (c.e[i] - a.e[i]);
  r.Store(out);
  return out;
}

inline uint32_t FloatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Adds just under half of 2^13, plus one when bit 13 is set, so ties round to even. Example:
// 0x1000 gives 0x1FFF >> 13 = 0, while 0x3000 gives 0x4000 >> 13 = 2.
inline uint32_t RoundShift13(uint32_t v) { return (v + 0xFFFu + ((v >> 13) & 1u)) >> 13; }

// The encoder of this family: the generic rules, except that a denormal result is formed by
// adding 2^-14 as a float (whose rounding replaces the generic discarding of low bits) and
// taking the mantissa field of the sum; float denormal inputs count as zero.
inline UtFloat16 Encode(float f) {
  // The sign moves from bit 31 to bit 15. Flushing first makes a float denormal input take the
  // tiny-magnitude path as zero.
  const uint32_t b = FloatBits(amd::Flush(f));
  const uint32_t sign = (b >> 16) & 0x8000u;
  const uint32_t a = b & 0x7FFFFFFFu;
  // Magnitudes above this bound are not rounded; they saturate to sign | 0x7FFF.
  if (a > 0x47FFEFFFu) return static_cast<UtFloat16>(sign | 0x7FFFu);
  // Normal halves: the subtraction and the 13-bit rounding shift yield the half's exponent and
  // mantissa fields together, so a mantissa carry correctly bumps the exponent.
  if (a >= 0x38800000u) return static_cast<UtFloat16>(sign | RoundShift13(a - 0x38000000u));
  float magnitude;
  std::memcpy(&magnitude, &a, sizeof magnitude);
  // The sum lies in [2^-14, 2^-13]; its bits above those of 2^-14 are the half's mantissa in
  // 2^-24 units with 13 guard bits (2^-13 itself carries into the smallest normal, 0x0400).
  const uint32_t sum = FloatBits(magnitude + 6.10351562e-5f);
  // Example: a zero magnitude gives a sum of exactly 2^-14, so the difference and the result are
  // sign | 0 and the sign of zero is kept.
  return static_cast<UtFloat16>(sign | RoundShift13(sum - 0x38800000u));
}

// Four values per step; below four values the generic routine; a remainder of one to three
// values is covered by a last group moved back to end at the last element (its overlap is
// converted again from the unchanged input).
template <typename Out, typename In, typename Group, typename Generic>
Out* InFours(Out* out, const In* in, unsigned n, Group group, Generic generic) {
  // Example: n = 6 converts elements 0 to 3, then 2 to 5, so elements 2 and 3 are written twice
  // with the same values. n from 0 to 3 goes wholly to the generic routine.
  if (n < 4) return generic(out, in, n);
  unsigned i = 0;
  for (; i + 4 <= n; i += 4) group(out + i, in + i);
  if (i < n) group(out + n - 4, in + n - 4);
  return out;
}

}  // namespace

// Treated as (x, y, 0, 1): rows 0, 1 and 3 of m contribute, and all four outputs are kept without
// dividing by w.
UtVector4* ThreeDNowVec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m) {
  TransformInto<2, 4, true, false>(out, v, m);
  return out;
}
UtVector4* ThreeDNowVec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m) {
  TransformInto<3, 4, true, false>(out, v, m);
  return out;
}
// All four rows are used with no affine term. The plane form multiplies its coefficients by m
// exactly the same way.
UtVector4* ThreeDNowVec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m) {
  TransformInto<4, 4, false, false>(out, v, m);
  return out;
}
UtPlane* ThreeDNowPlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m) {
  TransformInto<4, 4, false, false>(out, p, m);
  return out;
}
// Only the upper-left block is used: no translation and no w.
UtVector2* ThreeDNowVec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
  TransformInto<2, 2, false, false>(out, v, m);
  return out;
}
UtVector3* ThreeDNowVec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  TransformInto<3, 3, false, false>(out, v, m);
  return out;
}
// Affine, then divided through by the computed w, which performs a projection's perspective step.
UtVector2* ThreeDNowVec2TransformCoord(UtVector2* out, const UtVector2* v, const UtMatrix* m) {
  TransformInto<2, 2, true, true>(out, v, m);
  return out;
}
UtVector3* ThreeDNowVec3TransformCoord(UtVector3* out, const UtVector3* v, const UtMatrix* m) {
  TransformInto<3, 3, true, true>(out, v, m);
  return out;
}

// Row i of m1 against column j of m2. Both inputs are copied first, so out may be either of them;
// Combined and MatrixAffineTransformation pass the same pointer for out and m1.
UtMatrix* ThreeDNowMatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  const Mat a(*m1), b(*m2);
  F r[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = Column<4, false>(a.m[i], b, j);
  StoreMatrix(out, r);
  return out;
}

// Stores r[j][i], so out receives the transpose of m1 * m2.
UtMatrix* ThreeDNowMatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2) {
  const Mat a(*m1), b(*m2);
  F r[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[j][i] = Column<4, false>(a.m[i], b, j);
  StoreMatrix(out, r);
  return out;
}

// The source is copied into F first, so an in-place transpose does not overwrite elements that are
// still to be read.
UtMatrix* ThreeDNowMatrixTranspose(UtMatrix* out, const UtMatrix* m) {
  const Mat a(*m);
  F r[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[j][i] = a.m[i][j];
  StoreMatrix(out, r);
  return out;
}

float ThreeDNowMatrixDeterminant(const UtMatrix* m) { return Adjugate(Mat(*m)).det; }

// The determinant is written whenever requested, even when the routine then fails. On failure out
// is left untouched and nullptr is returned.
UtMatrix* ThreeDNowMatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m) {
  const AdjugateF a = Adjugate(Mat(*m));
  if (determinant) *determinant = a.det;
  if (a.det.v == 0.0f || std::isnan(a.det.v)) return nullptr;
  const F inv = amd::Reciprocal(a.det);
  // A nonzero determinant so small that its reciprocal estimate is not finite also counts as
  // singular.
  if (!std::isfinite(inv.v)) return nullptr;
  F r[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = a.adj[i][j] * inv;
  StoreMatrix(out, r);
  return out;
}

UtVector2* ThreeDNowVec2Normalize(UtVector2* out, const UtVector2* v) {
  NormalizeInto<2, 2>(out, v);
  return out;
}
UtVector3* ThreeDNowVec3Normalize(UtVector3* out, const UtVector3* v) {
  NormalizeInto<3, 3>(out, v);
  return out;
}
UtVector4* ThreeDNowVec4Normalize(UtVector4* out, const UtVector4* v) {
  NormalizeInto<4, 4>(out, v);
  return out;
}
UtQuaternion* ThreeDNowQuaternionNormalize(UtQuaternion* out, const UtQuaternion* q) {
  NormalizeInto<4, 4>(out, q);
  return out;
}
UtPlane* ThreeDNowPlaneNormalize(UtPlane* out, const UtPlane* p) {
  NormalizeInto<4, 3>(out, p);
  return out;
}

// d = -(point · normal) with the normal used as given and not normalised. Example: point (0, 0, 5)
// with normal (0, 0, 2) gives d = -10.
UtPlane* ThreeDNowPlaneFromPointNormal(UtPlane* out, const UtVector3* point,
                                       const UtVector3* normal) {
  const Vec<3> p = Vec<3>::Load(point), n = Vec<3>::Load(normal);
  const F d = -(p.e[0] * n.e[0] + p.e[1] * n.e[1] + p.e[2] * n.e[2]);
  *out = UtPlane(n.e[0], n.e[1], n.e[2], d);
  return out;
}

// The normal is (p1 - p2) × (p1 - p3), so its direction follows the winding of the points.
// Collinear points give a zero cross product, which normalisation keeps at zero, so d is zero as
// well.
UtPlane* ThreeDNowPlaneFromPoints(UtPlane* out, const UtVector3* p1, const UtVector3* p2,
                                  const UtVector3* p3) {
  const Vec<3> a = Vec<3>::Load(p1), b = Vec<3>::Load(p2), c = Vec<3>::Load(p3);
  const F e1[3] = {a.e[0] - b.e[0], a.e[1] - b.e[1], a.e[2] - b.e[2]};
  const F e2[3] = {a.e[0] - c.e[0], a.e[1] - c.e[1], a.e[2] - c.e[2]};
  Vec<3> n;
  n.e[0] = e1[1] * e2[2] - e1[2] * e2[1];
  n.e[1] = e1[2] * e2[0] - e1[0] * e2[2];
  n.e[2] = e1[0] * e2[1] - e1[1] * e2[0];
  UtVector3 unit;
  n.Store(&unit);
  ThreeDNowVec3Normalize(&unit, &unit);
  const Vec<3> u = Vec<3>::Load(&unit);
  const F d = -(u.e[0] * a.e[0] + u.e[1] * a.e[1] + u.e[2] * a.e[2]);
  *out = UtPlane(unit.x, unit.y, unit.z, d);
  return out;
}

// t = (n·p1 + d) / (n·p1 - n·p2); d cancels in the denominator. Example: plane (0, 0, 1, 0) with
// p1.z = 2 and p2.z = -2 gives t = 2/4 = 0.5, the midpoint. t is not limited to [0, 1], so the
// point may lie outside the segment.
UtVector3* ThreeDNowPlaneIntersectLine(UtVector3* out, const UtPlane* plane, const UtVector3* p1,
                                       const UtVector3* p2) {
  const Vec<4> p = Vec<4>::Load(plane);
  const Vec<3> a = Vec<3>::Load(p1), b = Vec<3>::Load(p2);
  const F d1 = p.e[0] * a.e[0] + p.e[1] * a.e[1] + p.e[2] * a.e[2];
  const F num = d1 + p.e[3];
  const F den = d1 - (p.e[0] * b.e[0] + p.e[1] * b.e[1] + p.e[2] * b.e[2]);
  // A zero denominator (a direction parallel to the plane) returns nullptr and leaves out
  // unwritten, as does a non-finite t.
  if (den.v == 0.0f) return nullptr;
  const F t = num * amd::Reciprocal(den);
  if (!std::isfinite(t.v)) return nullptr;
  Vec<3> r;
  for (int i = 0; i < 3; ++i) r.e[i] = a.e[i] + (b.e[i] - a.e[i]) * t;
  r.Store(out);
  return out;
}

// The six 2x2 minors of v and w are each paired with members of u with alternating signs. The dot
// product of the result with u cancels term by term.
UtVector4* ThreeDNowVec4Cross(UtVector4* out, const UtVector4* u4, const UtVector4* v4,
                              const UtVector4* w4) {
  const Vec<4> u = Vec<4>::Load(u4), v = Vec<4>::Load(v4), w = Vec<4>::Load(w4);
  enum { X, Y, Z, W };
  const F a = v.e[X] * w.e[Y] - v.e[Y] * w.e[X], b = v.e[X] * w.e[Z] - v.e[Z] * w.e[X];
  const F c = v.e[X] * w.e[W] - v.e[W] * w.e[X], d = v.e[Y] * w.e[Z] - v.e[Z] * w.e[Y];
  const F e = v.e[Y] * w.e[W] - v.e[W] * w.e[Y], f = v.e[Z] * w.e[W] - v.e[W] * w.e[Z];
  Vec<4> r;
  r.e[X] = f * u.e[Y] - e * u.e[Z] + d * u.e[W];
  r.e[Y] = -f * u.e[X] + c * u.e[Z] - b * u.e[W];
  r.e[Z] = e * u.e[X] - c * u.e[Y] + a * u.e[W];
  r.e[W] = -d * u.e[X] + b * u.e[Y] - a * u.e[Z];
  r.Store(out);
  return out;
}

// The cross terms are q2's vector part crossed with q1's, so this is the Hamilton product q2·q1.
UtQuaternion* ThreeDNowQuaternionMultiply(UtQuaternion* out, const UtQuaternion* q1,
                                          const UtQuaternion* q2) {
  const Vec<4> a = Vec<4>::Load(q1), b = Vec<4>::Load(q2);
  enum { X, Y, Z, W };
  Vec<4> r;
  r.e[X] = b.e[W] * a.e[X] + b.e[X] * a.e[W] + b.e[Y] * a.e[Z] - b.e[Z] * a.e[Y];
  r.e[Y] = b.e[W] * a.e[Y] - b.e[X] * a.e[Z] + b.e[Y] * a.e[W] + b.e[Z] * a.e[X];
  r.e[Z] = b.e[W] * a.e[Z] + b.e[X] * a.e[Y] - b.e[Y] * a.e[X] + b.e[Z] * a.e[W];
  r.e[W] = b.e[W] * a.e[W] - b.e[X] * a.e[X] - b.e[Y] * a.e[Y] - b.e[Z] * a.e[Z];
  r.Store(out);
  return out;
}

// Conjugate divided by the squared length. Example: (0, 0, 0, 2) gives n = 4 and a result of about
// (0, 0, 0, 0.5).
UtQuaternion* ThreeDNowQuaternionInverse(UtQuaternion* out, const UtQuaternion* q) {
  const Vec<4> a = Vec<4>::Load(q);
  const F n = a.e[0] * a.e[0] + a.e[1] * a.e[1] + a.e[2] * a.e[2] + a.e[3] * a.e[3];
  Vec<4> r;
  if (n.v > kInverseFloor) {
    const F k = amd::Reciprocal(n);
    r.e[0] = -a.e[0] * k;
    r.e[1] = -a.e[1] * k;
    r.e[2] = -a.e[2] * k;
    r.e[3] = a.e[3] * k;
  }
  r.Store(out);
  return out;
}

UtQuaternion* ThreeDNowQuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* matrix) {
  const Mat a(*matrix);
  const auto& m = a.m;
  // A square root formed as x times its reciprocal square root estimate.
  const auto root = [](F x) { return x * amd::ReciprocalSqrt(x); };
  const F trace = m[1][1] + m[0][0] + m[2][2];
  if (trace.v > 0.0f) {
    const F w = root(trace + F(1.0f)) * F(0.5f);
    // The off-diagonal differences equal 4w times x, y and z, so each is scaled by 1/(4w).
    const F f = F(0.25f) * amd::Reciprocal(w);
    *out =
        UtQuaternion((m[1][2] - m[2][1]) * f, (m[2][0] - m[0][2]) * f, (m[0][1] - m[1][0]) * f, w);
    return out;
  }
  const F e[3] = {m[0][0] - m[1][1] - m[2][2], m[1][1] - m[0][0] - m[2][2],
                  m[2][2] - (m[1][1] + m[0][0])};
  // Picks the largest of the three diagonal combinations; on ties the lower index wins. kNext then
  // names the other two cyclically. Example: i = 1 gives j = 2 and k = 0.
  int i = e[0].v < e[1].v ? 1 : 0;
  if (e[i].v < e[2].v) i = 2;
  static constexpr int kNext[3] = {1, 2, 0};
  const int j = kNext[i], k = kNext[j];
  F q[3];
  q[i] = root(e[i] + F(1.0f)) * F(0.5f);
  const F f = F(0.25f) * amd::Reciprocal(q[i]);
  q[j] = (m[j][i] + m[i][j]) * f;
  q[k] = (m[k][i] + m[i][k]) * f;
  const F w = (m[j][k] - m[k][j]) * f;
  *out = UtQuaternion(q[0], q[1], q[2], w);
  return out;
}

// Doubled products are formed once and shared. Row 3 and column 3 are those of the identity, so
// the result is a pure rotation for a unit quaternion.
UtMatrix* ThreeDNowMatrixRotationQuaternion(UtMatrix* out, const UtQuaternion* q) {
  const Vec<4> v = Vec<4>::Load(q);
  const F x = v.e[0], y = v.e[1], z = v.e[2], w = v.e[3];
  const F x2 = x + x, y2 = y + y, z2 = z + z;
  const F xx2 = x2 * x, yy2 = y2 * y, zz2 = z2 * z;
  const F xy2 = x2 * y, xz2 = x2 * z, yz2 = y2 * z;
  const F xw2 = x2 * w, yw2 = y2 * w, zw2 = z2 * w;
  const F one(1.0f), zero(0.0f);
  const F r[4][4] = {{one - yy2 - zz2, xy2 + zw2, xz2 - yw2, zero},
                     {xy2 - zw2, one - xx2 - zz2, yz2 + xw2, zero},
                     {xz2 + yw2, yz2 - xw2, one - xx2 - yy2, zero},
                     {zero, zero, zero, one}};
  StoreMatrix(out, r);
  return out;
}

UtQuaternion* ThreeDNowQuaternionRotationYawPitchRoll(UtQuaternion* out, float yaw, float pitch,
                                                      float roll) {
  F sy, cy, sp, cp, sr, cr;
  // Half angles, since the quaternion holds sines and cosines of half the rotation.
  amd::SinCos(F(yaw) * F(0.5f), &sy, &cy);
  amd::SinCos(F(pitch) * F(0.5f), &sp, &cp);
  amd::SinCos(F(roll) * F(0.5f), &sr, &cr);
  *out = UtQuaternion(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr,
                      cy * cp * sr - sy * sp * cr, cy * cp * cr + sy * sp * sr);
  return out;
}

// Built through the quaternion, so its rounding follows the quaternion route, not a direct matrix
// formula.
UtMatrix* ThreeDNowMatrixRotationYawPitchRoll(UtMatrix* out, float yaw, float pitch, float roll) {
  UtQuaternion q;
  ThreeDNowQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
  return ThreeDNowMatrixRotationQuaternion(out, &q);
}

// The axis is normalised first. A zero axis normalises to zeros and gives (0, 0, 0, cos(angle/2)).
UtQuaternion* ThreeDNowQuaternionRotationAxis(UtQuaternion* out, const UtVector3* axis,
                                              float angle) {
  UtVector3 unit;
  ThreeDNowVec3Normalize(&unit, axis);
  const Vec<3> u = Vec<3>::Load(&unit);
  F s, c;
  amd::SinCos(F(angle) * F(0.5f), &s, &c);
  *out = UtQuaternion(u.e[0] * s, u.e[1] * s, u.e[2] * s, c);
  return out;
}

// Uses the full angle. A zero axis normalises to zeros, leaving diag(c, c, c, 1).
UtMatrix* ThreeDNowMatrixRotationAxis(UtMatrix* out, const UtVector3* axis, float angle) {
  UtVector3 unit;
  ThreeDNowVec3Normalize(&unit, axis);
  const Vec<3> u = Vec<3>::Load(&unit);
  const F x = u.e[0], y = u.e[1], z = u.e[2];
  F s, c;
  amd::SinCos(F(angle), &s, &c);
  const F t = F(1.0f) - c, zero(0.0f), one(1.0f);
  const F r[4][4] = {{t * x * x + c, t * x * y + z * s, t * x * z - y * s, zero},
                     {t * x * y - z * s, t * y * y + c, t * y * z + x * s, zero},
                     {t * x * z + y * s, t * y * z - x * s, t * z * z + c, zero},
                     {zero, zero, zero, one}};
  StoreMatrix(out, r);
  return out;
}

namespace {

// The three elementary rotations: c and s placed at (a, a), (a, b), (b, a), (b, b).
UtMatrix* Rotation(UtMatrix* out, float angle, int a, int b, bool sineFirstPositive) {
  F s, c;
  amd::SinCos(F(angle), &s, &c);
  UtMatrix m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  m.m[a][a] = c;
  m.m[b][b] = c;
  // X gives m[1][2] = s and m[2][1] = -s. Y passes false, giving m[0][2] = -s and m[2][0] = s. Z
  // gives m[0][1] = s and m[1][0] = -s.
  m.m[a][b] = sineFirstPositive ? s : -s;
  m.m[b][a] = sineFirstPositive ? -s : s;
  *out = m;
  return out;
}

}  // namespace

UtMatrix* ThreeDNowMatrixRotationX(UtMatrix* out, float angle) {
  return Rotation(out, angle, 1, 2, true);
}
UtMatrix* ThreeDNowMatrixRotationY(UtMatrix* out, float angle) {
  return Rotation(out, angle, 0, 2, false);
}
UtMatrix* ThreeDNowMatrixRotationZ(UtMatrix* out, float angle) {
  return Rotation(out, angle, 0, 1, true);
}

// The offsets go in row 3, the row that Column adds in its affine case. They pass through
// amd::Flush as other inputs pass through F.
UtMatrix* ThreeDNowMatrixTranslation(UtMatrix* out, float x, float y, float z) {
  *out =
      UtMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, amd::Flush(x), amd::Flush(y), amd::Flush(z), 1);
  return out;
}

UtMatrix* ThreeDNowMatrixScaling(UtMatrix* out, float sx, float sy, float sz) {
  *out = UtMatrix(amd::Flush(sx), 0, 0, 0, 0, amd::Flush(sy), 0, 0, 0, 0, amd::Flush(sz), 0, 0, 0,
                  0, 1);
  return out;
}

// dot times the identity minus the outer product of plane (rows) and light (columns), using the
// plane after normalising its normal.
UtMatrix* ThreeDNowMatrixShadow(UtMatrix* out, const UtVector4* light, const UtPlane* plane) {
  UtPlane unit;
  ThreeDNowPlaneNormalize(&unit, plane);
  const Vec<4> p = Vec<4>::Load(&unit), l = Vec<4>::Load(light);
  const F dot = p.e[0] * l.e[0] + p.e[1] * l.e[1] + p.e[2] * l.e[2] + p.e[3] * l.e[3];
  F r[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = (i == j ? dot : F(0.0f)) - p.e[i] * l.e[j];
  StoreMatrix(out, r);
  return out;
}

// Example: plane (0, 1, 0, 0) gives r[1][1] = 1 - 2 = -1 and identity elsewhere, mirroring y. Row
// 3 receives -2·d·n, which shifts points across an offset plane.
UtMatrix* ThreeDNowMatrixReflect(UtMatrix* out, const UtPlane* plane) {
  UtPlane unit;
  ThreeDNowPlaneNormalize(&unit, plane);
  const Vec<4> p = Vec<4>::Load(&unit);
  F r[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) r[i][j] = F(i == j ? 1.0f : 0.0f) - F(2.0f) * p.e[i] * p.e[j];
    r[i][3] = F(i == 3 ? 1.0f : 0.0f);
  }
  StoreMatrix(out, r);
  return out;
}

UtVector2* ThreeDNowVec2Hermite(UtVector2* out, const UtVector2* p1, const UtVector2* t1,
                                const UtVector2* p2, const UtVector2* t2, float s) {
  return Hermite<UtVector2, 2>(out, p1, t1, p2, t2, s);
}
UtVector3* ThreeDNowVec3Hermite(UtVector3* out, const UtVector3* p1, const UtVector3* t1,
                                const UtVector3* p2, const UtVector3* t2, float s) {
  return Hermite<UtVector3, 3>(out, p1, t1, p2, t2, s);
}
UtVector4* ThreeDNowVec4Hermite(UtVector4* out, const UtVector4* p1, const UtVector4* t1,
                                const UtVector4* p2, const UtVector4* t2, float s) {
  return Hermite<UtVector4, 4>(out, p1, t1, p2, t2, s);
}
UtVector2* ThreeDNowVec2CatmullRom(UtVector2* out, const UtVector2* p0, const UtVector2* p1,
                                   const UtVector2* p2, const UtVector2* p3, float s) {
  return CatmullRom<UtVector2, 2>(out, p0, p1, p2, p3, s);
}
UtVector3* ThreeDNowVec3CatmullRom(UtVector3* out, const UtVector3* p0, const UtVector3* p1,
                                   const UtVector3* p2, const UtVector3* p3, float s) {
  return CatmullRom<UtVector3, 3>(out, p0, p1, p2, p3, s);
}
UtVector4* ThreeDNowVec4CatmullRom(UtVector4* out, const UtVector4* p0, const UtVector4* p1,
                                   const UtVector4* p2, const UtVector4* p3, float s) {
  return CatmullRom<UtVector4, 4>(out, p0, p1, p2, p3, s);
}
UtVector2* ThreeDNowVec2BaryCentric(UtVector2* out, const UtVector2* p1, const UtVector2* p2,
                                    const UtVector2* p3, float f, float g) {
  return BaryCentric<UtVector2, 2>(out, p1, p2, p3, f, g);
}
UtVector3* ThreeDNowVec3BaryCentric(UtVector3* out, const UtVector3* p1, const UtVector3* p2,
                                    const UtVector3* p3, float f, float g) {
  return BaryCentric<UtVector3, 3>(out, p1, p2, p3, f, g);
}
UtVector4* ThreeDNowVec4BaryCentric(UtVector4* out, const UtVector4* p1, const UtVector4* p2,
                                    const UtVector4* p3, float f, float g) {
  return BaryCentric<UtVector4, 4>(out, p1, p2, p3, f, g);
}

// Groups of four use Encode. Inputs shorter than four go wholly to the generic routine, so they
// follow the generic rounding rules instead.
UtFloat16* ThreeDNowFloat32To16Array(UtFloat16* out, const float* in, unsigned n) {
  return InFours(
      out, in, n,
      [](UtFloat16* o, const float* i) {
        for (int k = 0; k < 4; ++k) o[k] = Encode(i[k]);
      },
      GenericFloat32To16Array);
}

float* ThreeDNowFloat16To32Array(float* out, const UtFloat16* in, unsigned n) {
  // The group calls the generic routine on four values at a time, so every output comes from the
  // generic conversion; only the grouping differs.
  return InFours(
      out, in, n, [](float* o, const UtFloat16* i) { GenericFloat16To32Array(o, i, 4); },
      GenericFloat16To32Array);
}

namespace {

// world * view * projection through this family's product; the identity when none is given.
UtMatrix Combined(const UtMatrix* projection, const UtMatrix* view, const UtMatrix* world) {
  // Multiplied in this order, so points meet world first, then view, then projection. A single
  // given matrix is copied as is; no product is formed for it.
  const UtMatrix* const given[3] = {world, view, projection};
  UtMatrix m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  bool any = false;
  for (const UtMatrix* g : given) {
    if (!g) continue;
    if (any) {
      ThreeDNowMatrixMultiply(&m, &m, g);
    } else {
      m = *g;
      any = true;
    }
  }
  return m;
}

}  // namespace

UtVector3* ThreeDNowVec3Project(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                                const UtMatrix* projection, const UtMatrix* view,
                                const UtMatrix* world) {
  // Without a viewport the result stays in the transformed, divided coordinates.
  const UtMatrix m = Combined(projection, view, world);
  ThreeDNowVec3TransformCoord(out, v, &m);
  if (viewport) {
    const F x(static_cast<float>(viewport->X)), y(static_cast<float>(viewport->Y));
    const F width(static_cast<float>(viewport->Width));
    const F height(static_cast<float>(viewport->Height));
    const F minZ(viewport->MinZ), maxZ(viewport->MaxZ);
    Vec<3> p = Vec<3>::Load(out);
    // Example: x = 0 with X = 0 and Width = 640 gives 320. y is flipped, so +1 maps to the
    // viewport's top edge Y.
    p.e[0] = x + width * (p.e[0] + F(1.0f)) * F(0.5f);
    p.e[1] = y + height * (F(1.0f) - p.e[1]) * F(0.5f);
    p.e[2] = minZ + p.e[2] * (maxZ - minZ);
    p.Store(out);
  }
  return out;
}

UtVector3* amd::Unproject(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                          const UtMatrix* projection, const UtMatrix* view, const UtMatrix* world,
                          InverseRoutine inverse) {
  UtMatrix m = Combined(projection, view, world);
  // Inverted in place, which works because the inverse routine copies its input before storing.
  // With no matrices the identity is used uninverted.
  if ((projection || view || world) && !inverse(&m, nullptr, &m)) {
    // No inverse, no unprojection: NaNs rather than whatever an unwritten matrix would give.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m = UtMatrix(nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan);
  }
  // Without a viewport, v is taken as already in normalised device coordinates.
  if (!viewport) return ThreeDNowVec3TransformCoord(out, v, &m);
  const F x(static_cast<float>(viewport->X)), y(static_cast<float>(viewport->Y));
  const F width(static_cast<float>(viewport->Width));
  const F height(static_cast<float>(viewport->Height));
  const F minZ(viewport->MinZ), maxZ(viewport->MaxZ);
  const Vec<3> p = Vec<3>::Load(v);
  Vec<3> ndc;
  // The inverse of the projection mapping, using reciprocal estimates. Example: 320 in a 640-wide
  // viewport at X = 0 gives 2·320/640 - 1 = 0.
  ndc.e[0] = F(2.0f) * (p.e[0] - x) * amd::Reciprocal(width) - F(1.0f);
  ndc.e[1] = -(F(2.0f) * (p.e[1] - y) * amd::Reciprocal(height) - F(1.0f));
  ndc.e[2] = (p.e[2] - minZ) * amd::Reciprocal(maxZ - minZ);
  UtVector3 screen;
  ndc.Store(&screen);
  return ThreeDNowVec3TransformCoord(out, &screen, &m);
}

UtVector3* ThreeDNowVec3Unproject(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                                  const UtMatrix* projection, const UtMatrix* view,
                                  const UtMatrix* world) {
  return amd::Unproject(out, v, viewport, projection, view, world, ThreeDNowMatrixInverse);
}

// Quaternion logarithm, exponential and the spherical interpolations, with the family's own
// arc-cosine, arc-tangent and sine.

void ThreeDNowQuaternionToAxisAngle(const UtQuaternion* q, UtVector3* axis, float* angle) {
  // The axis is the flushed vector part, not rescaled to unit length. The angle is 2·acos(w).
  if (axis) *axis = UtVector3(amd::Flush(q->x), amd::Flush(q->y), amd::Flush(q->z));
  if (angle) *angle = F(2.0f) * amd::ArcCosine(F(q->w));
}

namespace {

// 2^-23: the generic near-equality bound.
inline bool NearlyEqual(F a, F b) {
  // Bounds are inclusive, so a difference of exactly ±2^-23 counts as equal.
  const float d = (a - b).v;
  return d >= -1.1920929e-7f && d <= 1.1920929e-7f;
}

}  // namespace

// Example: (sin a, 0, 0, cos a) with 0 < a < π gives (a, 0, 0, 0). w at or above 1 skips the
// arc-cosine and keeps a scale of 1, as does a sine within 2^-23 of zero. The result's w is always
// 0.
UtQuaternion* ThreeDNowQuaternionLn(UtQuaternion* out, const UtQuaternion* q) {
  const Vec<4> a = Vec<4>::Load(q);
  F scale(1.0f);
  if (a.e[3].v < 1.0f) {
    const F theta = amd::ArcCosine(a.e[3]);
    const F s = amd::Sine(theta);
    if (!NearlyEqual(s, F(0.0f))) scale = theta * amd::Reciprocal(s);
  }
  *out = UtQuaternion(a.e[0] * scale, a.e[1] * scale, a.e[2] * scale, 0.0f);
  return out;
}

// Maps (v, ·) to (v·sin|v|/|v|, cos|v|), ignoring the input w. A zero vector gives θ = 0 and a
// sine of 0, so the scale is 1 and the result is (0, 0, 0, 1).
UtQuaternion* ThreeDNowQuaternionExp(UtQuaternion* out, const UtQuaternion* q) {
  const Vec<4> a = Vec<4>::Load(q);
  const F theta = amd::SquareRoot(a.e[0] * a.e[0] + a.e[1] * a.e[1] + a.e[2] * a.e[2]);
  F s, c;
  amd::SinCos(theta, &s, &c);
  const F scale = NearlyEqual(s, F(0.0f)) ? F(1.0f) : s * amd::Reciprocal(theta);
  *out = UtQuaternion(a.e[0] * scale, a.e[1] * scale, a.e[2] * scale, c);
  return out;
}

UtQuaternion* ThreeDNowQuaternionSlerp(UtQuaternion* out, const UtQuaternion* q1,
                                       const UtQuaternion* q2, float t) {
  const Vec<4> a = Vec<4>::Load(q1), b = Vec<4>::Load(q2);
  const F tf(t);
  F k1 = F(1.0f) - tf, k2 = tf;
  const F d = a.e[0] * b.e[0] + a.e[1] * b.e[1] + a.e[2] * b.e[2] + a.e[3] * b.e[3];
  // A negative dot product flips the second quaternion's weight, so interpolation takes the
  // shorter arc.
  const F sign = d.v < 0.0f ? F(-1.0f) : F(1.0f);
  const F c = sign * d;
  // When the cosine is within 2^-23 of 1, the plain linear weights 1 - t and t remain, avoiding a
  // near-zero sine.
  if ((F(1.0f) - c).v > 1.1920929e-7f) {
    const F sinOmega = amd::SquareRoot(F(1.0f) - c * c);
    // ω comes from atan2(sin, cos), not from an arc-cosine of c.
    const F omega = amd::ArcTangent2(sinOmega, c);
    const F inv = amd::Reciprocal(sinOmega);
    k1 = amd::Sine(k1 * omega) * inv;
    k2 = amd::Sine(tf * omega) * inv;
  }
  // Applied after either branch, so the flip also holds for the linear weights.
  k2 = k2 * sign;
  Vec<4> r;
  for (int i = 0; i < 4; ++i) r.e[i] = k1 * a.e[i] + k2 * b.e[i];
  r.Store(out);
  return out;
}

UtQuaternion* ThreeDNowQuaternionSquad(UtQuaternion* out, const UtQuaternion* q1,
                                       const UtQuaternion* a, const UtQuaternion* b,
                                       const UtQuaternion* c, float t) {
  UtQuaternion outer, inner;
  ThreeDNowQuaternionSlerp(&outer, q1, c, t);
  ThreeDNowQuaternionSlerp(&inner, a, b, t);
  const F tf(t);
  // The blend weight 2t(1 - t) is 0 at both ends and 0.5 at t = 0.5.
  return ThreeDNowQuaternionSlerp(out, &outer, &inner, F(2.0f) * tf * (F(1.0f) - tf));
}

UtQuaternion* ThreeDNowQuaternionBaryCentric(UtQuaternion* out, const UtQuaternion* q1,
                                             const UtQuaternion* q2, const UtQuaternion* q3,
                                             float f, float g) {
  // Example: f = 0.2 and g = 0.3 give s = 0.5, two slerps from q1 at 0.5, then a blend at 0.3/0.5
  // = 0.6. A sum within 2^-23 of zero returns q1 unchanged.
  const F s = F(f) + F(g);
  if (NearlyEqual(s, F(0.0f))) {
    *out = *q1;
    return out;
  }
  UtQuaternion a, b;
  ThreeDNowQuaternionSlerp(&a, q1, q2, s);
  ThreeDNowQuaternionSlerp(&b, q1, q3, s);
  return ThreeDNowQuaternionSlerp(out, &a, &b, F(g) * amd::Reciprocal(s));
}

void ThreeDNowQuaternionSquadSetup(UtQuaternion* aOut, UtQuaternion* bOut, UtQuaternion* cOut,
                                   const UtQuaternion* q0, const UtQuaternion* q1,
                                   const UtQuaternion* q2, const UtQuaternion* q3) {
  const auto lengthSq = [](const UtQuaternion& q) {
    const Vec<4> v = Vec<4>::Load(&q);
    return v.e[0] * v.e[0] + v.e[1] * v.e[1] + v.e[2] * v.e[2] + v.e[3] * v.e[3];
  };
  const auto nearer = [&](const UtQuaternion& from, const UtQuaternion& q) {
    // Picks q or -q, whichever lies nearer to from, so neighbouring keys share a hemisphere.
    return lengthSq(from - q).v > lengthSq(from + q).v ? -q : q;
  };
  const UtQuaternion p1 = *q1;
  const UtQuaternion p0 = nearer(p1, *q0);
  const UtQuaternion p2 = nearer(p1, *q2);
  // Compared with the already adjusted p2, so the chain stays consistent.
  const UtQuaternion p3 = nearer(p2, *q3);
  // centre · exp(-(ln(centre⁻¹·prev) + ln(centre⁻¹·next)) / 4), using this family's inverse,
  // product, logarithm and exponential.
  const auto control = [](const UtQuaternion& centre, const UtQuaternion& prev,
                          const UtQuaternion& next) {
    UtQuaternion inv, toPrev, toNext, lnPrev, lnNext;
    ThreeDNowQuaternionInverse(&inv, &centre);
    ThreeDNowQuaternionMultiply(&toPrev, &inv, &prev);
    ThreeDNowQuaternionMultiply(&toNext, &inv, &next);
    ThreeDNowQuaternionLn(&lnPrev, &toPrev);
    ThreeDNowQuaternionLn(&lnNext, &toNext);
    const Vec<4> l1 = Vec<4>::Load(&lnPrev), l2 = Vec<4>::Load(&lnNext);
    Vec<4> sum;
    for (int i = 0; i < 4; ++i) sum.e[i] = (l1.e[i] + l2.e[i]) * F(-0.25f);
    UtQuaternion s, e, r;
    sum.Store(&s);
    ThreeDNowQuaternionExp(&e, &s);
    return *ThreeDNowQuaternionMultiply(&r, &centre, &e);
  };
  const UtQuaternion a = control(p1, p0, p2);
  const UtQuaternion b = control(p2, p1, p3);
  *aOut = a;
  *bOut = b;
  *cOut = p2;
}

UtMatrix* ThreeDNowMatrixAffineTransformation(UtMatrix* out, float scaling,
                                              const UtVector3* rotationCentre,
                                              const UtQuaternion* rotation,
                                              const UtVector3* translation) {
  // Starts from uniform scaling, whose row 3 is (0, 0, 0, 1), and builds the rest in row-vector
  // order: scale, move the centre to the origin, rotate, move back, then translate.
  ThreeDNowMatrixScaling(out, scaling, scaling, scaling);
  Mat m(*out);
  if (rotation) {
    UtMatrix r;
    ThreeDNowMatrixRotationQuaternion(&r, rotation);
    const Vec<3> c = rotationCentre ? Vec<3>::Load(rotationCentre) : Vec<3>();
    // Subtracting the centre from row 3 appends a translation by -centre after the scaling.
    for (int j = 0; j < 3; ++j) m.m[3][j] = m.m[3][j] - c.e[j];
    UtMatrix current;
    F cur[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) cur[i][j] = m.m[i][j];
    StoreMatrix(&current, cur);
    // In-place product; MatrixMultiply copies both inputs before writing.
    ThreeDNowMatrixMultiply(&current, &current, &r);
    m = Mat(current);
    for (int j = 0; j < 3; ++j) m.m[3][j] = m.m[3][j] + c.e[j];
  }
  if (translation) {
    const Vec<3> t = Vec<3>::Load(translation);
    for (int j = 0; j < 3; ++j) m.m[3][j] = m.m[3][j] + t.e[j];
  }
  StoreMatrix(out, m.m);
  return out;
}
