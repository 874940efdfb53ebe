// The one table of inputs every processor-specific form is run over, and the comparison of a
// form's result with the generic routine's: within a bound relative to the magnitude of the
// terms that made the result, the bound following from the form's arithmetic.
#pragma once

#include <cmath>
#include <vector>

#include "math_test_util.h"

namespace variants {

// Matrices: general, rotation-like, projective (w far from 1), huge and tiny entries, and
// matrices whose inverse is ill-conditioned but defined.
inline const std::vector<UtMatrix>& Matrices() {
  static const std::vector<UtMatrix> m = {
      UtMatrix(2, -1, 3, 4, 5, 6, -7, 8, 9, 0, 11, 1, 10, 14, -6, 17),
      UtMatrix(0.36f, 0.48f, -0.8f, 0, -0.8f, 0.6f, 0, 0, 0.48f, 0.64f, 0.6f, 0, 3, -2, 7, 1),
      UtMatrix(1.81066f, 0, 0, 0, 0, 2.41421f, 0, 0, 0, 0, 1.0001f, 1, 0, 0, -0.10001f, 0),
      UtMatrix(1e18f, 2, 0, 0, 0, 1e-18f, 3, 0, 0.5f, 0, 1e3f, 0.25f, -1, 1, 1, 2),
      UtMatrix(0.1f, 0.2f, 0.3f, 0.4f, -0.5f, 0.6f, 0.7f, -0.8f, 0.9f, 1.1f, -1.2f, 1.3f, 1.4f,
               1.5f, 1.6f, -1.7f),
      UtMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
  };
  return m;
}

inline const std::vector<UtVector4>& Vectors() {
  static const std::vector<UtVector4> v = {
      UtVector4(1, 2, 3, 1),          UtVector4(-0.5f, 0.25f, 8, 2),
      UtVector4(1e-3f, -7, 0.1f, -1), UtVector4(3e6f, -2e6f, 5, 0.5f),
      UtVector4(0, 0, 0, 0),          UtVector4(0.6f, 0.8f, 0, 1),
  };
  return v;
}

// got agrees with want when it is within rel times mag (the sum of the magnitudes of the terms
// that formed want) plus an underflow floor; NaN agrees with NaN only.
inline ::testing::AssertionResult Agrees(float got, float want, double mag, double rel,
                                         const char* what) {
  if (std::isnan(want) ? std::isnan(got)
                       : std::fabs(double(got) - want) <= rel * mag + 1e-30 ||
                             (std::isinf(want) && got == want))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": got " << got << ", want " << want
                                       << " (magnitude " << mag << ", bound " << rel * mag
                                       << ")";
}

// Magnitude of entry j of the row vector (x, y, z, w) times m.
inline double RowMagnitude(const float* v, int count, const UtMatrix& m, int j) {
  double s = 0;
  for (int k = 0; k < count; ++k) s += std::fabs(double(v[k]) * m.m[k][j]);
  return s;
}

// Rounding differences: forms whose operations are the generic ones in another order or
// precision; reciprocal forms add the error of a refined estimate (twice 2^-22 relative).
inline constexpr double kReordered = 8 * 5.9604645e-8;
inline constexpr double kRefined = kReordered + 2.5e-6;

}  // namespace variants
