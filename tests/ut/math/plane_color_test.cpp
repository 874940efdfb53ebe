// Planes, colour adjustments, the Fresnel term and gradient noise.
#include <cmath>
#include <limits>

#include "math_test_util.h"
#include "ut/math/plane_generic.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(PlaneNormalize, ScalesDByTheNormalsLength) {
  struct Case {
    UtPlane in, want;
  } const cases[] = {{{0, 2, 0, 4}, {0, 1, 0, 2}},
                     {{3, 0, -4, 10}, {0.6f, 0, -0.8f, 2}},
                     {{0, 0, 0, 5}, {0, 0, 0, 0}},  // no normal: all four zero
                     {{1e-20f, 0, 0, 1}, {0, 0, 0, 0}},
                     {{0.6f, 0.8f, 0, 7}, {0.6f, 0.8f, 0, 7}}};  // kept as it is
  for (const Case& c : cases) {
    UtPlane out;
    EXPECT_EQ(UtPlaneNormalize(&out, &c.in), &out);
    EXPECT_TRUE(NearFloats(out, c.want, 2.4e-7f)) << DescribeFloats(c.in);
  }
}

TEST(PlaneFromPoints, NormalisedAndThroughEveryPoint) {
  const UtVector3 o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
  UtPlane out;
  EXPECT_EQ(UtPlaneFromPoints(&out, &o, &x, &y), &out);
  EXPECT_TRUE(NearFloats(out, UtPlane(0, 0, 1, 0), 0));  // cross(p2 - p1, p3 - p1)
  const UtVector3 a(1, 2, 5), b(4, -1, 5), c(0, 7, 5);
  UtPlaneFromPoints(&out, &a, &c, &b);
  EXPECT_TRUE(NearFloats(out, UtPlane(0, 0, -1, 5), 5 * kTableRsqrtError));
  const UtVector3 triangles[][3] = {{{1, 2, 3}, {-4, 0.5f, 2}, {3, -3, 7}},
                                    {{1000, 2000, -500}, {1001, 2000, -500},
                                     {1000, 2000.5f, -499}}};
  for (const auto& t : triangles) {
    UtPlaneFromPoints(&out, &t[0], &t[1], &t[2]);
    EXPECT_NEAR(out.a * out.a + out.b * out.b + out.c * out.c, 1.0f, 3e-7f + 2 * kTableRsqrtError);
    for (const UtVector3& p : t)
      EXPECT_NEAR(UtPlaneDotCoord(&out, &p), 0.0f, 1e-6f * (1 + std::fabs(out.d)));
  }
  // Collinear points have no plane.
  const UtVector3 l0(1, 1, 1), l1(2, 2, 2), l2(3, 3, 3);
  EXPECT_TRUE(NearFloats(*UtPlaneFromPoints(&out, &l0, &l1, &l2), UtPlane(0, 0, 0, 0), 0));
  // From a point and an unnormalised normal: the normal is kept.
  const UtVector3 point(1, 2, 3), normal(0, 0, 2);
  EXPECT_TRUE(SameFloats(*UtPlaneFromPointNormal(&out, &point, &normal), UtPlane(0, 0, 2, -6)));
}

TEST(PlaneIntersectLine, ReturnsThePointOrNull) {
  const UtPlane ground(0, 1, 0, -2);  // y = 2
  UtVector3 out(9, 9, 9);
  const UtVector3 a(0, 0, 0), b(1, 0, 5), above(1, 4, 0), on(3, 2, -1);
  // Parallel: null, out untouched.
  EXPECT_EQ(GenericPlaneIntersectLine(&out, &ground, &a, &b), nullptr);
  EXPECT_TRUE(SameFloats(out, UtVector3(9, 9, 9)));
  // The line is unbounded: the crossing lies beyond p2 here (t = 2).
  const UtVector3 mid(0.5f, 1, 0);
  EXPECT_EQ(GenericPlaneIntersectLine(&out, &ground, &a, &mid), &out);
  EXPECT_TRUE(SameFloats(out, UtVector3(1, 2, 0)));
  // p1 on the plane gives p1.
  EXPECT_TRUE(SameFloats(*GenericPlaneIntersectLine(&out, &ground, &on, &above), on));
  // A general plane: the point is on the plane and on the line.
  const UtPlane tilted(0.3f, -0.5f, 0.8f, 1.5f);
  const UtVector3 p(1, 2, 3), q(-2, 0.5f, -4);
  ASSERT_NE(GenericPlaneIntersectLine(&out, &tilted, &p, &q), nullptr);
  EXPECT_NEAR(UtPlaneDotCoord(&tilted, &out), 0.0f, 1e-6f);
  const UtVector3 pq = q - p, po = out - p;
  UtVector3 cross;
  UtVec3Cross(&cross, &pq, &po);
  EXPECT_NEAR(UtVec3LengthSq(&cross), 0.0f, 1e-10f);
  // A parameter that overflows is no intersection either.
  const UtPlane far(1, 0, 0, -1e30f);
  const UtVector3 z(0, 0, 0), nudge(1e-30f, 0, 0);
  out = UtVector3(9, 9, 9);
  EXPECT_EQ(GenericPlaneIntersectLine(&out, &far, &z, &nudge), nullptr);
  EXPECT_TRUE(SameFloats(out, UtVector3(9, 9, 9)));
}

TEST(PlaneTransform, ByTheInverseTransposeKeepsPointsOnThePlane) {
  const UtPlane plane(0.3f, -0.5f, 0.8f, 1.5f);
  const UtVector3 onPlane[] = {{-5, 0, 0}, {0, 3, 0}, {1, 1, -1.625f}};
  UtMatrix m, inverse, inverseTranspose;
  const UtQuaternion q(0.1f, 0.2f, 0.3f, 0.927f);
  const UtVector3 t(4, -2, 1);
  UtMatrixAffineTransformation(&m, 2.0f, nullptr, &q, &t);
  ASSERT_NE(UtMatrixInverse(&inverse, nullptr, &m), nullptr);
  UtMatrixTranspose(&inverseTranspose, &inverse);
  UtPlane moved;
  EXPECT_EQ(UtPlaneTransform(&moved, &plane, &inverseTranspose), &moved);
  for (const UtVector3& p : onPlane) {
    ASSERT_NEAR(UtPlaneDotCoord(&plane, &p), 0.0f, 1e-6f);
    UtVector3 pm;
    UtVec3TransformCoord(&pm, &p, &m);
    EXPECT_NEAR(UtPlaneDotCoord(&moved, &pm), 0.0f, 1e-5f);
  }
  // The same arithmetic as the 4D vector transform.
  const UtVector4 asVector(plane.a, plane.b, plane.c, plane.d);
  UtVector4 v;
  UtVec4Transform(&v, &asVector, &inverseTranspose);
  EXPECT_TRUE(SameFloats(moved, UtPlane(v.x, v.y, v.z, v.w)));
}

TEST(Color, SaturationContrastAndLerp) {
  const UtColor red(1, 0, 0, 0.5f), c(0.2f, 0.9f, 0.4f, 0.25f), d(1, -1, 3, 1);
  UtColor out;
  EXPECT_TRUE(NearFloats(*UtColorAdjustSaturation(&out, &red, 0), UtColor(0.2125f, 0.2125f,
                                                                          0.2125f, 0.5f), 0));
  EXPECT_TRUE(NearFloats(*UtColorAdjustSaturation(&out, &c, 1), c, 1.2e-7f));
  for (float s : {0.0f, 0.5f, 2.0f, -1.0f}) {
    UtColorAdjustSaturation(&out, &c, s);
    const Bounded grey = Bounded(0.2125f) * c.r + Bounded(0.7154f) * c.g + Bounded(0.0721f) * c.b;
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(Within(Floats(out)[i], grey + Bounded(s) * (Bounded(Floats(c)[i]) - grey)));
    EXPECT_EQ(out.a, c.a);
    UtColorAdjustContrast(&out, &c, s);
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(Within(Floats(out)[i],
                         Bounded(0.5) + Bounded(s) * (Bounded(Floats(c)[i]) - Bounded(0.5))));
    EXPECT_EQ(out.a, c.a);
  }
  EXPECT_TRUE(SameFloats(*UtColorAdjustContrast(&out, &c, 0), UtColor(0.5f, 0.5f, 0.5f, 0.25f)));
  EXPECT_TRUE(SameFloats(*UtColorLerp(&out, &c, &d, 0), c));
  EXPECT_TRUE(SameFloats(*UtColorLerp(&out, &c, &d, 1), d));
  EXPECT_TRUE(NearFloats(*UtColorLerp(&out, &c, &d, 0.5f), UtColor(0.6f, -0.05f, 1.7f, 0.625f),
                         1.2e-7f));
}

// Fresnel reflectance of unpolarised light, in double from the angle of refraction.
double FresnelReference(double cosI, double n) {
  const double sinT2 = (1 - cosI * cosI) / (n * n);
  const double cosT = std::sqrt(1 - sinT2);
  const double rs = (cosI - n * cosT) / (cosI + n * cosT);
  const double rp = (n * cosI - cosT) / (n * cosI + cosT);
  return 0.5 * (rs * rs + rp * rp);
}

TEST(FresnelTerm, EdgeCasesAndPhysics) {
  EXPECT_EQ(UtFresnelTerm(0, 1.33f), 1.0f);
  EXPECT_EQ(UtFresnelTerm(-0.5f, 1.33f), 1.0f);
  EXPECT_EQ(UtFresnelTerm(1e-39f, 1.33f), 1.0f);  // denormal: below 2^-126
  EXPECT_EQ(UtFresnelTerm(1, 1), 0.0f);
  for (float n : {1.33f, 1.5f, 2.4f})
    for (float c : {1.0f, 0.8f, 0.5f, 0.2f, 0.05f})
      EXPECT_NEAR(UtFresnelTerm(c, n), FresnelReference(c, n), 2e-6) << c << ", " << n;
  // Inside the denser medium the formula leaves 0..1 near total reflection; it is clamped.
  for (float c : {0.01f, 0.1f, 0.3f, 0.6f, 1.0f}) {
    const float f = UtFresnelTerm(c, 0.5f);
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
  }
}

float Noise(float x, float y, float z) {
  const UtVector3 p(x, y, z);
  return PerlinNoise(&p);
}

TEST(PerlinNoise, ZeroOnTheLatticeBoundedAndPeriodic) {
  // At whole-number coordinates every fraction is 0 and so is the nearest corner's offset.
  for (float x : {0.0f, 3.0f, -7.0f, 255.0f, 4000.0f})
    EXPECT_EQ(Noise(x, -2, 11), 0.0f) << x;
  float lo = 0, hi = 0;
  for (float x = -3; x < 3; x += 0.37f)
    for (float y = -3; y < 3; y += 0.41f)
      for (float z = -1; z < 1; z += 0.29f) {
        const float n = Noise(x, y, z);
        ASSERT_LE(std::fabs(n), 1.5f * std::sqrt(3.0f)) << x << ", " << y << ", " << z;
        lo = std::min(lo, n);
        hi = std::max(hi, n);
        // Continuous: a small step moves the value a little.
        EXPECT_NEAR(Noise(x + 1e-3f, y, z), n, 0.02f);
      }
  EXPECT_LT(lo, -0.2f);  // it does vary
  EXPECT_GT(hi, 0.2f);
  // The lattice repeats every 256 cells (these coordinates shift exactly).
  EXPECT_EQ(Noise(0.25f, 1.5f, -2.75f), Noise(256.25f, 1.5f, -2.75f));
  EXPECT_EQ(Noise(0.25f, 1.5f, -2.75f), Noise(0.25f, 513.5f, -2.75f));
}

TEST(PerlinNoise, HugeAndNonFiniteCoordinatesAreDefined) {
  // A huge coordinate is a whole number: it lands on the lattice cell of its residue modulo 256,
  // as an ordinary coordinate with the same residue does.
  for (float huge : {1e20f, -3e9f, 3.4e38f, 16777216.0f * 3 + 40}) {
    const float shifted = huge + 10000.0f;
    const float residue = std::fmod(shifted, 256.0f) + 256.0f;  // exact: a whole number
    EXPECT_EQ(Noise(huge, 0.5f, 0.25f), Noise(residue - 10000.0f, 0.5f, 0.25f)) << huge;
  }
  for (float bad : {kNaN, kInf, -kInf}) {
    EXPECT_TRUE(std::isfinite(Noise(bad, 0.5f, 0.25f))) << bad;
    EXPECT_TRUE(std::isfinite(Noise(0.5f, bad, bad))) << bad;
  }
}

}  // namespace
