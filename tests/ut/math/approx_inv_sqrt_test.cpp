// The table reciprocal square root: its fixed rows, exact powers of four, and its error over
// every segment position of every normal float.
#include <cfloat>
#include <cmath>

#include "math_test_util.h"
#include "ut/math/approx_inv_sqrt.h"

namespace {

TEST(ApproxInvSqrt, FixedRowsAreTheQuotedLines) {
  EXPECT_EQ(InvSqrtSegments[0][0], -1.4100952f);
  EXPECT_EQ(InvSqrtSegments[0][1], 2.1192613f);
  EXPECT_EQ(InvSqrtSegments[256][0], -0.49853516f);
  EXPECT_EQ(InvSqrtSegments[256][1], 1.4985352f);
  EXPECT_EQ(InvSqrtSegments[511][0], -0.17703247f);
  EXPECT_EQ(InvSqrtSegments[511][1], 1.0611718f);
}

TEST(ApproxInvSqrt, PowersOfFourAreExactAndTwoIsTheTableValue) {
  EXPECT_EQ(ApproxInvSqrt(1.0f), 1.0f);
  EXPECT_EQ(ApproxInvSqrt(4.0f), 0.5f);
  EXPECT_EQ(ApproxInvSqrt(0.25f), 2.0f);
  EXPECT_EQ(ApproxInvSqrt(16.0f), 0.25f);
  EXPECT_EQ(ApproxInvSqrt(0x1p-126f), 0x1p63f);
  EXPECT_EQ(ApproxInvSqrt(0x1p126f), 0x1p-63f);
  EXPECT_NEAR(ApproxInvSqrt(2.0f), 0.70710683f, 1e-7f);
}

// The result's relative error depends only on the lowest exponent bit and the mantissa (the
// exponent's other bits scale by an exact power of two), so two exponents of each parity cover
// every normal float; the extremes of the range check that the scale does not overflow.
TEST(ApproxInvSqrt, RelativeErrorBelow2e6OverEveryNormalFloat) {
  const uint32_t exponents[] = {1, 2, 126, 127, 128, 129, 253, 254};
  double worst = 0;
  uint32_t worstBits = 0;
  for (uint32_t e : exponents) {
    for (uint32_t mant = 0; mant < (1u << 23); ++mant) {
      const uint32_t b = (e << 23) | mant;
      const float x = FromBits(b);
      const double want = 1.0 / std::sqrt(static_cast<double>(x));
      const double err = std::fabs(ApproxInvSqrt(x) / want - 1.0);
      if (!(err <= worst)) {
        worst = err;
        worstBits = b;
      }
    }
  }
  EXPECT_LT(worst, 2e-6) << "at bits " << std::hex << worstBits;
}

}  // namespace
