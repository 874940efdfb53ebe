// The cubic weights of the Hermite and Catmull-Rom splines at parameter s, shared by every form
// of the spline routines so that they weigh the control points alike.
#pragma once

struct SplineWeights {
  float w0, w1, w2, w3;
};

// Weights of p1, t1, p2, t2 (position, tangent, position, tangent).
inline SplineWeights HermiteWeights(float s) {
  const float s2 = s * s, s3 = s2 * s;
  return {2.0f * s3 - 3.0f * s2 + 1.0f, s3 - 2.0f * s2 + s, -2.0f * s3 + 3.0f * s2, s3 - s2};
}

// Weights of p0..p3 before the common factor 1/2.
inline SplineWeights CatmullRomWeights(float s) {
  const float s2 = s * s, s3 = s2 * s;
  return {-s3 + 2.0f * s2 - s, 3.0f * s3 - 5.0f * s2 + 2.0f, -3.0f * s3 + 4.0f * s2 + s,
          s3 - s2};
}
