// Small helpers shared by the math tests: bit patterns, matrix printing and comparisons.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ut.h"

// The relative error of the table reciprocal square root through which UtVec3Normalize scales at
// the generic level (its x87 fast form is installed on every processor). Routines that normalise
// through the entry point carry it in their results.
inline constexpr float kTableRsqrtError = 2e-6f;

inline uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

inline float FromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

inline const float* Members(const UtMatrix& m) { return &m._11; }

inline std::string Describe(const UtMatrix& m) {
  std::string s;
  char buf[64];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(buf, sizeof buf, "%s%.9g", i % 4 == 0 ? (i ? "\n  " : "  ") : ", ",
                  Members(m)[i]);
    s += buf;
  }
  return s;
}

// Bit-for-bit equality (so -0 differs from +0 and NaNs compare by pattern).
inline ::testing::AssertionResult SameBits(const UtMatrix& got, const UtMatrix& want) {
  for (int i = 0; i < 16; ++i)
    if (Bits(Members(got)[i]) != Bits(Members(want)[i]))
      return ::testing::AssertionFailure()
             << "member _" << i / 4 + 1 << i % 4 + 1 << " differs\ngot:\n" << Describe(got)
             << "\nwant:\n" << Describe(want);
  return ::testing::AssertionSuccess();
}

// Value equality with an absolute bound per member.
inline ::testing::AssertionResult Near(const UtMatrix& got, const UtMatrix& want, float bound) {
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(Members(got)[i] - Members(want)[i]) <= bound))
      return ::testing::AssertionFailure()
             << "member _" << i / 4 + 1 << i % 4 + 1 << " off by more than " << bound
             << "\ngot:\n" << Describe(got) << "\nwant:\n" << Describe(want);
  return ::testing::AssertionSuccess();
}

// Row vector times matrix, v' = (x, y, z, 1) * M, in double so the check adds no rounding.
struct Point4 {
  double x, y, z, w;
};

inline Point4 TransformPoint(const UtMatrix& m, double x, double y, double z) {
  return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
          x * m._13 + y * m._23 + z * m._33 + m._43, x * m._14 + y * m._24 + z * m._34 + m._44};
}

inline const UtMatrix kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// ---------------------------------------------------------------------------------------------
// A double-precision reference that carries a bound of the error a single-precision evaluation
// of the same operations, in the same order, can make: each float operation adds at most half an
// ulp of its result to the errors its inputs bring. Inputs are exact floats. Comparing a routine
// against such a reference checks the formula and the order of its operations, with a tolerance
// that follows from the operation instead of one epsilon for every case.
struct Bounded {
  double v = 0;
  double e = 0;

  Bounded() = default;
  Bounded(double value) : v(value) {}  // an exact input
  Bounded(double value, double err) : v(value), e(err) {}

  static constexpr double kU = 5.9604644775390625e-8;  // 2^-24

  friend Bounded operator+(Bounded a, Bounded b) {
    const double r = a.v + b.v;
    return {r, a.e + b.e + kU * std::fabs(r)};
  }
  friend Bounded operator-(Bounded a, Bounded b) {
    const double r = a.v - b.v;
    return {r, a.e + b.e + kU * std::fabs(r)};
  }
  friend Bounded operator-(Bounded a) { return {-a.v, a.e}; }
  friend Bounded operator*(Bounded a, Bounded b) {
    const double r = a.v * b.v;
    return {r, std::fabs(a.v) * b.e + std::fabs(b.v) * a.e + a.e * b.e + kU * std::fabs(r)};
  }
  friend Bounded operator/(Bounded a, Bounded b) {
    const double r = a.v / b.v;
    // A divisor lost in its own rounding error bounds nothing.
    if (std::fabs(b.v) <= b.e) return {r, std::numeric_limits<double>::infinity()};
    return {r, (a.e + std::fabs(r) * b.e) / (std::fabs(b.v) - b.e) + kU * std::fabs(r)};
  }
};

inline Bounded Sqrt(Bounded a) {
  const double r = std::sqrt(a.v);
  return {r, (r > 0 ? a.e / r : std::sqrt(a.e)) + Bounded::kU * r};
}
// sin, cos and their inverses as the library takes them: in double, rounded once.
inline Bounded Sin(Bounded a) { return {std::sin(a.v), a.e + Bounded::kU}; }
inline Bounded Cos(Bounded a) { return {std::cos(a.v), a.e + Bounded::kU}; }

// got is within the reference's bound (doubled, as the bound is first order) plus a floor for
// results that underflow.
inline ::testing::AssertionResult Within(float got, Bounded want, const char* what = "") {
  const double bound = 2 * want.e + 1e-37;
  if (std::isnan(want.v) ? std::isnan(got) : std::fabs(got - want.v) <= bound)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " got " << got << ", want " << want.v
                                       << " within " << bound;
}

// Members of the four-float types, and of the smaller vectors, as arrays.
template <typename T>
inline const float* Floats(const T& t) {
  return reinterpret_cast<const float*>(&t);
}

template <typename T>
inline std::string DescribeFloats(const T& t) {
  std::string s = "(";
  char buf[32];
  for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i) {
    std::snprintf(buf, sizeof buf, "%s%.9g", i ? ", " : "", Floats(t)[i]);
    s += buf;
  }
  return s + ")";
}

// Every member within bound of the wanted values.
template <typename T>
inline ::testing::AssertionResult NearFloats(const T& got, const T& want, float bound) {
  for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
    if (!(std::fabs(Floats(got)[i] - Floats(want)[i]) <= bound))
      return ::testing::AssertionFailure() << "member " << i << ": got " << DescribeFloats(got)
                                           << ", want " << DescribeFloats(want);
  return ::testing::AssertionSuccess();
}

template <typename T>
inline ::testing::AssertionResult SameFloats(const T& got, const T& want) {
  for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
    if (Bits(Floats(got)[i]) != Bits(Floats(want)[i]))
      return ::testing::AssertionFailure() << "member " << i << ": got " << DescribeFloats(got)
                                           << ", want " << DescribeFloats(want);
  return ::testing::AssertionSuccess();
}
