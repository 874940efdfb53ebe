// Colour adjustments and the Fresnel term. Called directly, never replaced.
#include <algorithm>

#include "math_primitives.h"
#include "ut_math.h"

// s scales each channel's distance from grey: s = 0 gives grey (pure red becomes 0.2125 in all
// three channels), s = 1 gives the input back, and alpha is copied.
UtColor* UtColorAdjustSaturation(UtColor* out, const UtColor* c, float s) {
  // Luminance weights of the HDTV primaries.
  const float grey = 0.2125f * c->r + 0.7154f * c->g + 0.0721f * c->b;
  *out = UtColor(grey + s * (c->r - grey), grey + s * (c->g - grey), grey + s * (c->b - grey),
                 c->a);
  return out;
}

// The same scaling about mid-grey 0.5: s = 2 maps 0.75 to 1.
UtColor* UtColorAdjustContrast(UtColor* out, const UtColor* c, float s) {
  *out = UtColor(0.5f + s * (c->r - 0.5f), 0.5f + s * (c->g - 0.5f), 0.5f + s * (c->b - 0.5f),
                 c->a);
  return out;
}

UtColor* UtColorLerp(UtColor* out, const UtColor* c1, const UtColor* c2, float s) {
  *out = *c1 + s * (*c2 - *c1);
  return out;
}

float UtFresnelTerm(float cosTheta, float refractionIndex) {
  // Grazing and back-facing incidence reflect everything.
  if (cosTheta < kNormalizeFloor) return 1.0f;
  // With c = 1 and n = 1.5: g = 1.5, minus = 0.5, plus = 2.5, ratio = 1, so f = 0.5 × 0.25/6.25 ×
  // 2 = 0.04.
  const float c = cosTheta, n = refractionIndex;
  // The absolute value keeps the root's argument non-negative when n² + c² < 1.
  const float g = SquareRoot(std::fabs(n * n + c * c - 1.0f));
  const float minus = g - c, plus = g + c;
  const float ratio = (c * plus - 1.0f) / (c * minus + 1.0f);
  const float f = 0.5f * (minus * minus) / (plus * plus) * (1.0f + ratio * ratio);
  return std::clamp(f, 0.0f, 1.0f);
}
