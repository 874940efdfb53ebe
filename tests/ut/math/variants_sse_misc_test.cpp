// The remaining SSE and SSE2 forms against the generic routines: quaternions, the 4D cross
// product, line-plane intersection, shadow and reflection matrices, splines and blends.
#include <cmath>
#include <limits>

#include "math_test_util.h"
#include "ut/math/matrix_generic.h"
#include "ut/math/plane_generic.h"
#include "ut/math/quaternion_generic.h"
#include "ut/math/variants_sse.h"
#include "ut/math/variants_sse2.h"
#include "ut/math/vector_generic.h"
#include "variant_test_inputs.h"

namespace {

using namespace variants;

// This copies members in x, y, z, w order, so each shared 4D vector becomes a quaternion with the
// same four floats.
UtQuaternion Q(const UtVector4& v) { return UtQuaternion(v.x, v.y, v.z, v.w); }

TEST(SseForms, QuaternionProductInverseAndFromMatrixAgreeWithGeneric) {
  // Every ordered pair of shared vectors is multiplied.
  for (const UtVector4& a : Vectors()) {
    for (const UtVector4& b : Vectors()) {
      const UtQuaternion qa = Q(a), qb = Q(b);
      UtQuaternion want, got;
      GenericQuaternionMultiply(&want, &qa, &qb);
      // Magnitude of each member: the sum of |products|, bounded by |a| |b| times 4.
      const double mag =
          4 * std::sqrt(double(UtVec4LengthSq(&a))) * std::sqrt(double(UtVec4LengthSq(&b)));
      // got is written by the call nested in the check and is compared lane by lane.
      for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(Agrees(Floats(*SseQuaternionMultiply(&got, &qa, &qb))[j], Floats(want)[j], mag,
                           kReordered, "product"));
      UtQuaternion inPlace = qa;
      // The output aliases the first input. It must give the same bits as the out-of-place product
      // left in got.
      SseQuaternionMultiply(&inPlace, &inPlace, &qb);
      EXPECT_TRUE(SameFloats(inPlace, got));
    }
    const UtQuaternion q = Q(a);
    UtQuaternion want, got;
    GenericQuaternionInverse(&want, &q);
    SseQuaternionInverse(&got, &q);
    // The tolerance scales with each expected member itself.
    for (int j = 0; j < 4; ++j)
      EXPECT_TRUE(
          Agrees(Floats(got)[j], Floats(want)[j], std::fabs(Floats(want)[j]), kRefined, "inverse"));
  }
  // Rotation matrices of every trace case: positive trace, and the largest diagonal in each place.
  const UtQuaternion rotations[] = {
      UtQuaternion(0.1f, 0.2f, 0.3f, 0.927362f), UtQuaternion(0.9f, 0.3f, 0.1f, 0.3f),
      UtQuaternion(0.1f, -0.95f, 0.2f, 0.2f), UtQuaternion(0.2f, 0.1f, 0.97f, -0.1f)};
  // r is a copy that is normalized in place, so the matrix comes from a unit quaternion. The
  // generic routine converts it back to give the reference.
  for (UtQuaternion r : rotations) {
    GenericQuaternionNormalize(&r, &r);
    UtMatrix m;
    GenericMatrixRotationQuaternion(&m, &r);
    UtQuaternion want, got;
    GenericQuaternionRotationMatrix(&want, &m);
    for (auto fn : {SseQuaternionRotationMatrix, Sse2QuaternionRotationMatrix})
      EXPECT_TRUE(NearFloats(*fn(&got, &m), want, 2e-6f));
  }
}

TEST(SseForms, YawPitchRollAgreesWithGenericOverManyTurns) {
  // 7, 20 and -100 are several turns around, which tests angle reduction, while 1e-4 is a
  // near-zero angle. This makes 729 triples, each run through both forms.
  const float angles[] = {0.0f, 0.5f, -1.2f, 3.14159265f, -3.5f, 7.0f, 20.0f, -100.0f, 1e-4f};
  for (float yaw : angles)
    for (float pitch : angles)
      for (float roll : angles) {
        UtQuaternion want, got;
        GenericQuaternionRotationYawPitchRoll(&want, yaw, pitch, roll);
        for (auto fn : {SseQuaternionRotationYawPitchRoll, Sse2QuaternionRotationYawPitchRoll})
          EXPECT_TRUE(NearFloats(*fn(&got, yaw, pitch, roll), want, 3e-6f))
              << yaw << " " << pitch << " " << roll;
      }
}

TEST(SseForms, CrossIntersectionShadowAndReflectionAgreeWithGeneric) {
  const auto& v = Vectors();
  // Each test uses three consecutive shared vectors. With fewer than three vectors, the loop runs
  // zero times.
  for (size_t i = 0; i + 2 < v.size(); ++i) {
    UtVector4 want, got;
    GenericVec4Cross(&want, &v[i], &v[i + 1], &v[i + 2]);
    // Each member sums three products of a member of u with a 2x2 minor of v and w.
    const auto largest = [](const UtVector4& x) {
      return std::fmax(std::fmax(std::fabs(x.x), std::fabs(x.y)),
                       std::fmax(std::fabs(x.z), std::fabs(x.w)));
    };
    // Each minor holds two products and each member sums three terms, hence 6. For example,
    // largest members 2, 3 and 1 give mag 36.
    const double mag = 6.0 * largest(v[i]) * largest(v[i + 1]) * largest(v[i + 2]);
    for (auto fn : {SseVec4Cross, Sse2Vec4Cross}) {
      fn(&got, &v[i], &v[i + 1], &v[i + 2]);
      for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(Agrees(Floats(got)[j], Floats(want)[j], mag, kReordered, "cross"));
      UtVector4 aliased = v[i + 1];
      // The output aliases the middle input and must reproduce the non-aliased bits.
      fn(&aliased, &v[i], &aliased, &v[i + 2]);
      EXPECT_TRUE(SameFloats(aliased, got));
    }
  }
  const UtPlane plane(1, -2, 0.5f, 4);
  const UtVector3 p1(1, 2, 3), p2(-2, 5, 0.5f);
  UtVector3 want, got;
  // Both routines must find an intersection, that is, return non-null.
  ASSERT_TRUE(GenericPlaneIntersectLine(&want, &plane, &p1, &p2));
  ASSERT_TRUE(SsePlaneIntersectLine(&got, &plane, &p1, &p2));
  EXPECT_TRUE(NearFloats(got, want, 2e-5f));
  // A line parallel to the plane has no intersection: null, out untouched.
  const UtVector3 q2(p1.x + 2, p1.y + 1, p1.z);  // (2, 1, 0) is perpendicular to the normal
  UtVector3 untouched(9, 9, 9);
  // The parallel case must return null and leave out unwritten.
  EXPECT_EQ(SsePlaneIntersectLine(&untouched, &plane, &p1, &q2), nullptr);
  EXPECT_TRUE(SameFloats(untouched, UtVector3(9, 9, 9)));

  // The light has w = 0.5 rather than 0 or 1.
  const UtVector4 light(1, 3, -2, 0.5f);
  UtMatrix wantM, gotM;
  GenericMatrixShadow(&wantM, &light, &plane);
  for (auto fn : {SseMatrixShadow, Sse2MatrixShadow})
    EXPECT_TRUE(Near(*fn(&gotM, &light, &plane), wantM, 2e-5f));
  // wantM is reused as the reference for the reflection.
  GenericMatrixReflect(&wantM, &plane);
  for (auto fn : {SseMatrixReflect, Sse2MatrixReflect})
    EXPECT_TRUE(Near(*fn(&gotM, &plane), wantM, 2e-5f));
}

// The splines and blends use the generic weights and order of operations: the bits agree.
TEST(SseForms, SplinesAndBlendsAgreeWithGeneric) {
  const auto& v = Vectors();
  for (float s : {0.0f, 0.3f, 1.0f, -0.5f, 2.25f}) {
    // For example, s = 0.3 gives g = 0.4, and s = 2.25 gives g = -1.55. Values of s outside [0, 1]
    // extrapolate the splines.
    const float g = 0.7f - s;
    UtVector4 w4, g4;
    GenericVec4Hermite(&w4, &v[0], &v[1], &v[2], &v[3], s);
    EXPECT_TRUE(SameFloats(*SseVec4Hermite(&g4, &v[0], &v[1], &v[2], &v[3], s), w4));
    GenericVec4CatmullRom(&w4, &v[0], &v[1], &v[2], &v[3], s);
    EXPECT_TRUE(SameFloats(*SseVec4CatmullRom(&g4, &v[0], &v[1], &v[2], &v[3], s), w4));
    GenericVec4BaryCentric(&w4, &v[0], &v[1], &v[2], s, g);
    EXPECT_TRUE(SameFloats(*SseVec4BaryCentric(&g4, &v[0], &v[1], &v[2], s, g), w4));
    UtVector3 a[4];
    UtVector2 b[4];
    for (int k = 0; k < 4; ++k) {
      // The 3D and 2D inputs are truncations of the same four vectors, so every dimension sees the
      // same data.
      a[k] = UtVector3(v[k].x, v[k].y, v[k].z);
      b[k] = UtVector2(v[k].x, v[k].y);
    }
    UtVector3 w3, g3;
    GenericVec3Hermite(&w3, &a[0], &a[1], &a[2], &a[3], s);
    EXPECT_TRUE(SameFloats(*SseVec3Hermite(&g3, &a[0], &a[1], &a[2], &a[3], s), w3));
    GenericVec3CatmullRom(&w3, &a[0], &a[1], &a[2], &a[3], s);
    EXPECT_TRUE(SameFloats(*SseVec3CatmullRom(&g3, &a[0], &a[1], &a[2], &a[3], s), w3));
    GenericVec3BaryCentric(&w3, &a[0], &a[1], &a[2], s, g);
    EXPECT_TRUE(SameFloats(*SseVec3BaryCentric(&g3, &a[0], &a[1], &a[2], s, g), w3));
    UtVector2 w2, g2;
    GenericVec2Hermite(&w2, &b[0], &b[1], &b[2], &b[3], s);
    EXPECT_TRUE(SameFloats(*SseVec2Hermite(&g2, &b[0], &b[1], &b[2], &b[3], s), w2));
    GenericVec2CatmullRom(&w2, &b[0], &b[1], &b[2], &b[3], s);
    EXPECT_TRUE(SameFloats(*SseVec2CatmullRom(&g2, &b[0], &b[1], &b[2], &b[3], s), w2));
    GenericVec2BaryCentric(&w2, &b[0], &b[1], &b[2], s, g);
    EXPECT_TRUE(SameFloats(*SseVec2BaryCentric(&g2, &b[0], &b[1], &b[2], s, g), w2));
    // Output aliasing an input.
    UtVector3 alias = a[2];
    // alias is both the output and the third input.
    SseVec3Hermite(&alias, &a[0], &a[1], &alias, &a[3], s);
    // The generic Hermite is recomputed because w3 was overwritten by the barycentric check.
    GenericVec3Hermite(&w3, &a[0], &a[1], &a[2], &a[3], s);
    EXPECT_TRUE(SameFloats(alias, w3));
  }
}

}  // namespace
