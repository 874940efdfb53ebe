// Quaternions: product, inverse, logarithm and exponential, conversions to and from axes, angles
// and matrices, and the spherical interpolations, against double references and GLM.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "math_test_util.h"
#include "ut/math/quaternion_generic.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

glm::quat ToGlm(const UtQuaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }

UtQuaternion AxisAngle(float x, float y, float z, float angle) {
  const double l = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
  const double s = std::sin(angle / 2.0) / l;
  return UtQuaternion(float(x * s), float(y * s), float(z * s), float(std::cos(angle / 2.0)));
}

// Unit quaternions: the identity, half and quarter turns, small and large w, and random ones.
std::vector<UtQuaternion> UnitQuaternions() {
  std::vector<UtQuaternion> qs = {{0, 0, 0, 1},
                                  AxisAngle(1, 0, 0, kPi),
                                  AxisAngle(0, 1, 0, kPi / 2),
                                  AxisAngle(0.3f, -0.5f, 0.8f, 2.9f),
                                  AxisAngle(-1, 2, 0.5f, 0.01f),
                                  AxisAngle(1, 1, 1, 3.1f)};
  std::mt19937 rng(99);
  std::normal_distribution<float> n;
  for (int i = 0; i < 12; ++i) {
    UtQuaternion q(n(rng), n(rng), n(rng), n(rng));
    const float l = std::sqrt(UtQuaternionDot(&q, &q));
    qs.push_back(q / l);
  }
  return qs;
}

UtMatrix Matrix(const UtQuaternion& q) {
  UtMatrix m;
  return *UtMatrixRotationQuaternion(&m, &q);
}

// Equal as rotations: q or -q.
::testing::AssertionResult SameRotation(const UtQuaternion& got, const UtQuaternion& want,
                                        float bound) {
  if (NearFloats(got, want, bound) || NearFloats(got, -want, bound))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << DescribeFloats(got) << ", want +-"
                                       << DescribeFloats(want);
}

TEST(QuaternionMultiply, AppliesTheFirstRotationFirst) {
  const auto qs = UnitQuaternions();
  for (size_t i = 0; i + 1 < qs.size(); ++i) {
    const UtQuaternion& a = qs[i];
    const UtQuaternion& b = qs[i + 1];
    UtQuaternion ab;
    EXPECT_EQ(UtQuaternionMultiply(&ab, &a, &b), &ab);
    // As the matrix product: rotation a, then b.
    EXPECT_TRUE(Near(Matrix(ab), Matrix(a) * Matrix(b), 2e-6f));
    // The Hamilton product b * a, as GLM writes it.
    const glm::quat g = ToGlm(b) * ToGlm(a);
    EXPECT_TRUE(NearFloats(ab, UtQuaternion(g.x, g.y, g.z, g.w), 3e-7f));
    // Each component as the sum in the written order.
    const Bounded x = Bounded(b.w) * a.x + Bounded(b.x) * a.w + Bounded(b.y) * a.z -
                      Bounded(b.z) * a.y;
    const Bounded w = Bounded(b.w) * a.w - Bounded(b.x) * a.x - Bounded(b.y) * a.y -
                      Bounded(b.z) * a.z;
    EXPECT_TRUE(Within(ab.x, x));
    EXPECT_TRUE(Within(ab.w, w));
    // In place on either side, and the operator.
    UtQuaternion left = a, right = b;
    EXPECT_TRUE(SameFloats(*UtQuaternionMultiply(&left, &left, &b), ab));
    EXPECT_TRUE(SameFloats(*UtQuaternionMultiply(&right, &a, &right), ab));
    EXPECT_TRUE(SameFloats(a * b, ab));
  }
}

TEST(QuaternionInverse, ThresholdNearOneShortcutAndConjugate) {
  struct Case {
    const char* what;
    UtQuaternion in, want;
  } const cases[] = {
      {"tiny: 1e-20 is below 2^-63", {0, 0, 0, 1e-10f}, {0, 0, 0, 0}},
      {"just under 2^-63", {0, 0, 0, 3.29e-10f}, {0, 0, 0, 0}},
      {"just over 2^-63", {0, 0, 0, 3.3e-10f}, {0, 0, 0, 1 / 3.3e-10f}},
      {"zero", {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"NaN", {kNaN, 0, 0, 1}, {0, 0, 0, 0}},
      {"length 2", {0, 0, 0, 2}, {0, 0, 0, 0.5f}},
      {"general", {1, 2, -2, 4}, {-1 / 25.0f, -2 / 25.0f, 2 / 25.0f, 4 / 25.0f}},
  };
  for (const Case& c : cases) {
    UtQuaternion out(9, 9, 9, 9);
    EXPECT_EQ(GenericQuaternionInverse(&out, &c.in), &out);
    EXPECT_TRUE(NearFloats(out, c.want, std::fabs(c.want.w) * 1.2e-7f)) << c.what;
  }
  // A unit quaternion (squared length within 2^-23 of 1) gives its conjugate exactly; one a few
  // ulps off unit length is divided by it.
  int exact = 0;
  for (const UtQuaternion& q : UnitQuaternions()) {
    UtQuaternion inv, conj, product;
    GenericQuaternionInverse(&inv, &q);
    UtQuaternionConjugate(&conj, &q);
    const float n = UtQuaternionDot(&q, &q);
    if (std::fabs(n - 1.0f) <= 1.1920929e-7f) {
      ++exact;
      EXPECT_TRUE(SameFloats(inv, conj));
    } else {
      EXPECT_TRUE(SameFloats(inv, conj * (1.0f / n)));
    }
    UtQuaternionMultiply(&product, &q, &inv);
    EXPECT_TRUE(NearFloats(product, UtQuaternion(0, 0, 0, 1), 3e-7f));
  }
  EXPECT_GT(exact, 3);
}

TEST(QuaternionLnExp, EdgeCasesAndRoundTrip) {
  UtQuaternion out;
  const UtQuaternion identity(0, 0, 0, 1);
  EXPECT_TRUE(SameFloats(*UtQuaternionLn(&out, &identity), UtQuaternion(0, 0, 0, 0)));
  // w >= 1 and a sine within 2^-23 of 0 leave x, y, z as they are.
  const UtQuaternion big(0.5f, -1, 2, 1.5f);
  EXPECT_TRUE(SameFloats(*UtQuaternionLn(&out, &big), UtQuaternion(0.5f, -1, 2, 0)));
  for (float w : {0.0f, 1.0f, -7.0f, kNaN}) {
    const UtQuaternion q(0, 0, 0, w);
    EXPECT_TRUE(SameFloats(*UtQuaternionExp(&out, &q), identity)) << w;
  }
  // ln of a rotation by a about n is (n a/2, 0); exp takes it back.
  for (float angle : {0.001f, 0.5f, 2.0f, 3.0f}) {
    const UtQuaternion q = AxisAngle(0.6f, 0, 0.8f, angle);
    UtQuaternion ln, back;
    UtQuaternionLn(&ln, &q);
    const UtQuaternion want(0.6f * angle / 2, 0, 0.8f * angle / 2, 0);
    EXPECT_TRUE(NearFloats(ln, want, 4e-6f)) << angle;
    UtQuaternionExp(&back, &ln);
    EXPECT_TRUE(NearFloats(back, q, 4e-7f)) << angle;
  }
  // Against the double formula for exp of a vector of general length.
  const UtQuaternion v(0.3f, -1.1f, 0.7f, 5);
  UtQuaternionExp(&out, &v);
  const double theta = std::sqrt(0.3 * 0.3 + 1.1 * 1.1 + 0.7 * 0.7);
  const double s = std::sin(theta) / theta;
  EXPECT_TRUE(NearFloats(out, UtQuaternion(float(0.3f * s), float(-1.1f * s), float(0.7f * s),
                                           float(std::cos(theta))),
                         3e-7f));
}

TEST(QuaternionSlerp, EdgeCases) {
  const UtQuaternion q = AxisAngle(0.3f, -0.5f, 0.8f, 1.2f);
  const UtQuaternion r = AxisAngle(-1, 0.2f, 0.4f, 2.5f);
  const UtQuaternion minusQ = -q;
  UtQuaternion out;
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f}) {
    // q and -q coincide after the sign flip: every t gives q.
    EXPECT_TRUE(NearFloats(*UtQuaternionSlerp(&out, &q, &minusQ, t), q, 2.4e-7f)) << t;
  }
  EXPECT_TRUE(SameFloats(*UtQuaternionSlerp(&out, &q, &r, 0), q));
  EXPECT_TRUE(NearFloats(*UtQuaternionSlerp(&out, &q, &r, 1), r, 3e-7f));
  // t = 1 gives the sign-adjusted q2 when the two are more than a half turn apart.
  const UtQuaternion far = -r;
  const float d = UtQuaternionDot(&q, &far);
  ASSERT_LT(d, 0);
  EXPECT_TRUE(NearFloats(*UtQuaternionSlerp(&out, &q, &far, 1), r, 3e-7f));
  // Nearly equal quaternions (1 - dot within 2^-23) blend linearly: k1 = 1 - t, k2 = t.
  const UtQuaternion a(0, 0, 0, 1), b(0, 0, 0.0003f, 0.99999994f);
  ASSERT_LE(1.0f - UtQuaternionDot(&a, &b), 1.1920929e-7f);
  UtQuaternionSlerp(&out, &a, &b, 0.25f);
  EXPECT_TRUE(SameFloats(out, UtQuaternion(0, 0, 0.25f * 0.0003f,
                                           0.75f * 1.0f + 0.25f * 0.99999994f)));
}

TEST(QuaternionSlerp, MatchesGlmAndHalvesTheAngle) {
  const auto qs = UnitQuaternions();
  for (size_t i = 0; i + 1 < qs.size(); ++i)
    for (float t : {0.1f, 0.5f, 0.9f}) {
      const UtQuaternion& a = qs[i];
      const UtQuaternion& b = qs[i + 1];
      UtQuaternion out;
      UtQuaternionSlerp(&out, &a, &b, t);
      const glm::quat g = glm::slerp(ToGlm(a), ToGlm(b), t);
      EXPECT_TRUE(NearFloats(out, UtQuaternion(g.x, g.y, g.z, g.w), 2e-6f)) << i << " t " << t;
      EXPECT_NEAR(UtQuaternionDot(&out, &out), 1.0f, 2e-6f);
    }
  // Halfway between the identity and a turn of 2 radians about z is a turn of 1 radian.
  const UtQuaternion id(0, 0, 0, 1), turn = AxisAngle(0, 0, 1, 2);
  UtQuaternion half;
  UtQuaternionSlerp(&half, &id, &turn, 0.5f);
  EXPECT_TRUE(NearFloats(half, AxisAngle(0, 0, 1, 1), 2e-7f));
}

// Slerp in double along the same steps: shorter arc, linear when the two nearly coincide.
UtQuaternion SlerpReference(const UtQuaternion& a, const UtQuaternion& b, double t) {
  const double d = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
  const double sign = d < 0 ? -1 : 1, c = sign * d;
  double k1 = 1 - t, k2 = t;
  if (1 - c > 1.1920929e-7) {
    const double omega = std::acos(std::min(c, 1.0)), s = std::sin(omega);
    k1 = std::sin((1 - t) * omega) / s;
    k2 = std::sin(t * omega) / s;
  }
  k2 *= sign;
  return UtQuaternion(float(k1 * a.x + k2 * b.x), float(k1 * a.y + k2 * b.y),
                      float(k1 * a.z + k2 * b.z), float(k1 * a.w + k2 * b.w));
}

TEST(QuaternionSlerp, MatchesDoubleReference) {
  const UtQuaternion q = AxisAngle(0.3f, -0.5f, 0.8f, 1.2f);
  // Ordinary pairs, opposite hemispheres, nearly equal (just outside and inside the linear
  // range), a quarter turn apart, unnormalised and zero.
  const UtQuaternion pairs[][2] = {
      {q, AxisAngle(-1, 0.2f, 0.4f, 2.5f)},
      {q, -AxisAngle(1, 1, 0, 0.7f)},
      {{0, 0, 0, 1}, {0, 0, 0.001f, 0.9999995f}},
      {{0, 0, 0, 1}, {0, 0, 0.0002f, 0.99999998f}},
      {{0, 0, 0, 1}, {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}},
      {{1, 2, 3, 4}, {-2, 0.5f, 1, 3}},
      {{0, 0, 0, 0}, q},
  };
  for (const auto& p : pairs)
    for (float t : {0.0f, 0.2f, 0.5f, 0.75f, 1.0f, -0.5f, 1.5f}) {
      UtQuaternion out;
      UtQuaternionSlerp(&out, &p[0], &p[1], t);
      const float scale = 1 + std::sqrt(UtQuaternionDot(&p[0], &p[0])) +
                          std::sqrt(UtQuaternionDot(&p[1], &p[1]));
      EXPECT_TRUE(NearFloats(out, SlerpReference(p[0], p[1], t), 2e-6f * scale))
          << DescribeFloats(p[0]) << " to " << DescribeFloats(p[1]) << " at " << t;
    }
}

TEST(QuaternionSquad, EndPointsAndTheComposedSlerps) {
  const auto qs = UnitQuaternions();
  const UtQuaternion &q1 = qs[3], &a = qs[4], &b = qs[7], &c = qs[8];
  UtQuaternion out;
  EXPECT_TRUE(NearFloats(*UtQuaternionSquad(&out, &q1, &a, &b, &c, 0), q1, 2e-7f));
  EXPECT_TRUE(SameRotation(*UtQuaternionSquad(&out, &q1, &a, &b, &c, 1), c, 3e-7f));
  for (float t : {0.3f, 0.5f}) {
    UtQuaternionSquad(&out, &q1, &a, &b, &c, t);
    const glm::quat g = glm::slerp(glm::slerp(ToGlm(q1), ToGlm(c), t),
                                   glm::slerp(ToGlm(a), ToGlm(b), t), 2 * t * (1 - t));
    EXPECT_TRUE(NearFloats(out, UtQuaternion(g.x, g.y, g.z, g.w), 3e-6f)) << t;
  }
}

// Double-precision quaternion algebra for the squad control points, written from the
// definitions (Hamilton product, log and exp of unit quaternions).
struct DQ {
  double x, y, z, w;
};
DQ Mul(DQ a, DQ b) {  // Hamilton a * b
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
DQ Conj(DQ a) { return {-a.x, -a.y, -a.z, a.w}; }
DQ Log(DQ a) {
  const double v = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  const double k = v > 0 ? std::atan2(v, a.w) / v : 1;
  return {a.x * k, a.y * k, a.z * k, 0};
}
DQ Exp(DQ a) {
  const double t = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  const double k = t > 0 ? std::sin(t) / t : 1;
  return {a.x * k, a.y * k, a.z * k, std::cos(t)};
}
DQ FromUt(const UtQuaternion& q) { return {q.x, q.y, q.z, q.w}; }
DQ Control(DQ prev, DQ centre, DQ next) {
  const DQ inv = Conj(centre);
  const DQ l1 = Log(Mul(prev, inv)), l2 = Log(Mul(next, inv));
  const DQ e = Exp({-0.25 * (l1.x + l2.x), -0.25 * (l1.y + l2.y), -0.25 * (l1.z + l2.z), 0});
  return Mul(e, centre);
}

TEST(QuaternionSquadSetup, ControlPointsAndSignChoice) {
  const auto qs = UnitQuaternions();
  // Evenly spaced turns about one axis: the curve is the arc itself, a = q1 and b = q2.
  const UtQuaternion q0 = AxisAngle(1, 2, 3, 0.2f), q1 = AxisAngle(1, 2, 3, 0.5f),
                     q2 = AxisAngle(1, 2, 3, 0.8f), q3 = AxisAngle(1, 2, 3, 1.1f);
  UtQuaternion a, b, c;
  UtQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, &q3);
  EXPECT_TRUE(NearFloats(a, q1, 3e-7f));
  EXPECT_TRUE(NearFloats(b, q2, 3e-7f));
  EXPECT_TRUE(SameFloats(c, q2));
  // Neighbours on the far side are flipped to the near one: the same points result.
  const UtQuaternion n0 = -q0, n2 = -q2, n3 = -q3;
  UtQuaternion a2, b2, c2;
  UtQuaternionSquadSetup(&a2, &b2, &c2, &n0, &q1, &n2, &n3);
  EXPECT_TRUE(NearFloats(a2, a, 3e-7f));
  EXPECT_TRUE(NearFloats(b2, b, 3e-7f));
  EXPECT_TRUE(SameFloats(c2, q2));
  // General rotations against the double definitions.
  for (size_t i = 0; i + 3 < qs.size(); ++i) {
    UtQuaternion p[4] = {qs[i], qs[i + 1], qs[i + 2], qs[i + 3]};
    UtQuaternionSquadSetup(&a, &b, &c, &p[0], &p[1], &p[2], &p[3]);
    // The sign choices, made here in double.
    DQ d[4] = {FromUt(p[0]), FromUt(p[1]), FromUt(p[2]), FromUt(p[3])};
    const auto flip = [](DQ from, DQ& q) {
      if (from.x * q.x + from.y * q.y + from.z * q.z + from.w * q.w < 0) {
        q = {-q.x, -q.y, -q.z, -q.w};
      }
    };
    flip(d[1], d[0]);
    flip(d[1], d[2]);
    flip(d[2], d[3]);
    const DQ wantA = Control(d[0], d[1], d[2]), wantB = Control(d[1], d[2], d[3]);
    EXPECT_TRUE(NearFloats(a, UtQuaternion(float(wantA.x), float(wantA.y), float(wantA.z),
                                           float(wantA.w)), 2e-6f)) << i;
    EXPECT_TRUE(NearFloats(b, UtQuaternion(float(wantB.x), float(wantB.y), float(wantB.z),
                                           float(wantB.w)), 2e-6f)) << i;
    EXPECT_TRUE(NearFloats(c, UtQuaternion(float(d[2].x), float(d[2].y), float(d[2].z),
                                           float(d[2].w)), 0)) << i;
  }
  // Outputs may be the inputs.
  UtQuaternion x0 = q0, x1 = q1, x2 = q2;
  UtQuaternionSquadSetup(&x0, &x1, &x2, &x0, &x1, &x2, &q3);
  EXPECT_TRUE(NearFloats(x0, q1, 3e-7f));
  EXPECT_TRUE(NearFloats(x1, q2, 3e-7f));
  EXPECT_TRUE(SameFloats(x2, q2));
}

TEST(QuaternionBaryCentric, CornersAndZeroWeights) {
  const auto qs = UnitQuaternions();
  const UtQuaternion &q1 = qs[3], &q2 = qs[9], &q3 = qs[10];
  UtQuaternion out;
  EXPECT_TRUE(SameFloats(*UtQuaternionBaryCentric(&out, &q1, &q2, &q3, 0, 0), q1));
  // f + g within 2^-23 of 0 counts as zero, too.
  EXPECT_TRUE(SameFloats(*UtQuaternionBaryCentric(&out, &q1, &q2, &q3, 1e-8f, -5e-8f), q1));
  EXPECT_TRUE(SameRotation(*UtQuaternionBaryCentric(&out, &q1, &q2, &q3, 1, 0), q2, 3e-7f));
  EXPECT_TRUE(SameRotation(*UtQuaternionBaryCentric(&out, &q1, &q2, &q3, 0, 1), q3, 3e-7f));
}

TEST(QuaternionToAxisAngle, AxisUnnormalisedAndOptionalOutputs) {
  const UtQuaternion q(0.2f, -0.4f, 0.4f, 0.5f);
  UtVector3 axis;
  float angle = 0;
  UtQuaternionToAxisAngle(&q, &axis, &angle);
  EXPECT_TRUE(SameFloats(axis, UtVector3(0.2f, -0.4f, 0.4f)));
  EXPECT_FLOAT_EQ(angle, 2 * std::acos(0.5f));
  UtQuaternionToAxisAngle(&q, nullptr, &angle);
  UtQuaternionToAxisAngle(&q, &axis, nullptr);
  UtQuaternionToAxisAngle(&q, nullptr, nullptr);
}

TEST(QuaternionRotationAxis, NormalisesTheAxisAndMatchesGlm) {
  UtQuaternion out;
  const UtVector3 z2(0, 0, 2), zero(0, 0, 0);
  for (float angle : {0.0f, 0.7f, -2.0f, kPi}) {
    UtQuaternionRotationAxis(&out, &z2, angle);
    EXPECT_TRUE(NearFloats(out, UtQuaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2)),
                           6e-8f));
    UtQuaternionRotationAxis(&out, &zero, angle);
    EXPECT_TRUE(NearFloats(out, UtQuaternion(0, 0, 0, std::cos(angle / 2)), 6e-8f));
    const UtVector3 axis(1, -2, 0.5f);
    UtQuaternionRotationAxis(&out, &axis, angle);
    const glm::quat g = glm::angleAxis(angle, glm::normalize(glm::vec3(1, -2, 0.5f)));
    EXPECT_TRUE(NearFloats(out, UtQuaternion(g.x, g.y, g.z, g.w), 2e-7f + kTableRsqrtError));
  }
}

TEST(QuaternionRotationYawPitchRoll, RollThenPitchThenYaw) {
  const float angles[][3] = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f},
                             {0.3f, -1.2f, 2.5f}, {-3, 1.5f, 0.1f}, {6.5f, -4, 10}};
  for (const auto& a : angles) {
    SCOPED_TRACE(::testing::Message() << a[0] << ", " << a[1] << ", " << a[2]);
    UtQuaternion q;
    EXPECT_EQ(UtQuaternionRotationYawPitchRoll(&q, a[0], a[1], a[2]), &q);
    // GLM's column-vector matrix has our row-vector matrix's layout.
    const glm::mat4 g = glm::yawPitchRoll(a[0], a[1], a[2]);
    const UtMatrix m = Matrix(q);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m(i, j), g[i][j], 1e-6f) << i << j;
    // The formula's sums, over sines and cosines each rounded once.
    const Bounded cy = Cos(Bounded(a[0] * 0.5f)), sy = Sin(Bounded(a[0] * 0.5f));
    const Bounded cp = Cos(Bounded(a[1] * 0.5f)), sp = Sin(Bounded(a[1] * 0.5f));
    const Bounded cr = Cos(Bounded(a[2] * 0.5f)), sr = Sin(Bounded(a[2] * 0.5f));
    EXPECT_TRUE(Within(q.x, cy * sp * cr + sy * cp * sr));
    EXPECT_TRUE(Within(q.y, sy * cp * cr - cy * sp * sr));
    EXPECT_TRUE(Within(q.z, cy * cp * sr - sy * sp * cr));
    EXPECT_TRUE(Within(q.w, cy * cp * cr + sy * sp * sr));
  }
}

TEST(QuaternionRotationMatrix, BranchesAndTies) {
  UtQuaternion out;
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* what;
    UtMatrix m;
    UtQuaternion want;  // exact sign expected
  } const cases[] = {
      {"identity", kIdentity, {0, 0, 0, 1}},
      // Half turns: trace -1, the largest of x, y, z is found.
      {"pi about x", UtMatrix(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), {1, 0, 0, 0}},
      {"pi about y", UtMatrix(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), {0, 1, 0, 0}},
      {"pi about z", UtMatrix(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), {0, 0, 1, 0}},
      // Ties go to the lower index, which decides the sign of the result.
      {"x = -y tie", UtMatrix(0, -1, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), {h, -h, 0, 0}},
      {"y = -z tie", UtMatrix(-1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1), {0, h, -h, 0}},
      {"x = -z tie", UtMatrix(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1), {h, 0, -h, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UtQuaternionRotationMatrix(&out, &c.m), &out);
    EXPECT_TRUE(NearFloats(out, c.want, 6e-8f)) << c.what;
  }
  // Round trip through the matrix, on both branches, and orthonormal matrices on the way.
  for (const UtQuaternion& q : UnitQuaternions()) {
    const UtMatrix m = Matrix(q);
    UtMatrix mmt, t;
    UtMatrixTranspose(&t, &m);
    UtMatrixMultiply(&mmt, &m, &t);
    EXPECT_TRUE(Near(mmt, kIdentity, 1e-6f));
    UtQuaternionRotationMatrix(&out, &m);
    EXPECT_TRUE(SameRotation(out, q, 1e-6f));
  }
}

}  // namespace
