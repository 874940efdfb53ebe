// The x87 fast forms' own rules: the product whose inputs are both its output, and the
// normalisation's tolerance and small-length handling.
#include "ut/math/variants_x87.h"

#include "math_test_util.h"
#include "ut/math/matrix_generic.h"
#include "ut/math/vector_generic.h"
#include "variant_test_inputs.h"

namespace {

using namespace variants;

// The agreement with the generic routines, with out aliasing one input, is checked with the other
// families (variants_agree_test.cpp); the product whose inputs are both out needs a copy.
TEST(X87Forms, MultiplyWithOutAsBothInputs) {
  for (const UtMatrix& a : Matrices()) {
    UtMatrix square, want;
    X87MatrixMultiply(&square, &a, &a);
    GenericMatrixMultiply(&want, &a, &a);
    UtMatrix both = a;
    X87MatrixMultiply(&both, &both, &both);
    EXPECT_TRUE(SameBits(both, square));
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double mag = 0;
        for (int k = 0; k < 4; ++k) mag += std::fabs(double(a.m[i][k]) * a.m[k][j]);
        EXPECT_TRUE(Agrees(square.m[i][j], want.m[i][j], mag, kReordered, "square"));
      }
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
  const UtVector3 cases[] = {UtVector3(1e-20f, 0, 0),     UtVector3(0, 0, 0),
                             UtVector3(-0.0f, 1e-30f, 0), UtVector3(1e-19f, 1e-20f, 0),
                             UtVector3(inf, 0, 0),        UtVector3(nan, 1, 0),
                             UtVector3(3e19f, 0, 0)};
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
