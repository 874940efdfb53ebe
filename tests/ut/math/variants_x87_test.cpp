// The x87 fast forms against the generic routines, and their own rules: multiplication with
// aliased operands, and the normalisation's tolerance and small-length handling.
#include "math_test_util.h"
#include "ut/math/matrix_generic.h"
#include "ut/math/plane_generic.h"
#include "ut/math/variants_x87.h"
#include "ut/math/vector_generic.h"
#include "variant_test_inputs.h"

namespace {

using namespace variants;

TEST(X87Forms, TransformsAgreeWithGeneric) {
  for (const UtMatrix& m : Matrices()) {
    for (const UtVector4& v4 : Vectors()) {
      const float* f = Floats(v4);
      const UtVector2 v2(v4.x, v4.y);
      const UtVector3 v3(v4.x, v4.y, v4.z);
      const float f2[4] = {v4.x, v4.y, 0, 1}, f3[4] = {v4.x, v4.y, v4.z, 1};
      UtVector4 got, want;
      X87Vec2Transform(&got, &v2, &m);
      GenericVec2Transform(&want, &v2, &m);
      for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(Agrees(Floats(got)[j], Floats(want)[j], RowMagnitude(f2, 4, m, j),
                           kReordered, "vec2"));
      X87Vec3Transform(&got, &v3, &m);
      GenericVec3Transform(&want, &v3, &m);
      for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(Agrees(Floats(got)[j], Floats(want)[j], RowMagnitude(f3, 4, m, j),
                           kReordered, "vec3"));
      X87Vec4Transform(&got, &v4, &m);
      GenericVec4Transform(&want, &v4, &m);
      for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(Agrees(Floats(got)[j], Floats(want)[j], RowMagnitude(f, 4, m, j),
                           kReordered, "vec4"));
      const UtPlane p(v4.x, v4.y, v4.z, v4.w);
      UtPlane gotP, wantP;
      X87PlaneTransform(&gotP, &p, &m);
      GenericPlaneTransform(&wantP, &p, &m);
      for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(Agrees(Floats(gotP)[j], Floats(wantP)[j], RowMagnitude(f, 4, m, j),
                           kReordered, "plane"));
      UtVector2 got2, want2;
      X87Vec2TransformNormal(&got2, &v2, &m);
      GenericVec2TransformNormal(&want2, &v2, &m);
      for (int j = 0; j < 2; ++j)
        EXPECT_TRUE(Agrees(Floats(got2)[j], Floats(want2)[j], RowMagnitude(f, 2, m, j),
                           kReordered, "normal2"));
      UtVector3 got3, want3;
      X87Vec3TransformNormal(&got3, &v3, &m);
      GenericVec3TransformNormal(&want3, &v3, &m);
      for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(Agrees(Floats(got3)[j], Floats(want3)[j], RowMagnitude(f, 3, m, j),
                           kReordered, "normal3"));
    }
  }
}

double ProductMagnitude(const UtMatrix& a, const UtMatrix& b, int i, int j) {
  double s = 0;
  for (int k = 0; k < 4; ++k) s += std::fabs(double(a.m[i][k]) * b.m[k][j]);
  return s;
}

// Every aliasing of out with the inputs gives the product of the original inputs.
TEST(X87Forms, MultiplyAgreesWithGenericUnderEveryAliasing) {
  for (const UtMatrix& a : Matrices()) {
    for (const UtMatrix& b : Matrices()) {
      UtMatrix want, wantT;
      GenericMatrixMultiply(&want, &a, &b);
      GenericMatrixMultiplyTranspose(&wantT, &a, &b);
      UtMatrix plain, outIsM1 = a, outIsM2 = b, gotT, tOutIsM1 = a;
      X87MatrixMultiply(&plain, &a, &b);
      X87MatrixMultiply(&outIsM1, &outIsM1, &b);
      X87MatrixMultiply(&outIsM2, &a, &outIsM2);
      X87MatrixMultiplyTranspose(&gotT, &a, &b);
      X87MatrixMultiplyTranspose(&tOutIsM1, &tOutIsM1, &b);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          const double mag = ProductMagnitude(a, b, i, j);
          EXPECT_TRUE(Agrees(plain.m[i][j], want.m[i][j], mag, kReordered, "product"));
          EXPECT_EQ(Bits(outIsM1.m[i][j]), Bits(plain.m[i][j]));
          EXPECT_EQ(Bits(outIsM2.m[i][j]), Bits(plain.m[i][j]));
          EXPECT_TRUE(Agrees(gotT.m[j][i], wantT.m[j][i], mag, kReordered, "transposed"));
          EXPECT_EQ(Bits(tOutIsM1.m[j][i]), Bits(gotT.m[j][i]));
        }
    }
    UtMatrix square;
    X87MatrixMultiply(&square, &a, &a);
    UtMatrix both = a;
    X87MatrixMultiply(&both, &both, &both);
    EXPECT_TRUE(SameBits(both, square));
  }
}

TEST(X87Forms, NormalizeAgreesWithGenericWithinTheTableError) {
  for (const UtVector4& v4 : Vectors()) {
    const UtVector3 v(v4.x, v4.y, v4.z);
    UtVector3 got, want;
    X87Vec3Normalize(&got, &v);
    GenericVec3Normalize(&want, &v);
    // The table's 2e-6 on top of the squared length's rounding.
    EXPECT_TRUE(NearFloats(got, want, 2.5e-6f)) << DescribeFloats(v);
    UtVector3 inPlace = v;
    X87Vec3Normalize(&inPlace, &inPlace);
    EXPECT_TRUE(SameFloats(inPlace, got));
  }
}

TEST(X87Forms, NormalizeKeepsLengthsWithin1e5OfOne) {
  const UtVector3 v(1.000004f, 0, 0);
  UtVector3 got, generic;
  X87Vec3Normalize(&got, &v);
  GenericVec3Normalize(&generic, &v);
  EXPECT_TRUE(SameFloats(got, v));
  EXPECT_TRUE(SameFloats(generic, UtVector3(1, 0, 0)));
  // Just outside the tolerance it scales.
  const UtVector3 w(1.00001f, 0, 0);
  X87Vec3Normalize(&got, &w);
  EXPECT_NEAR(got.x, 1.0f, 2e-6f);
  EXPECT_NE(got.x, w.x);
}

// Squared lengths outside the table's domain follow the generic rule instead of producing a
// meaningless scale ((1e-20, 0, 0) has a denormal squared length).
TEST(X87Forms, NormalizeHandlesTinyZeroAndNonFiniteLengthsAsGeneric) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const UtVector3 cases[] = {UtVector3(1e-20f, 0, 0), UtVector3(0, 0, 0),
                             UtVector3(-0.0f, 1e-30f, 0), UtVector3(1e-19f, 1e-20f, 0),
                             UtVector3(inf, 0, 0), UtVector3(nan, 1, 0), UtVector3(3e19f, 0, 0)};
  for (const UtVector3& v : cases) {
    UtVector3 got, want;
    X87Vec3Normalize(&got, &v);
    GenericVec3Normalize(&want, &v);
    EXPECT_TRUE(SameFloats(got, want)) << DescribeFloats(v);
  }
  UtVector3 got;
  X87Vec3Normalize(&got, &cases[0]);
  EXPECT_TRUE(SameFloats(got, UtVector3(0, 0, 0)));
  // Just above the generic floor the table applies.
  const UtVector3 small(1.2e-19f, 0, 0);
  X87Vec3Normalize(&got, &small);
  EXPECT_NEAR(got.x, 1.0f, 2.5e-6f);
}

}  // namespace
