// The table-driven reciprocal square root of the x87 fast forms and of the pixel codecs' gamma
// square roots: one table look-up, one multiply-add and one exponent adjustment, no division and
// no refinement step.
#pragma once

#include <cstdint>
#include <cstring>

// 512 lines (slope, intercept) approximating 1/sqrt(m): rows 0 to 255 cover m in [0.5, 1) in
// steps of 1/512, rows 256 to 511 cover [1, 2) in steps of 1/256. Each line stays within 2e-6
// (relative) of 1/sqrt over its segment.
extern const float InvSqrtSegments[512][2];

// 1/sqrt(x) for a positive normal float x, within 2e-6 relative error; exact at powers of four.
// Zero, denormals, infinities, NaNs and negative numbers give meaningless results: callers test
// for them first.
inline float ApproxInvSqrt(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  // The lowest exponent bit and the top 8 mantissa bits pick the segment; the mantissa with that
  // exponent bit, under the exponent of 0.5, is the point on it.
  const uint32_t index = (b >> 15) & 0x1FFu;
  const uint32_t mBits = (b & 0xFFFFFFu) | 0x3F000000u;
  float m;
  std::memcpy(&m, &mBits, sizeof m);
  const float r = m * InvSqrtSegments[index][0] + InvSqrtSegments[index][1];
  // The power of two 2^-(e - 127 +- 1)/2 that the point on [0.5, 2) was scaled by.
  const uint32_t scaleBits = ((0xBEFFFFFFu - b) >> 1) & 0xFF800000u;
  float scale;
  std::memcpy(&scale, &scaleBits, sizeof scale);
  return r * scale;
}
