// Vector normalisation, splines, barycentric blends, transforms and their strided array forms,
// and the 4D cross product.
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtx/spline.hpp>

#include "math_test_util.h"
#include "ut/math/plane_generic.h"
#include "ut/math/quaternion_generic.h"
#include "ut/math/vector_generic.h"

namespace {

// A quiet NaN used as an input component; the normalisation table expects it to give the zero
// vector rather than spread through the result.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// ----- normalisation ---------------------------------------------------------------------------

struct NormalizeCase {
  // Label passed to SCOPED_TRACE, so a failing expectation names its case.
  const char* what;
  UtVector3 in;
  // Expected result when kept is false, compared per component within 1.2e-7, about one float step
  // at 1 (2^-23 is about 1.19e-7); unused when kept is true.
  UtVector3 want;
  bool kept;  // returned bit for bit as given
};

// Each case checks three things: the returned pointer is the output, the value is right, and an
// in-place call gives the same bits. The 2^-126 cases straddle the smallest normal float: 1e-19
// squared is 1e-38, just under 2^-126 (about 1.18e-38), so it gives zero, while 2e-19 squared is
// 4e-38, so it normalises to (1, 0, 0).
TEST(Vec3Normalize, FollowsTheNormalisationRule) {
  const NormalizeCase cases[] = {
      {"zero", {0, 0, 0}, {0, 0, 0}, false},
      {"squared length denormal", {1e-20f, 0, 0}, {0, 0, 0}, false},
      {"squared length just under 2^-126", {1e-19f, 0, 0}, {0, 0, 0}, false},
      {"squared length just over 2^-126", {2e-19f, 0, 0}, {1, 0, 0}, false},
      {"NaN", {kNaN, 0, 0}, {0, 0, 0}, false},
      {"squared length rounds to 1", {0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}, true},
      {"2^-23 under 1", {0.99999994f, 0, 0}, {0.99999994f, 0, 0}, true},
      {"2^-22 over 1: scaled", {1.00000012f, 0, 0}, {1, 0, 0}, false},
      {"3-4-5", {3, 4, 0}, {0.6f, 0.8f, 0}, false},
      {"huge", {3e18f, -4e18f, 0}, {0.6f, -0.8f, 0}, false},
  };
  for (const NormalizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Prefilled with 7s so that a zero result has to be written, not merely left behind.
    UtVector3 out(7, 7, 7);
    EXPECT_EQ(GenericVec3Normalize(&out, &c.in), &out);
    if (c.kept) {
      // Kept cases must come back unchanged: for (0.6, 0.8, 0) the squared length rounds to 1, and
      // the vector must not be divided at all.
      EXPECT_TRUE(SameFloats(out, c.in));
    } else {
      EXPECT_TRUE(NearFloats(out, c.want, 1.2e-7f));
    }
    // In place gives the same.
    UtVector3 same = c.in;
    // Input and output are the same object, so the routine must read every component before it
    // writes any.
    GenericVec3Normalize(&same, &same);
    // The in-place result must match the separate-output result bit for bit, including the zero
    // cases.
    EXPECT_TRUE(SameFloats(same, out));
  }
}

TEST(VecNormalize, TwoAndFourComponentsAndQuaternions) {
  UtVector2 v2(3, -4);
  GenericVec2Normalize(&v2, &v2);
  EXPECT_TRUE(NearFloats(v2, UtVector2(0.6f, -0.8f), 1.2e-7f));
  // tiny4's squared length is 1e-40, below the normal range, so the 4D form must give zero like
  // the 3D rule.
  const UtVector4 v4(1, 1, 1, 1), tiny4(1e-20f, 0, 0, 0);
  UtVector4 out4;
  // A tolerance of 0 works because (1, 1, 1, 1) has length exactly 2, and each 0.5 is exact.
  EXPECT_TRUE(NearFloats(*GenericVec4Normalize(&out4, &v4), UtVector4(0.5f, 0.5f, 0.5f, 0.5f), 0));
  EXPECT_TRUE(SameFloats(*GenericVec4Normalize(&out4, &tiny4), UtVector4(0, 0, 0, 0)));
  // Every component counts: w alone makes the length.
  const UtQuaternion q(0, 0, 0, -2);
  UtQuaternion outQ;
  // The squared length is 4 from w alone, giving length 2 and (0, 0, 0, -1); a routine that summed
  // only x, y and z would see zero.
  EXPECT_TRUE(SameFloats(*GenericQuaternionNormalize(&outQ, &q), UtQuaternion(0, 0, 0, -1)));
  // Results have unit length across magnitudes.
  for (float scale : {1e-15f, 0.3f, 7.0f, 1e15f}) {
    // At scale 1e-15 the squared length is about 6.19e-30, well above 2^-126, so the vector is
    // normalised, not zeroed. At 1e15 it is about 6.19e30, far below the float maximum.
    const UtVector4 v(scale * 0.1f, -scale * 2.0f, scale * 0.7f, scale * 1.3f);
    GenericVec4Normalize(&out4, &v);
    // 4e-7 allows a few float steps of rounding across the four-term sum.
    EXPECT_NEAR(UtVec4LengthSq(&out4), 1.0f, 4e-7f) << scale;
  }
}

// ----- splines and barycentric ------------------------------------------------------------------

// Control points: ordinary, equal, zero and huge; 4D so the 2D and 3D forms use their prefix.
const std::array<std::array<UtVector4, 4>, 4> kControls = {{
    {{{1, 2, 3, 4}, {-0.5f, 0.25f, 2, -1}, {3, -1, 0.5f, 2}, {0.125f, 4, -2, 1}}},
    {{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {{{1e15f, -3e14f, 2e15f, 5e14f}, {-1e15f, 2e15f, 1e14f, 3e15f}, {4e15f, 1e15f, -2e15f, 1},
      {2e14f, -1e15f, 3e15f, -4e15f}}},
}};
// 0 and 1 hit the segment's ends, 1e-7 and 0.9999999 sit just inside them, and -0.5 and 2
// extrapolate past them.
const float kParameters[] = {0.0f, 1.0f, 0.5f, 0.3f, 1e-7f, 0.9999999f, -0.5f, 2.0f};

// Hermite basis weights for p0, m0, p1, m1, in Bounded arithmetic. At s = 1 they are (2-3+1,
// 1-2+1, -2+3, 1-1) = (0, 0, 1, 0), so the curve ends at p1.
std::array<Bounded, 4> HermiteRef(Bounded s) {
  const Bounded s2 = s * s, s3 = s2 * s;
  return {Bounded(2) * s3 - Bounded(3) * s2 + 1, s3 - Bounded(2) * s2 + s,
          Bounded(-2) * s3 + Bounded(3) * s2, s3 - s2};
}

// Catmull-Rom weights doubled; the caller multiplies by 0.5. At s = 0 they are (0, 2, 0, 0), which
// halves to p1, and at s = 1 they are (0, 0, 2, 0), which halves to p2.
std::array<Bounded, 4> CatmullRomRef(Bounded s) {
  const Bounded s2 = s * s, s3 = s2 * s;
  return {-s3 + Bounded(2) * s2 - s, Bounded(3) * s3 - Bounded(5) * s2 + 2,
          Bounded(-3) * s3 + Bounded(4) * s2 + s, s3 - s2};
}

Bounded Combine(const std::array<Bounded, 4>& w, float a, float b, float c, float d) {
  return w[0] * a + w[1] * b + w[2] * c + w[3] * d;
}

TEST(VecSplines, MatchDoubleReferenceAndGlm) {
  for (const auto& p : kControls)
    for (float s : kParameters) {
      // Names the parameter and the first control point, so a failure can be traced to one set
      // among the four.
      SCOPED_TRACE(::testing::Message() << "s = " << s << ", p0 = " << DescribeFloats(p[0]));
      UtVector2 h2, c2;
      UtVector3 h3, c3;
      UtVector4 h4, c4;
      // 2D and 3D control points are the x, y (and z) prefixes of the 4D ones, so their results
      // can be compared with the 4D components bit for bit.
      const UtVector2 q2[4] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y},
                               {p[3].x, p[3].y}};
      const UtVector3 q3[4] = {{p[0].x, p[0].y, p[0].z}, {p[1].x, p[1].y, p[1].z},
                               {p[2].x, p[2].y, p[2].z}, {p[3].x, p[3].y, p[3].z}};
      // Hermite's arguments are position, tangent, position, tangent.
      EXPECT_EQ(UtVec2Hermite(&h2, &q2[0], &q2[1], &q2[2], &q2[3], s), &h2);
      UtVec3Hermite(&h3, &q3[0], &q3[1], &q3[2], &q3[3], s);
      UtVec4Hermite(&h4, &p[0], &p[1], &p[2], &p[3], s);
      EXPECT_EQ(UtVec2CatmullRom(&c2, &q2[0], &q2[1], &q2[2], &q2[3], s), &c2);
      UtVec3CatmullRom(&c3, &q3[0], &q3[1], &q3[2], &q3[3], s);
      UtVec4CatmullRom(&c4, &p[0], &p[1], &p[2], &p[3], s);

      // Reference weights are computed once per parameter and reused for all four components.
      const auto h = HermiteRef(s), c = CatmullRomRef(s);
      // The same control points converted for GLM's hermite and catmullRom, which take the
      // arguments in the same order as the Ut forms.
      const glm::vec4 g[4] = {{p[0].x, p[0].y, p[0].z, p[0].w}, {p[1].x, p[1].y, p[1].z, p[1].w},
                              {p[2].x, p[2].y, p[2].z, p[2].w}, {p[3].x, p[3].y, p[3].z, p[3].w}};
      const glm::vec4 gh = glm::hermite(g[0], g[1], g[2], g[3], s);
      const glm::vec4 gc = glm::catmullRom(g[0], g[1], g[2], g[3], s);
      for (int i = 0; i < 4; ++i) {
        const Bounded hr = Combine(h, Floats(p[0])[i], Floats(p[1])[i], Floats(p[2])[i],
                                   Floats(p[3])[i]);
        // The 0.5 is applied after the weighted sum, matching the doubled weights from
        // CatmullRomRef.
        const Bounded cr = Bounded(0.5) * Combine(c, Floats(p[0])[i], Floats(p[1])[i],
                                                  Floats(p[2])[i], Floats(p[3])[i]);
        EXPECT_TRUE(Within(Floats(h4)[i], hr, "hermite"));
        EXPECT_TRUE(Within(Floats(c4)[i], cr, "catmull-rom"));
        // GLM evaluates in another order; allow a few of the reference's bounds.
        EXPECT_NEAR(Floats(h4)[i], gh[i], 4 * hr.e + 1e-30);
        EXPECT_NEAR(Floats(c4)[i], gc[i], 4 * cr.e + 1e-30);
        // The smaller forms compute the same components the same way.
        if (i < 3) { EXPECT_EQ(Bits(Floats(h3)[i]), Bits(Floats(h4)[i])); }
        if (i < 3) { EXPECT_EQ(Bits(Floats(c3)[i]), Bits(Floats(c4)[i])); }
        if (i < 2) { EXPECT_EQ(Bits(Floats(h2)[i]), Bits(Floats(h4)[i])); }
        if (i < 2) { EXPECT_EQ(Bits(Floats(c2)[i]), Bits(Floats(c4)[i])); }
      }
    }
}

// Exact equality holds because the weights at s = 0 and 1 are exactly 0, 1 or 2, and finite inputs
// multiplied by 0 add nothing.
TEST(VecSplines, PassThroughTheirEndPoints) {
  const auto& p = kControls[0];
  UtVector4 out;
  EXPECT_TRUE(SameFloats(*UtVec4Hermite(&out, &p[0], &p[1], &p[2], &p[3], 0), p[0]));
  EXPECT_TRUE(SameFloats(*UtVec4Hermite(&out, &p[0], &p[1], &p[2], &p[3], 1), p[2]));
  // At s = 0 the result is 0.5 * (2 * p1), which is exactly p1.
  EXPECT_TRUE(SameFloats(*UtVec4CatmullRom(&out, &p[0], &p[1], &p[2], &p[3], 0), p[1]));
  EXPECT_TRUE(SameFloats(*UtVec4CatmullRom(&out, &p[0], &p[1], &p[2], &p[3], 1), p[2]));
}

TEST(VecBaryCentric, MatchesDoubleReferenceAndCorners) {
  // (0, 0), (1, 0) and (0, 1) are the corners, (-1, 3) lies outside the triangle, and (1e-7, 1e-7)
  // sits just off p0.
  const float weights[][2] = {{0, 0}, {1, 0}, {0, 1}, {0.25f, 0.5f}, {-1, 3}, {1e-7f, 1e-7f}};
  for (const auto& p : kControls)
    for (const auto& fg : weights) {
      const float f = fg[0], g = fg[1];
      UtVector2 o2;
      UtVector3 o3;
      UtVector4 o4;
      const UtVector2 a2(p[0].x, p[0].y), b2(p[1].x, p[1].y), c2(p[2].x, p[2].y);
      const UtVector3 a3(p[0].x, p[0].y, p[0].z), b3(p[1].x, p[1].y, p[1].z),
          c3(p[2].x, p[2].y, p[2].z);
      EXPECT_EQ(UtVec4BaryCentric(&o4, &p[0], &p[1], &p[2], f, g), &o4);
      UtVec3BaryCentric(&o3, &a3, &b3, &c3, f, g);
      UtVec2BaryCentric(&o2, &a2, &b2, &c2, f, g);
      for (int i = 0; i < 4; ++i) {
        const Bounded a = Floats(p[0])[i], b = Floats(p[1])[i], c = Floats(p[2])[i];
        // For the first control set's x with f = 0.25 and g = 0.5: 1 + 0.25 * (-0.5 - 1) + 0.5 *
        // (3 - 1) = 1.625.
        const Bounded want = a + Bounded(f) * (b - a) + Bounded(g) * (c - a);
        EXPECT_TRUE(Within(Floats(o4)[i], want)) << "f " << f << " g " << g << " member " << i;
        // As with the splines, the 3D and 2D forms must agree with the 4D components bit for bit.
        if (i < 3) { EXPECT_EQ(Bits(Floats(o3)[i]), Bits(Floats(o4)[i])); }
        if (i < 2) { EXPECT_EQ(Bits(Floats(o2)[i]), Bits(Floats(o4)[i])); }
      }
    }
  // The corners are the points themselves.
  const auto& p = kControls[0];
  UtVector4 out;
  // Corners must be exact: zero weights must contribute nothing, and a weight of 1 must reproduce
  // the point, not a rounded a + (b - a).
  EXPECT_TRUE(SameFloats(*UtVec4BaryCentric(&out, &p[0], &p[1], &p[2], 0, 0), p[0]));
  EXPECT_TRUE(SameFloats(*UtVec4BaryCentric(&out, &p[0], &p[1], &p[2], 1, 0), p[1]));
  EXPECT_TRUE(SameFloats(*UtVec4BaryCentric(&out, &p[0], &p[1], &p[2], 0, 1), p[2]));
}

// ----- transforms ---------------------------------------------------------------------------

// Matrices with all members different (a transposed index shows), a projective one, and huge
// and tiny members.
const UtMatrix kMatrices[] = {
    UtMatrix(2, -1, 3, 0.5f, 5, 6, -7, 0.25f, 9, 0.5f, 11, -1, 10, 14, -6, 3),
    UtMatrix(1.81066f, 0, 0, 0, 0, 2.4142134f, 0, 0, 0, 0, 1.001001f, 1, 0, 0, -0.1001001f, 0),
    UtMatrix(1e10f, -3e9f, 2, 1e-10f, 4e-9f, 1e10f, -5e9f, 2e-10f, 0.5f, 7e9f, 1e10f, 1, 1e9f,
             -2e9f, 3e9f, 2),
};
// The points include w = 0, a fractional w, a negative w with huge components, and w = 0.5.
const UtVector4 kPoints[] = {
    {1, 2, 3, 1},        {0, 0, 0, 0}, {-0.75f, 0.1f, 5e-8f, 2}, {1e15f, -2e15f, 3e14f, -1},
    {3, -4, 9, 0.5f}};

// w within 2^-23 of 1, where the projective forms leave the point undivided.
bool NearOne(float w) { return std::fabs(w - 1.0f) <= 1.1920929e-7f; }

// Column j of (x, y, z, w) * m in the order of the sums, a term left out when its input is
// absent (the 2D and 3D forms have z = 0 and w = 1 without multiplying by them).
Bounded ColumnRef(const UtMatrix& m, int j, const float* v, int n, bool affine) {
  // Row vector times matrix, so column j sums v[i] * m(i, j). For n = 2 with affine set, this is
  // x*m(0,j) + y*m(1,j) + m(3,j); row 2 is skipped because z is 0.
  Bounded sum = Bounded(v[0]) * m(0, j);
  for (int i = 1; i < n; ++i) sum = sum + Bounded(v[i]) * m(i, j);
  if (affine) sum = sum + m(3, j);
  return sum;
}

// All three matrices are run against all five points, for every transform, normal and projective
// form.
TEST(VecTransform, MatchesDoubleReference) {
  for (const UtMatrix& m : kMatrices)
    for (const UtVector4& p : kPoints) {
      SCOPED_TRACE(DescribeFloats(p));
      const float* v = Floats(p);
      const UtVector2 p2(p.x, p.y);
      const UtVector3 p3(p.x, p.y, p.z);
      UtVector4 t2, t3, t4;
      UtVector2 n2, c2;
      UtVector3 n3, c3;
      // Each form must return its output pointer.
      EXPECT_EQ(UtVec2Transform(&t2, &p2, &m), &t2);
      EXPECT_EQ(UtVec3Transform(&t3, &p3, &m), &t3);
      EXPECT_EQ(UtVec4Transform(&t4, &p, &m), &t4);
      EXPECT_EQ(UtVec2TransformNormal(&n2, &p2, &m), &n2);
      EXPECT_EQ(UtVec3TransformNormal(&n3, &p3, &m), &n3);
      EXPECT_EQ(UtVec2TransformCoord(&c2, &p2, &m), &c2);
      EXPECT_EQ(UtVec3TransformCoord(&c3, &p3, &m), &c3);
      for (int j = 0; j < 4; ++j) {
        // The 2D and 3D Transform forms produce all four columns, taking z = 0 and w = 1.
        EXPECT_TRUE(Within(Floats(t2)[j], ColumnRef(m, j, v, 2, true), "2D"));
        EXPECT_TRUE(Within(Floats(t3)[j], ColumnRef(m, j, v, 3, true), "3D"));
        // The 4D form multiplies w by row 3 instead of adding row 3.
        EXPECT_TRUE(Within(Floats(t4)[j], ColumnRef(m, j, v, 4, false), "4D"));
        if (j < 2) {
          // Normal forms drop the translation row, so affine is false, and only the first two or
          // three columns are produced.
          EXPECT_TRUE(Within(Floats(n2)[j], ColumnRef(m, j, v, 2, false), "normal 2D"));
        }
        if (j < 3) {
          EXPECT_TRUE(Within(Floats(n3)[j], ColumnRef(m, j, v, 3, false), "normal 3D"));
        }
      }
      // The projective forms divide the transformed point by its w, through one reciprocal.
      const Bounded w2 = ColumnRef(m, 3, v, 2, true), w3 = ColumnRef(m, 3, v, 3, true);
      for (int j = 0; j < 3; ++j) {
        const Bounded x3 = ColumnRef(m, j, v, 3, true);
        // The routine's own computed w decides whether it divided, so the reference is checked
        // only when w is neither within 2^-23 of 1 nor zero.
        if (!NearOne(t3.w) && t3.w != 0) {
          // The reference multiplies by 1 / w rather than dividing by w, because the two can round
          // differently and the routine uses one reciprocal.
          EXPECT_TRUE(Within(Floats(c3)[j], x3 * (Bounded(1) / w3), "coord 3D"));
        }
        if (j < 2 && !NearOne(t2.w) && t2.w != 0) {
          const Bounded x2 = ColumnRef(m, j, v, 2, true);
          EXPECT_TRUE(Within(Floats(c2)[j], x2 * (Bounded(1) / w2), "coord 2D"));
        }
      }
    }
}

// The divide-or-not threshold is probed on both sides of 1, plus 2 and -1, which are well away
// from it.
TEST(VecTransformCoord, DividesUnlessWIsWithin2ToMinus23OfOne) {
  // w = 1 + 2^-24 is exactly 1 in single precision; the nearest values on either side that show
  // the rule are 1 - 2^-24, 1 - 2^-23 and 1 + 2^-23 (kept), 1 +- 2^-22 (divided).
  struct Case {
    float w;
    bool divided;
  } const cases[] = {{1.0f, false}, {0.99999994f, false}, {1.00000012f, false},
                     {1.00000024f, true}, {0.99999988f, false}, {0.99999976f, true},
                     {2.0f, true},        {-1.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "w = " << c.w);
    // Diagonal (2, 4, 6, w): for v = (1, 1, 1) the transformed point is (2, 4, 6, w), since w
    // comes only from the translation row's last member.
    UtMatrix m(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 6, 0, 0, 0, 0, c.w);
    const UtVector3 v(1, 1, 1);
    UtVector3 out;
    GenericVec3TransformCoord(&out, &v, &m);
    // For example, w = 2 gives r = 0.5 and an expected (1, 2, 3); w = -1 gives (-2, -4, -6).
    const float r = c.divided ? 1.0f / c.w : 1.0f;
    // Exact comparison works because the expected value is also a component multiplied by the
    // reciprocal, matching the routine's single-reciprocal rule.
    EXPECT_TRUE(SameFloats(out, UtVector3(2 * r, 4 * r, 6 * r)));
    const UtVector2 v2(1, 1);
    UtVector2 out2;
    // The same matrix applied to (1, 1) gives (2, 4) before the same division.
    GenericVec2TransformCoord(&out2, &v2, &m);
    EXPECT_TRUE(SameFloats(out2, UtVector2(2 * r, 4 * r)));
  }
  // w = 2 halves every component.
  const UtMatrix half(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
  const UtVector3 v(3, -5, 7);
  UtVector3 out;
  // Whatever v is, w is 2 here, so each component is multiplied by 0.5: 3 becomes 1.5.
  EXPECT_TRUE(SameFloats(*GenericVec3TransformCoord(&out, &v, &half), UtVector3(1.5f, -2.5f, 3.5f)));
}

// ----- strided array forms --------------------------------------------------------------------

// Runs one array form over a byte buffer laid out as records of a given stride with the element
// at an offset (an odd offset shows any alignment demand), against the single routine.
template <typename Out, typename In>
void CheckArrayForm(const char* what, Out* (*array)(Out*, UINT, const In*, UINT, const UtMatrix*,
                                                    UINT),
                    Out* (*single)(Out*, const In*, const UtMatrix*)) {
  SCOPED_TRACE(what);
  // The first matrix has all members distinct, so a transposed index shows in the results.
  const UtMatrix& m = kMatrices[0];
  // An odd count, so no work split into pairs or groups of four can cover it exactly.
  constexpr UINT kN = 7;
  std::vector<In> elements(kN);
  // Component k of element i is 0.5i - 1.25k + 0.1; for example, i = 2 and k = 1 give -0.15. Every
  // element differs.
  for (UINT i = 0; i < kN; ++i)
    for (size_t k = 0; k < sizeof(In) / sizeof(float); ++k)
      reinterpret_cast<float*>(&elements[i])[k] = 0.5f * i - 1.25f * k + 0.1f;
  std::vector<Out> want(kN);
  // The single routine's results are the expected values for every layout.
  for (UINT i = 0; i < kN; ++i) single(&want[i], &elements[i], &m);

  // memcpy reads each output because records at odd offsets may be misaligned for Out.
  const auto expectResults = [&](const unsigned char* base, UINT stride, UINT count) {
    for (UINT i = 0; i < count; ++i) {
      Out got;
      std::memcpy(&got, base + size_t{i} * stride, sizeof got);
      EXPECT_TRUE(SameFloats(got, want[i])) << "element " << i << " of " << count;
    }
  };

  struct Layout {
    UINT inStride, inOffset, outStride, outOffset;
  } const layouts[] = {{sizeof(In), 0, sizeof(Out), 0},
                       {sizeof(In) + 13, 1, sizeof(Out) + 3, 2},
                       {40, 12, 24 + sizeof(Out), 5}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(::testing::Message() << "strides " << l.inStride << ", " << l.outStride);
    // Padding between input records is 0xAB, so a routine reading past sizeof(In) within a record
    // would pick up garbage.
    std::vector<unsigned char> in(kN * l.inStride + l.inOffset, 0xAB);
    for (UINT i = 0; i < kN; ++i)
      std::memcpy(&in[l.inOffset + size_t{i} * l.inStride], &elements[i], sizeof(In));
    // Eight spare bytes after the last record catch any write past it.
    std::vector<unsigned char> out(kN * l.outStride + l.outOffset + 8, 0xCD);
    Out* outBase = reinterpret_cast<Out*>(&out[l.outOffset]);
    EXPECT_EQ(array(outBase, l.outStride, reinterpret_cast<const In*>(&in[l.inOffset]),
                    l.inStride, &m, kN),
              outBase);
    expectResults(&out[l.outOffset], l.outStride, kN);
    // Bytes between and after the outputs are left alone.
    for (size_t b = 0; b < out.size(); ++b) {
      // For b below outOffset this wraps around, but the b >= outOffset test comes first, so the
      // wrapped value is never used.
      const size_t rel = b - l.outOffset;
      // A byte is written only if it lies in the first sizeof(Out) bytes of one of the kN records.
      const bool written = b >= l.outOffset && rel / l.outStride < kN &&
                           rel % l.outStride < sizeof(Out);
      // ASSERT stops at the first stray byte rather than reporting every one of them.
      if (!written) { ASSERT_EQ(out[b], 0xCD) << "byte " << b; }
    }
  }

  // A count of 0 writes nothing.
  std::vector<unsigned char> untouched(64, 0xEE);
  // A zero count must leave the 64 bytes untouched.
  array(reinterpret_cast<Out*>(untouched.data()), sizeof(Out), elements.data(), sizeof(In), &m, 0);
  for (unsigned char b : untouched) ASSERT_EQ(b, 0xEE);

  // An output stride of 0 writes every result to one place; the last remains.
  Out last;
  // With stride 0 each result overwrites the previous one, so only element kN - 1 remains.
  array(&last, 0, elements.data(), sizeof(In), &m, kN);
  EXPECT_TRUE(SameFloats(last, want[kN - 1]));

  // In place, when input and output are the same elements.
  if constexpr (sizeof(In) == sizeof(Out)) {
    std::vector<In> inPlace = elements;
    array(reinterpret_cast<Out*>(inPlace.data()), sizeof(In), inPlace.data(), sizeof(In), &m, kN);
    expectResults(reinterpret_cast<const unsigned char*>(inPlace.data()), sizeof(In), kN);
  }
}

TEST(VecTransformArrays, MatchTheSingleFormsOverStridesCountsAndInPlace) {
  CheckArrayForm("Vec2Transform", GenericVec2TransformArray, GenericVec2Transform);
  CheckArrayForm("Vec2TransformCoord", GenericVec2TransformCoordArray, GenericVec2TransformCoord);
  CheckArrayForm("Vec2TransformNormal", GenericVec2TransformNormalArray, GenericVec2TransformNormal);
  CheckArrayForm("Vec3Transform", GenericVec3TransformArray, GenericVec3Transform);
  CheckArrayForm("Vec3TransformCoord", GenericVec3TransformCoordArray, GenericVec3TransformCoord);
  CheckArrayForm("Vec3TransformNormal", GenericVec3TransformNormalArray, GenericVec3TransformNormal);
  CheckArrayForm("Vec4Transform", GenericVec4TransformArray, GenericVec4Transform);
  // The plane form runs through the same template, with the plane type as both In and Out.
  CheckArrayForm("PlaneTransform", GenericPlaneTransformArray, GenericPlaneTransform);
}

// ----- 4D cross product ---------------------------------------------------------------------

// Determinant of the rows (e_k, u, v, w) in double: the k-th component of the 4D cross product.
double CrossComponent(int k, const UtVector4& u, const UtVector4& v, const UtVector4& w) {
  const float* rows[3] = {Floats(u), Floats(v), Floats(w)};
  // Expanding along the unit row leaves the 3x3 minor without column k, with sign (-1)^k.
  double minor[3][3];
  // Copies every row, skipping column k; for example, k = 1 keeps columns 0, 2 and 3.
  for (int r = 0; r < 3; ++r)
    for (int c = 0, cc = 0; c < 4; ++c)
      if (c != k) minor[r][cc++] = rows[r][c];
  // Cofactor expansion of the 3x3 minor along its first row, in double.
  const double det = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                     minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                     minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
  // With inputs e1, e2 and e3, k = 3 leaves the identity minor with determinant 1, so this returns
  // -1.
  return k % 2 ? -det : det;
}

TEST(Vec4Cross, IsTheDeterminantWithAUnitRowAndOrthogonalToItsInputs) {
  const UtVector4 e1(1, 0, 0, 0), e2(0, 1, 0, 0), e3(0, 0, 1, 0);
  UtVector4 out;
  EXPECT_EQ(UtVec4Cross(&out, &e1, &e2, &e3), &out);
  // Traced through CrossComponent: components 0 to 2 have a zero column in their minor, and
  // component 3 is -1.
  EXPECT_TRUE(SameFloats(out, UtVector4(0, 0, 0, -1)));
  const UtVector4 sets[][3] = {
      {{1, 2, 3, 4}, {-2, 0.5f, 7, 1}, {3, -1, 0.25f, 2}},
      {{1e6f, -3, 2e5f, 7}, {0.001f, 4e3f, -2, 9}, {5, 6, -7e4f, 0.5f}},
      {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 1}},  // dependent: the result is zero
  };
  for (const auto& s : sets) {
    UtVec4Cross(&out, &s[0], &s[1], &s[2]);
    // The product of the input lengths bounds each component's determinant, since each minor row
    // is no longer than its full row; tolerances are relative to it.
    double scale = 1;
    for (const UtVector4& v : s) scale *= std::sqrt(double(UtVec4LengthSq(&v)));
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(Floats(out)[k], CrossComponent(k, s[0], s[1], s[2]), scale * 1e-6) << k;
    // The result must be orthogonal to each input, with a looser bound because the dot product
    // sums four rounded products.
    for (const UtVector4& v : s) EXPECT_NEAR(UtVec4Dot(&out, &v), 0.0, scale * 1e-5);
  }
}

}  // namespace
