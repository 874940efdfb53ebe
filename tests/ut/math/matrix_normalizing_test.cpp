// Rotation about an axis, yaw-pitch-roll rotation, look-at views, shadow and reflection matrices.
#include <cmath>
#include <numbers>

#include <glm/glm.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "math_test_util.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// GLM's column-vector matrices have the memory layout of our row-vector ones: m(i, j) = g[i][j].
::testing::AssertionResult NearGlm(const UtMatrix& m, const glm::mat4& g, float bound) {
  // The copy puts GLM's column i into row i here, so no transpose is needed: both layouts store
  // the same sixteen floats in the same order.
  UtMatrix fromGlm;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) fromGlm(i, j) = g[i][j];
  return Near(m, fromGlm, bound);
}

UtMatrix Transposed(const UtMatrix& m) {
  UtMatrix t;
  return *UtMatrixTranspose(&t, &m);
}

// Applies m to v as a point through UtVec3TransformCoord and returns the result by value, so tests
// can compare it directly.
UtVector3 Apply(const UtMatrix& m, const UtVector3& v) {
  UtVector3 out;
  return *UtVec3TransformCoord(&out, &v, &m);
}

TEST(MatrixRotationAxis, NormalisesTheAxisAndMatchesGlm) {
  UtMatrix out, z;
  const UtVector3 z2(0, 0, 2), zero(0, 0, 0);
  // Zero, pi and 5 (past pi) cover the ends of the sine and cosine range as well as ordinary
  // angles.
  for (float a : {0.0f, 0.3f, -1.7f, kPi, 5.0f}) {
    SCOPED_TRACE(a);
    EXPECT_EQ(UtMatrixRotationAxis(&out, &z2, a), &out);
    // The same up to t*z*z + c = (1 - c) + c, which may round to an ulp below 1.
    EXPECT_TRUE(Near(out, *UtMatrixRotationZ(&z, a), 6e-8f));
    // No axis: the upper block is cos a times the identity.
    UtMatrixRotationAxis(&out, &zero, a);
    // Every term of the formula except c carries a factor of the axis, so a zero axis leaves only
    // c on the diagonal.
    const float c = std::cos(a);
    EXPECT_TRUE(Near(out, UtMatrix(c, 0, 0, 0, 0, c, 0, 0, 0, 0, c, 0, 0, 0, 0, 1), 6e-8f));
    // A non-unit axis, a short one and one near 3e10 check that normalisation holds across scales.
    for (const UtVector3& axis : {UtVector3(1, -2, 0.5f), UtVector3(0.01f, 0.02f, -0.03f),
                                  UtVector3(3e10f, 1e10f, 2e10f)}) {
      // The axis is compared after the call to show that normalisation works on a local copy.
      const UtVector3 before = axis;
      UtMatrixRotationAxis(&out, &axis, a);
      EXPECT_TRUE(SameFloats(axis, before));  // the caller's axis is not changed
      const glm::mat4 g = glm::rotate(glm::mat4(1), a, glm::vec3(axis.x, axis.y, axis.z));
      // The GLM check adds kTableRsqrtError once, and the orthogonality check adds it twice
      // because the error enters through both factors of the product.
      EXPECT_TRUE(NearGlm(out, g, 4e-7f + kTableRsqrtError));
      EXPECT_TRUE(Near(out * Transposed(out), kIdentity, 1e-6f + 2 * kTableRsqrtError));
    }
  }
}

TEST(MatrixRotationAxis, MatchesDoubleReference) {
  // Each entry as the table's formula over the normalised axis, sine and cosine rounded once.
  const UtVector3 axes[] = {{0.6f, 0, 0.8f}, {1, -2, 0.5f}, {1e-3f, 2e-3f, 2e-3f}, {5e18f, 0, 0}};
  for (const UtVector3& axis : axes)
    for (float a : {0.25f, -2.0f, 3.0f}) {
      UtMatrix out;
      UtMatrixRotationAxis(&out, &axis, a);
      UtVector3 u;
      // The reference uses the routine's own normalised axis, so only the rotation formula is
      // measured.
      UtVec3Normalize(&u, &axis);
      const Bounded x = u.x, y = u.y, z = u.z, s = Sin(Bounded(a)), c = Cos(Bounded(a));
      const Bounded t = Bounded(1) - c;
      // Row i holds the image of axis i for row vectors, so the sine terms sit transposed from the
      // column-vector form; for example, entry (0, 1) is +z*s.
      const Bounded want[3][3] = {{t * x * x + c, t * x * y + z * s, t * x * z - y * s},
                                  {t * x * y - z * s, t * y * y + c, t * y * z + x * s},
                                  {t * x * z + y * s, t * y * z - x * s, t * z * z + c}};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_TRUE(Within(out(i, j), want[i][j])) << DescribeFloats(axis) << " " << i << j;
      // The fourth row and column stay those of the identity.
      EXPECT_EQ(out._44, 1);
      EXPECT_EQ(out._41, 0);
    }
}

TEST(MatrixRotationYawPitchRoll, RollThenPitchThenYawAsGlm) {
  // Single-angle entries isolate each axis, and angles such as 6.5 and 10 pass beyond a full turn.
  const float angles[][3] = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f},
                             {0.3f, -1.2f, 2.5f}, {-3, 1.5f, 0.1f}, {6.5f, -4, 10}};
  for (const auto& a : angles) {
    SCOPED_TRACE(::testing::Message() << a[0] << ", " << a[1] << ", " << a[2]);
    UtMatrix out;
    EXPECT_EQ(UtMatrixRotationYawPitchRoll(&out, a[0], a[1], a[2]), &out);
    EXPECT_TRUE(NearGlm(out, glm::yawPitchRoll(a[0], a[1], a[2]), 1e-6f));
    // The product of the three axis rotations in that order.
    UtMatrix roll, pitch, yaw;
    UtMatrixRotationZ(&roll, a[2]);
    UtMatrixRotationX(&pitch, a[1]);
    UtMatrixRotationY(&yaw, a[0]);
    // With row vectors, v * roll * pitch * yaw applies Z first, then X, then Y.
    EXPECT_TRUE(Near(out, roll * pitch * yaw, 1e-6f));
  }
}

TEST(MatrixLookAt, MapsTheEyeToTheOriginAndTheTargetOntoTheViewAxis) {
  UtMatrix out;
  const UtVector3 eye0(0, 0, -5), origin(0, 0, 0), up(0, 1, 0);
  EXPECT_EQ(UtMatrixLookAtLH(&out, &eye0, &origin, &up), &out);
  // The eye at (0, 0, -5) looking at the origin gives identity axes, and the translation -dot(z
  // axis, eye) = -(1 * -5) puts 5 in _43.
  EXPECT_TRUE(Near(out, UtMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1),
                   5 * kTableRsqrtError));

  struct View {
    UtVector3 eye, at, up;
  } const views[] = {{{2, 3, -10}, {0, 0, 0}, {0, 1, 0}},
                     {{-4, 1, 7}, {1, 2, 3}, {0.2f, 1, 0.1f}},
                     {{100, -50, 20}, {99, -50.5f, 21}, {0, 0, 3}}};
  for (const View& v : views) {
    const UtVector3 sight = v.at - v.eye;
    const double distance = std::sqrt(double(UtVec3LengthSq(&sight)));
    // The translation cancels terms of the eye's size.
    const float bound = 2e-6f * (1 + float(distance) + std::sqrt(UtVec3LengthSq(&v.eye)));
    UtMatrixLookAtLH(&out, &v.eye, &v.at, &v.up);
    EXPECT_TRUE(NearFloats(Apply(out, v.eye), UtVector3(0, 0, 0), bound));
    EXPECT_TRUE(NearFloats(Apply(out, v.at), UtVector3(0, 0, float(distance)), bound));
    const glm::vec3 e(v.eye.x, v.eye.y, v.eye.z), t(v.at.x, v.at.y, v.at.z),
        u(v.up.x, v.up.y, v.up.z);
    EXPECT_TRUE(NearGlm(out, glm::lookAtLH(e, t, u), bound));
    UtMatrix upper = out;
    // Clearing the translation leaves only the rotation block, with _44 still 1, so the product
    // can be compared with the identity.
    upper._41 = upper._42 = upper._43 = 0;
    EXPECT_TRUE(Near(upper * Transposed(upper), kIdentity, 1e-6f + 2 * kTableRsqrtError));

    UtMatrixLookAtRH(&out, &v.eye, &v.at, &v.up);
    EXPECT_TRUE(NearFloats(Apply(out, v.eye), UtVector3(0, 0, 0), bound));
    // The right-handed view looks down -z, so the target lands at minus the distance.
    EXPECT_TRUE(NearFloats(Apply(out, v.at), UtVector3(0, 0, -float(distance)), bound));
    EXPECT_TRUE(NearGlm(out, glm::lookAtRH(e, t, u), bound));
  }
  // The eye on the target: the axes normalise to zero.
  UtMatrixLookAtLH(&out, &eye0, &eye0, &up);
  // A zero sight vector makes every axis and the translation zero, which the test requires
  // exactly, with only _44 left at 1.
  EXPECT_TRUE(Near(out, UtMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), 0));
}

TEST(MatrixReflect, NormalisesThePlaneAndIsItsOwnInverse) {
  UtMatrix out;
  const UtPlane unnormalised(0, 2, 0, 0);
  EXPECT_EQ(UtMatrixReflect(&out, &unnormalised), &out);
  // (0, 2, 0, 0) normalises to (0, 1, 0, 0), so _22 = 1 - 2 * 1 = -1 and every other diagonal
  // entry is 1, all exact.
  EXPECT_TRUE(SameBits(out, UtMatrix(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)));
  const UtPlane planes[] = {{0.3f, -0.5f, 0.8f, 1.5f}, {3, 0, 4, -10}, {1, 1, 1, 0}};
  for (const UtPlane& p : planes) {
    UtMatrixReflect(&out, &p);
    EXPECT_TRUE(Near(out * out, kIdentity, 2e-6f)) << DescribeFloats(p);
    // A point goes to the other side at the same distance.
    UtPlane n;
    UtPlaneNormalize(&n, &p);
    const UtVector3 v(2, -1, 4);
    const UtVector3 r = Apply(out, v);
    // The signed distance to the normalised plane changes sign and keeps its size.
    EXPECT_NEAR(UtPlaneDotCoord(&n, &r), -UtPlaneDotCoord(&n, &v), 5e-6f);
    // _11 = 1 - 2a^2, _12 = -2ab, _43 = -2cd.
    EXPECT_FLOAT_EQ(out._11, 1 - 2 * n.a * n.a);
    EXPECT_FLOAT_EQ(out._12, -2 * n.a * n.b);
    EXPECT_FLOAT_EQ(out._43, -2 * n.c * n.d);
    EXPECT_EQ(out._14, 0);
    EXPECT_EQ(out._44, 1);
  }
}

TEST(MatrixShadowAndReflect, MatchDoubleReference) {
  const UtPlane planes[] = {{0.3f, -0.5f, 0.8f, 1.5f}, {3, 0, 4, -10}, {1e-3f, 2e-3f, 0, 5},
                            {2e15f, -1e15f, 2e15f, 3e15f}};
  const UtVector4 lights[] = {{1, 4, -2, 0}, {0.5f, 10, 3, 1}, {1e6f, -2e6f, 5e5f, 1}};
  for (const UtPlane& plane : planes) {
    UtPlane n;
    UtPlaneNormalize(&n, &plane);
    const Bounded p[4] = {n.a, n.b, n.c, n.d};
    UtMatrix out;
    UtMatrixReflect(&out, &plane);
    // Only the first three columns are compared against -2 * p[i] * p[j] plus the identity.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(Within(out(i, j), Bounded(i == j ? 1 : 0) - Bounded(2) * p[i] * p[j]))
            << "reflect " << DescribeFloats(plane) << " " << i << j;
    for (const UtVector4& l : lights) {
      UtMatrixShadow(&out, &l, &plane);
      const Bounded lj[4] = {l.x, l.y, l.z, l.w};
      // dot is the plane applied to the light; w = 0 lights are directions and w = 1 lights are
      // points.
      const Bounded dot = p[0] * lj[0] + p[1] * lj[1] + p[2] * lj[2] + p[3] * lj[3];
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          EXPECT_TRUE(Within(out(i, j), (i == j ? dot : Bounded(0)) - p[i] * lj[j]))
              << "shadow " << DescribeFloats(plane) << DescribeFloats(l) << " " << i << j;
    }
  }
}

TEST(MatrixShadow, SendsPointsOntoThePlane) {
  const UtPlane ground(0, 2, 0, -4);  // y = 2, not normalised
  const UtVector4 lights[] = {{1, 4, -2, 0}, {0.5f, 10, 3, 1}, {-2, 6, 1, 1}};
  const UtVector3 points[] = {{0, 5, 0}, {3, 4, -1}, {-2, 7, 6}};
  for (const UtVector4& l : lights) {
    UtMatrix out;
    EXPECT_EQ(UtMatrixShadow(&out, &l, &ground), &out);
    // For light (0.5, 10, 3, 1), dot = 8, so _44 = 10, _11 = 8, _22 = -2 and _41 = 1.
    const float dot = 1 * l.y - 2 * l.w;  // with the plane normalised to (0, 1, 0, -2)
    EXPECT_EQ(out._44, dot - (-2) * l.w);
    EXPECT_EQ(out._11, dot);
    EXPECT_EQ(out._22, dot - l.y);
    EXPECT_EQ(out._41, 2 * l.x);  // -d*x
    for (const UtVector3& p : points) {
      const UtVector3 s = Apply(out, p);
      EXPECT_NEAR(s.y, 2.0f, 1e-5f) << DescribeFloats(p);
      // On the line from the light through the point.
      if (l.w == 0) {
        // For a direction, s - p must be parallel to (l.x, l.y), so their 2D cross product is
        // zero.
        EXPECT_NEAR((s.x - p.x) * l.y - (s.y - p.y) * l.x, 0, 1e-4f);
      } else {
        // For a point light, s - l must be parallel to p - l.
        EXPECT_NEAR((s.x - l.x) * (p.y - l.y) - (s.y - l.y) * (p.x - l.x), 0, 1e-4f);
      }
    }
  }
  // A directional light leaves _44 equal to the dot product.
  const UtVector4 sun(0.3f, 1, 0.2f, 0);
  const UtPlane tilted(0.6f, 0.8f, 0, -1);
  UtMatrix out;
  UtMatrixShadow(&out, &sun, &tilted);
  // The plane is already unit length (0.36 + 0.64 = 1), and w = 0 removes the -d * w term, so _44
  // = 0.18 + 0.8 = 0.98.
  EXPECT_EQ(out._44, 0.6f * 0.3f + 0.8f * 1.0f + 0.0f * 0.2f + -1.0f * 0.0f);
}

}  // namespace
