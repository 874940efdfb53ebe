// Endpoint fitting: a first guess from the points' range, then a few least-squares steps that
// move each endpoint by the weighted mean residual of the points assigned near it.
#include "ut/pixel/dxt_blocks.h"
#include "ut/pixel/dxt_constants.h"

using namespace dxt;

namespace {

float Length2(const DxtPoint& d) { return d.r * d.r + d.g * d.g + d.b * d.b; }

void Swap(float& a, float& b) {
  const float t = a;
  a = b;
  b = t;
}

}  // namespace

void FitColorEndpoints(const DxtPoint* points, int steps, DxtPoint* e0, DxtPoint* e1) {
  // lo starts at the channel weights and hi at zero, so a point inside the weighted box 0..weight
  // narrows both sides from the first comparison.
  DxtPoint lo = {kWeightR, kWeightG, kWeightB};
  DxtPoint hi = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 16; ++i) {
    const DxtPoint& p = points[i];
    lo = {p.r < lo.r ? p.r : lo.r, p.g < lo.g ? p.g : lo.g, p.b < lo.b ? p.b : lo.b};
    hi = {p.r > hi.r ? p.r : hi.r, p.g > hi.g ? p.g : hi.g, p.b > hi.b ? p.b : hi.b};
  }
  const DxtPoint d = {hi.r - lo.r, hi.g - lo.g, hi.b - lo.b};
  const float d2 = Length2(d);
  // A box of zero or subnormal size, such as 16 equal points, returns its corners as they are.
  // This also keeps the division by d2 below from dividing by zero.
  if (d2 < kSmallestNormal) {
    *e0 = lo;
    *e1 = hi;
    return;
  }

  // Of the box's four diagonals, the one along which the points spread the most: project
  // every point, measured from the centre, on each diagonal direction and compare the sums of
  // squares.
  const DxtPoint n = {d.r / d2, d.g / d2, d.b / d2};
  const DxtPoint c = {(lo.r + hi.r) * 0.5f, (lo.g + hi.g) * 0.5f, (lo.b + hi.b) * 0.5f};
  float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 16; ++i) {
    const float u = (points[i].r - c.r) * n.r;
    const float v = (points[i].g - c.g) * n.g;
    const float w = (points[i].b - c.b) * n.b;
    // These are projections on the diagonals with red, green, blue signs (+,+,+), (+,+,-), (+,-,+)
    // and (+,-,-). Dividing n by the squared length scales every sum alike, so the comparison does
    // not change.
    const float s0 = u + v + w, s1 = u + v - w, s2 = u - v + w, s3 = u - v - w;
    sums[0] += s0 * s0;
    sums[1] += s1 * s1;
    sums[2] += s2 * s2;
    sums[3] += s3 * s3;
  }
  int best = 0;
  for (int k = 1; k < 4; ++k) best = sums[k] > sums[best] ? k : best;
  // Swapping a channel's ends turns the main diagonal into the chosen one. For best 3, lo becomes
  // (lo.r, hi.g, hi.b) and hi becomes (hi.r, lo.g, lo.b).
  if (best == 2 || best == 3) Swap(lo.g, hi.g);
  if (best == 1 || best == 3) Swap(lo.b, hi.b);
  DxtPoint a = lo, b = hi;
  // A box whose squared length is under 1/4096 keeps the diagonal's corners without refinement.
  if (d2 < kColorFitMinLength) {
    *e0 = a;
    *e1 = b;
    return;
  }

  // Any steps other than 4 takes the three-step weights.
  const float* wA = steps == 4 ? kColor4A : kColor3A;
  const float* wB = steps == 4 ? kColor4B : kColor3B;
  const float last = static_cast<float>(steps - 1);
  for (int step = 0; step < kMaxFitSteps; ++step) {
    DxtPoint palette[4];
    for (int k = 0; k < steps; ++k) {
      palette[k] = {a.r * wA[k] + b.r * wB[k], a.g * wA[k] + b.g * wB[k],
                    a.b * wA[k] + b.b * wB[k]};
    }
    const DxtPoint D = {b.r - a.r, b.g - a.g, b.b - a.b};
    const float D2 = Length2(D);
    // Endpoints that have collapsed end the fit before s divides by D2.
    if (D2 < kColorFitMinLength) break;
    // t runs from 0 at a to last at b. With 4 steps, t = 1.4 rounds to step 1 and t = 2.6 rounds
    // to step 3.
    const DxtPoint s = {D.r * last / D2, D.g * last / D2, D.b * last / D2};
    float A0 = 0.0f, A1 = 0.0f;
    DxtPoint B0 = {0.0f, 0.0f, 0.0f}, B1 = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 16; ++i) {
      const DxtPoint& p = points[i];
      const float t = (p.r - a.r) * s.r + (p.g - a.g) * s.g + (p.b - a.b) * s.b;
      // The comparisons leave NaN at step 0.
      const int k = t >= last ? steps - 1 : !(t > 0.0f) ? 0 : RoundHalf(t);
      const DxtPoint r = {palette[k].r - p.r, palette[k].g - p.g, palette[k].b - p.b};
      // These are the diagonal terms of the least-squares equations, with the coupling between a
      // and b left out. The 0.125 cancels in B0 / A0 but scales the convergence test.
      A0 += wA[k] * wA[k] * kColorSumWeight;
      A1 += wB[k] * wB[k] * kColorSumWeight;
      B0.r += r.r * wA[k] * kColorSumWeight;
      B0.g += r.g * wA[k] * kColorSumWeight;
      B0.b += r.b * wA[k] * kColorSumWeight;
      B1.r += r.r * wB[k] * kColorSumWeight;
      B1.g += r.g * wB[k] * kColorSumWeight;
      B1.b += r.b * wB[k] * kColorSumWeight;
    }
    // An endpoint that no point weighs on stays put, for example a when every point falls at step
    // last.
    if (A0 > 0.0f) a = {a.r - B0.r / A0, a.g - B0.g / A0, a.b - B0.b / A0};
    if (A1 > 0.0f) b = {b.r - B1.r / A1, b.g - B1.g / A1, b.b - B1.b / A1};
    // This is tested after the update, so the last move is kept. Every scaled sum must be below
    // 1/256 in magnitude.
    if (B0.r * B0.r < kColorFitConverged && B0.g * B0.g < kColorFitConverged &&
        B0.b * B0.b < kColorFitConverged && B1.r * B1.r < kColorFitConverged &&
        B1.g * B1.g < kColorFitConverged && B1.b * B1.b < kColorFitConverged) {
      break;
    }
  }
  *e0 = a;
  *e1 = b;
}

void FitAlphaEndpoints(const float* alphas, int steps, float* outLo, float* outHi) {
  float lo, hi;
  if (steps == 8) {
    lo = hi = alphas[0];
    for (int i = 1; i < 16; ++i) {
      lo = alphas[i] < lo ? alphas[i] : lo;
      hi = alphas[i] > hi ? alphas[i] : hi;
    }
  } else {
    // 0 and 1 have indices of their own in this mode; the endpoints cover what lies between.
    lo = 1.0f;
    hi = 0.0f;
    for (int i = 0; i < 16; ++i) {
      // If every alpha is 0 or 1, lo stays 1 and hi stays 0. The range test then ends the loop at
      // once, and the outputs are 1 and 0.
      if (alphas[i] > 0.0f && alphas[i] < lo) lo = alphas[i];
      if (alphas[i] < 1.0f && alphas[i] > hi) hi = alphas[i];
    }
  }
  const float* wA = steps == 8 ? kAlpha8A : kAlpha6A;
  const float* wB = steps == 8 ? kAlpha8B : kAlpha6B;
  const float last = static_cast<float>(steps - 1);
  for (int step = 0; step < kMaxFitSteps; ++step) {
    if (hi - lo < kAlphaFitMinRange) break;
    float palette[8];
    for (int k = 0; k < steps; ++k) palette[k] = lo * wA[k] + hi * wB[k];
    const float s = last / (hi - lo);
    float S1 = 0.0f, S2 = 0.0f, S3 = 0.0f, S4 = 0.0f;
    for (int i = 0; i < 16; ++i) {
      const float a = alphas[i];
      const float t = (a - lo) * s;
      int k;
      if (t <= 0.0f) {
        // In six-step mode, a point nearer 0 than lo takes the fixed index and is left out of the
        // sums. With lo 0.4, a = 0.15 is at most 0.2, so it is skipped. A point nearer 1 than hi
        // is treated the same way.
        if (steps == 6 && a <= lo * 0.5f) continue;
        k = 0;
      } else if (t >= last) {
        if (steps == 6 && a >= (hi + 1.0f) * 0.5f) continue;
        k = steps - 1;
      } else {
        k = ClampCode(RoundHalf(t), 0, steps - 1);
      }
      const float d = a - palette[k];
      S1 += d * wA[k];
      S3 += wA[k] * wA[k];
      S2 += d * wB[k];
      S4 += wB[k] * wB[k];
    }
    // Unlike the colour fit, these sums carry no 0.125 scale.
    if (S3 > 0.0f) lo = lo + S1 / S3;
    if (S4 > 0.0f) hi = hi + S2 / S4;
    // Keeping lo <= hi keeps s positive for the next step.
    if (lo > hi) Swap(lo, hi);
    if (S1 * S1 < kAlphaFitConverged && S2 * S2 < kAlphaFitConverged) break;
  }
  *outLo = lo > 0.0f ? (lo < 1.0f ? lo : 1.0f) : 0.0f;
  *outHi = hi > 0.0f ? (hi < 1.0f ? hi : 1.0f) : 0.0f;
}
