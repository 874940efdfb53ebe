// The small operations every generic math routine is written over: the near-equality test, the
// normalisation rule, reciprocals and the circular functions. A processor-specific form of a
// routine keeps the routine's formula and swaps these for its own estimates.
#pragma once

#include <cmath>

#include "sin_cos.h"

// 2^-23: the bound of IsNearlyEqual, one unit in the last place of 1.
inline constexpr float kNearlyEqualBound = 1.1920929e-7f;
// 2^-126, the smallest normal float: squared lengths not above it normalise to zero.
inline constexpr float kNormalizeFloor = 1.17549435e-38f;

// True when a and b are within 2^-23 of each other; false when either is NaN.
inline bool IsNearlyEqual(float a, float b) {
  const float d = a - b;
  return d >= -kNearlyEqualBound && d <= kNearlyEqualBound;
}

inline float Reciprocal(float x) { return 1.0f / x; }

// 1/sqrt(x) with one rounding.
inline float ReciprocalSqrt(float x) {
  return static_cast<float>(1.0 / std::sqrt(static_cast<double>(x)));
}

inline float SquareRoot(float x) { return std::sqrt(x); }

// The circular functions, each evaluated in double and rounded once.
inline float Sine(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float Cosine(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float ArcCosine(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
inline float ArcTangent2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// The normalisation rule, given the squared length L of the relevant components (rounded to
// single precision): a length already within 2^-23 of 1 is kept as it is; above 2^-126 the
// components are multiplied by 1/sqrt(L); anything smaller, and NaN, gives zeros.
enum class Normalization { kKeep, kScale, kZero };

inline Normalization NormalizationFor(float lengthSq, float* scale) {
  if (IsNearlyEqual(lengthSq, 1.0f)) return Normalization::kKeep;
  if (lengthSq > kNormalizeFloor) {
    *scale = ReciprocalSqrt(lengthSq);
    return Normalization::kScale;
  }
  return Normalization::kZero;
}

// Applies the rule to every member of v (a vector, quaternion or plane with float arithmetic).
// A kept input is not written when out is v.
template <typename V>
inline V* NormalizeWith(V* out, const V* v, float lengthSq) {
  float r = 0;
  switch (NormalizationFor(lengthSq, &r)) {
    case Normalization::kKeep:
      if (out != v) *out = *v;
      break;
    case Normalization::kScale:
      *out = *v * r;
      break;
    case Normalization::kZero:
      *out = V();
      break;
  }
  return out;
}
